/*
 * Drives platform::Registry, a store of keys and values kept in a text file in the Wine registry
 * format, together with ParseRegText and FormatRegText. Many tests write through one accessor and
 * read through another on the same path, or put text into the file by hand, so that they judge
 * what reached the disk. Others cover damaged files, several processes writing at once, batches
 * and leftovers of broken saves. Value calls act on the key that OpenKey made current, so each
 * accessor opens a key before it touches values.
 */
#include "platform/sys/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using platform::RegDataType;
using platform::Registry;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each test its own folder, so tests running in parallel
    // processes do not meet. The path is settled before a test forks, so a child process works on
    // the same file as its parent.
    dir_ = fs::path(TZB_TEST_TMP) / ("registry-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run may have had the same process id, and its store would otherwise be read as
    // this test's own.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "user.reg").string();
  }
  void TearDown() override {
    // The reporter is set for the class, not for one object, and so outlasts the test body. The
    // lambdas given to it refer to vectors local to a loop, which are gone by now.
    Registry::SetDamageReporter(nullptr);
    fs::remove_all(dir_);
  }
  // Reads the raw bytes without going through Registry, so that the tests can check the stored
  // form itself.
  std::string FileText() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Binary mode stores line ends and NUL bytes as given. The stream is a temporary, so the file is
  // flushed and closed before the next statement reads it.
  void WriteFile(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

  fs::path dir_;
  std::string path_;
};

TEST_F(RegistryTest, EveryValueKindSurvivesAFreshReader) {
  // A backslash, quotes, line feed, carriage return and tab must be escaped inside a quoted value;
  // the two bytes after the tab are one UTF-8 letter.
  const std::string tricky = "back\\slash \"quoted\"\nline2\r\ttab \xD0\x96 end";
  const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b;
    // The cast keeps the low eight bits: i = 4 gives 148, and i = 7 gives 259, stored as 3. Bytes
    // from both halves of the range are covered.
    for (int i = 0; i < 70; ++i) b.push_back(uint8_t(i * 37));  // long enough to wrap onto several lines
    return b;
  }();
  {
    Registry r(path_);
    ASSERT_TRUE(r.OpenKey("\\Software\\Dovetrel\\tezbrolin", true));
    r.WriteString("Text", tricky);
    // The empty name is the default value of the key, which the file writes as @ instead of a
    // quoted name.
    r.WriteString("", "default value");
    r.WriteString("Empty", "");
    r.WriteInteger("Count", 31);
    r.WriteInteger("Negative", -2);
    r.WriteBinaryData("Blob", bytes);
    r.WriteBinaryData("NoBytes", {});
  }
  Registry r(path_);
  ASSERT_TRUE(r.OpenKey("\\Software\\Dovetrel\\tezbrolin", false));
  EXPECT_EQ(r.ReadString("Text"), tricky);
  EXPECT_EQ(r.ReadString(""), "default value");
  // ReadString gives an empty string for a missing value too, so ValueExists is what tells the two
  // apart.
  EXPECT_TRUE(r.ValueExists("Empty"));
  EXPECT_EQ(r.ReadString("Empty"), "");
  EXPECT_EQ(r.ReadInteger("Count"), 31);
  EXPECT_EQ(r.ReadInteger("Negative"), -2);
  EXPECT_EQ(r.ReadBinaryData("Blob"), bytes);
  EXPECT_TRUE(r.ReadBinaryData("NoBytes").empty());
  EXPECT_EQ(r.GetDataType("Count"), RegDataType::Integer);
  EXPECT_EQ(r.GetDataType("Blob"), RegDataType::Binary);
  EXPECT_EQ(r.GetDataType("Missing"), RegDataType::None);

  const std::string text = FileText();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // "starts with" test.
  EXPECT_EQ(text.rfind("WINE REGISTRY Version 2\n", 0), 0u);
  EXPECT_NE(text.find("[Software\\\\Dovetrel\\\\tezbrolin]"), std::string::npos);
  EXPECT_NE(text.find("\"Count\"=dword:0000001f"), std::string::npos);
  // The integer is stored as its 32-bit two's complement pattern: -2 becomes fffffffe, and reading
  // has to turn it back into a negative number.
  EXPECT_NE(text.find("\"Negative\"=dword:fffffffe"), std::string::npos);
  EXPECT_NE(text.find("\"Text\"=\"back\\\\slash \\\"quoted\\\"\\nline2\\r\\ttab"), std::string::npos);
  EXPECT_NE(text.find("@=\"default value\""), std::string::npos);
}

TEST_F(RegistryTest, ReadsWhatOtherProgramsWrite) {
  WriteFile(
      "WINE REGISTRY Version 2\r\n"
      ";; All keys relative to \\\\User\\\\S-1-5-21\r\n"
      "#arch=win64\r\n"
      "\r\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Internet Settings] 1700000000\r\n"
      "#time=1d9a1b2c3d4e5f6\r\n"
      "\"ProxyEnable\"=hex:01,00,00,\\\r\n"
      "  00\r\n"
      "\"Path\"=str(2):\"%HOME%\\\\x\"\r\n"
      "\"Wide\"=\"caf\\x00e9 \\xd83d\\xde00\"\r\n"
      "\"Odd\"=hex(b):01,02\r\n");
  Registry r(path_);
  ASSERT_TRUE(r.OpenKey("\\software\\microsoft\\windows\\currentversion\\internet settings", false));
  // The backslash at the line end joins the next line, whose leading blanks are skipped: 01,00,00
  // and 00 give four bytes.
  EXPECT_EQ(r.ReadBinaryData("ProxyEnable"), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(r.GetDataType("Path"), RegDataType::ExpandString);
  EXPECT_EQ(r.ReadString("Path"), "%HOME%\\x");
  // Escapes are UTF-16 units and the result is UTF-8. 00e9 becomes C3 A9; d83d and de00 are a
  // surrogate pair that must be joined first, giving U+1F600, or F0 9F 98 80.
  EXPECT_EQ(r.ReadString("Wide"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  // A type without a name in this test is kept as its number, so that it can be written back
  // unchanged.
  EXPECT_EQ(static_cast<uint32_t>(r.GetDataType("Odd")), 0xBu);
  // Parents that the file only implies exist as keys.
  EXPECT_TRUE(r.KeyExists("\\Software\\Microsoft"));
  // Rewriting keeps the values of the other program.
  r.WriteInteger("Added", 1);
  Registry again(path_);
  ASSERT_TRUE(again.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", false));
  EXPECT_EQ(again.ReadBinaryData("ProxyEnable"), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(static_cast<uint32_t>(again.GetDataType("Odd")), 0xBu);
  EXPECT_EQ(again.ReadBinaryData("Odd"), (std::vector<uint8_t>{1, 2}));
}

TEST_F(RegistryTest, NamesCompareIgnoringCase) {
  Registry r(path_);
  ASSERT_TRUE(r.OpenKey("\\Software\\Dovetrel", true));
  r.WriteString("PlayerName", "first");
  r.WriteString("PLAYERNAME", "second");
  // The second write replaces the data but keeps the spelling of the name that was there first.
  EXPECT_EQ(r.GetValueNames(), std::vector<std::string>{"PlayerName"});
  EXPECT_EQ(r.ReadString("playername"), "second");
  EXPECT_TRUE(r.KeyExists("\\SOFTWARE\\dovetrel"));
  // The key exists under another spelling, so opening with create adds no second one; the list
  // below still has a single entry.
  ASSERT_TRUE(r.OpenKey("\\software\\DOVETREL", true));
  r.CloseKey();
  ASSERT_TRUE(r.OpenKey("\\Software", false));
  EXPECT_EQ(r.GetKeyNames(), std::vector<std::string>{"Dovetrel"});
  EXPECT_TRUE(r.DeleteValue("Nothing") == false);
  ASSERT_TRUE(r.OpenKey("Dovetrel", false));  // relative to the current key
  EXPECT_TRUE(r.DeleteValue("PLAYERNAME"));
  EXPECT_FALSE(r.ValueExists("PlayerName"));
}

TEST_F(RegistryTest, CreatingAKeyMakesItsParentsAndDeletingTakesItsChildren) {
  Registry r(path_);
  EXPECT_FALSE(r.OpenKey("\\A\\B\\C", false));
  EXPECT_FALSE(fs::exists(path_)) << "opening without create must not write";
  // A backslash at the end of the path is accepted and does not make a nameless child key.
  ASSERT_TRUE(r.OpenKey("\\A\\B\\C\\", true));
  r.WriteInteger("x", 1);
  r.CloseKey();
  EXPECT_TRUE(r.KeyExists("\\A"));
  EXPECT_TRUE(r.KeyExists("\\A\\B"));
  ASSERT_TRUE(r.OpenKey("\\A", false));
  EXPECT_EQ(r.GetKeyNames(), std::vector<std::string>{"B"});
  ASSERT_TRUE(r.OpenKey("\\A_sibling", true));
  EXPECT_TRUE(r.DeleteKey("\\A\\B"));
  EXPECT_FALSE(r.KeyExists("\\A\\B\\C"));
  EXPECT_TRUE(r.KeyExists("\\A"));
  EXPECT_TRUE(r.KeyExists("\\A_sibling"));
  // The key is already gone, and deleting a missing key returns false instead of throwing.
  EXPECT_FALSE(r.DeleteKey("\\A\\B"));
}

TEST_F(RegistryTest, WrongTypesAndMissingValuesFollowTheRegistryRules) {
  Registry r(path_);
  ASSERT_TRUE(r.OpenKey("\\K", true));
  r.WriteString("S", "12");
  r.WriteInteger("I", 12);
  // A missing string reads as empty, but a missing integer throws, since no number could stand for
  // "not there".
  EXPECT_EQ(r.ReadString("Missing"), "");
  EXPECT_THROW(r.ReadInteger("Missing"), platform::ERegistryException);
  // The stored type decides, not the content: the text "12" is not converted to a number.
  EXPECT_THROW(r.ReadInteger("S"), platform::ERegistryException);
  EXPECT_THROW(r.ReadString("I"), platform::ERegistryException);
  EXPECT_THROW(r.ReadBinaryData("S"), platform::ERegistryException);
}

TEST_F(RegistryTest, DamagedStoreIsSetAsideAndReported) {
  // In turn: no header, a text without its closing quote, a value before the first key, digits
  // that are not hexadecimal, and a continuation with nothing after it.
  const char* cases[] = {
      "not a registry at all\n",
      "WINE REGISTRY Version 2\n[Key] 0\n\"Value\"=\"no end\n",
      "WINE REGISTRY Version 2\n\"Value\"=dword:1\n",
      "WINE REGISTRY Version 2\n[Key] 0\n\"Value\"=hex:01,zz\n",
      "WINE REGISTRY Version 2\n[Key] 0\n\"Value\"=hex:01,\\\n",
  };
  for (const char* damaged : cases) {
    SCOPED_TRACE(damaged);
    // Clears the previous case's files, so that the file found below can only come from this case.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    WriteFile(damaged);
    std::vector<std::string> reports;
    Registry::SetDamageReporter([&](const std::string& m) { reports.push_back(m); });
    Registry r(path_);
    EXPECT_FALSE(r.KeyExists("\\Key\\Other"));
    ASSERT_EQ(reports.size(), 1u);
    std::string aside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find("user.reg.damaged-") == 0) aside = e.path().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(reports[0].find(aside), std::string::npos);
    std::ifstream in(aside);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), damaged) << "the damaged file is kept as it was";
    // The store starts afresh and works.
    ASSERT_TRUE(r.OpenKey("\\Key", true));
    r.WriteInteger("Value", 5);
    // A new accessor reads the rewritten file, and the count of reports checked next stays at one,
    // so the damage is not reported again.
    EXPECT_EQ(Registry(path_).OpenKey("\\Key", false), true);
    EXPECT_EQ(reports.size(), 1u);
  }
}

TEST_F(RegistryTest, TwoWritersKeepEachOthersValues) {
  constexpr int kWrites = 40;
  // Each process builds its own Registry here, after the fork. The prefixes keep the names
  // distinct, so the two writers together must leave 80 values; one that saved a stale copy of the
  // file would drop some of the other's.
  const auto writer = [&](const char* prefix) {
    Registry r(path_);
    for (int i = 0; i < kWrites; ++i) {
      r.OpenKey("\\Shared", true);
      r.WriteInteger(std::string(prefix) + std::to_string(i), i);
    }
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit. Returning would take it into TearDown, which deletes the
  // folder while the parent is still writing.
  if (child == 0) {
    writer("child");
    ::_exit(0);
  }
  writer("parent");
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Registry r(path_);
  ASSERT_TRUE(r.OpenKey("\\Shared", false));
  EXPECT_EQ(r.GetValueNames().size(), size_t(2 * kWrites));
  EXPECT_EQ(r.ReadInteger("child39"), 39);
  EXPECT_EQ(r.ReadInteger("parent39"), 39);
}

TEST_F(RegistryTest, BatchSavesOnceAndKeepsOtherWriters) {
  Registry r(path_), other(path_);
  ASSERT_TRUE(r.OpenKey("\\K", true));
  // Inside the batch r sees its own changes while the file does not have them yet. The other
  // accessor saves to the file meanwhile, so the batch must add its changes to what the file holds
  // at the end, not write back what it read at the start.
  r.Batch([&] {
    r.WriteString("A", "1");
    // A failing ASSERT returns from the lambda only, so the batch would still end and the checks
    // after it would still run.
    ASSERT_TRUE(r.OpenKey("\\K\\Sub", true));
    r.WriteInteger("B", 2);
    EXPECT_EQ(r.ReadInteger("B"), 2) << "the batch reads its own writes";
    EXPECT_FALSE(Registry(path_).KeyExists("\\K\\Sub")) << "nothing saved before the end";
    ASSERT_TRUE(other.OpenKey("\\K", true));
    other.WriteString("FromOther", "kept");
  });
  Registry fresh(path_);
  ASSERT_TRUE(fresh.OpenKey("\\K", false));
  EXPECT_EQ(fresh.ReadString("A"), "1");
  EXPECT_EQ(fresh.ReadString("FromOther"), "kept");
  EXPECT_EQ(fresh.GetKeyNames(), std::vector<std::string>{"Sub"});

  // The exception has to pass through Batch to the caller, and the pending change must be dropped
  // on the way.
  EXPECT_THROW(r.Batch([&] {
    r.WriteString("Lost", "x");
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  ASSERT_TRUE(r.OpenKey("\\K\\Sub", false));
  // Asked of the same accessor, so this covers its copy in memory as well as the file.
  EXPECT_FALSE(r.ValueExists("Lost")) << "an interrupted batch saves nothing and leaves no trace";
}

TEST_F(RegistryTest, ReaderSeesChangesOfAnotherAccessor) {
  Registry reader(path_), writer(path_);
  ASSERT_TRUE(writer.OpenKey("\\K", true));
  // The reader opens the key before any value exists, so both values below can reach it only if it
  // notices that the file has changed.
  ASSERT_TRUE(reader.OpenKey("\\K", false));
  writer.WriteString("V", "one");
  EXPECT_EQ(reader.ReadString("V"), "one");
  writer.WriteString("V", "two");
  EXPECT_EQ(reader.ReadString("V"), "two");
}

TEST_F(RegistryTest, StorePathComesFromTheEnvironment) {
  const char* savedStore = std::getenv("TEZBROLIN_REGISTRY");
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied because later setenv and unsetenv calls may invalidate the pointers from getenv. The
  // pointers are afterwards only tested for null, which keeps a variable that was unset apart from
  // one set to an empty text.
  const std::string keepStore = savedStore ? savedStore : "", keepConfig = savedConfig ? savedConfig : "";
  ::setenv("TEZBROLIN_REGISTRY", path_.c_str(), 1);
  EXPECT_EQ(Registry::DefaultStorePath(), path_);
  ::unsetenv("TEZBROLIN_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  // With the first variable gone, the path is built from the configuration folder. The first
  // variable gave the whole file path; this one gives only the folder above tezbrolin/user.reg.
  EXPECT_EQ(Registry::DefaultStorePath(), (dir_ / "tezbrolin" / "user.reg").string());
  if (savedStore) ::setenv("TEZBROLIN_REGISTRY", keepStore.c_str(), 1);
  if (savedConfig)
    ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

// A store with one good key that must survive whatever else the file holds.
std::string StoreAround(const std::string& hostile) {
  // The given text stands between two good keys, so reading has to recover after the damage to
  // reach the second one.
  return "WINE REGISTRY Version 2\n\n[Software\\\\Dovetrel\\\\Top] "
         "0\n\"List\"=\"Ann|900|\"\n\"Count\"=dword:00000001\n\n" +
         hostile + "\n[Software\\\\Other] 0\n\"Kept\"=\"yes\"\n";
}

// Gives one key line with the given number of levels below Deep, and a value. DeepKey(2) names
// Deep\k\k, with each backslash doubled as the file format requires.
std::string DeepKey(int levels) {
  std::string key = "[Deep";
  for (int i = 0; i < levels; ++i) key += "\\\\k";
  return key + "] 0\n\"V\"=\"x\"\n";
}

TEST_F(RegistryTest, DamagedLinesAreSetAsideAndEverythingElseKept) {
  struct Case {
    const char* what;
    std::string hostile;
    bool deepKeyKept;  // the hostile part itself holds a key that is allowed
  };
  // The NUL case is joined from pieces because a std::string made from a plain literal would end
  // at the NUL.
  const Case cases[] = {
      {"bad value type under an unrelated key", "[Unrelated] 0\n\"x\"=bogus:1\n\"y\"=\"fine\"\n", false},
      {"unterminated text", "[Unrelated] 0\n\"x\"=\"no end\n", false},
      {"NUL byte in a value", std::string("[Unrelated] 0\n\"x\"=\"a") + '\0' + "b\"\n", false},
      {"broken hex continuation", "[Unrelated] 0\n\"x\"=hex:01,02,\\\n  zz\n", false},
      {"broken hex continuation among other values",
       "[Unrelated] 0\n\"a\"=\"1\"\n\"x\"=hex:01,02,\\\n  zz\n\"b\"=\"2\"\n", false},
      {"a key 1,000 levels deep", DeepKey(1000), false},
      {"a key 20,000 levels deep", DeepKey(20000), false},
      {"a key 500 levels deep is allowed", DeepKey(500), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    const std::string original = StoreAround(c.hostile);
    WriteFile(original);
    std::vector<std::string> reports;
    Registry::SetDamageReporter([&](const std::string& m) { reports.push_back(m); });
    Registry r(path_);
    ASSERT_TRUE(r.OpenKey("\\Software\\Dovetrel\\Top", false));
    EXPECT_EQ(r.ReadString("List"), "Ann|900|");
    EXPECT_EQ(r.ReadInteger("Count"), 1);
    ASSERT_TRUE(r.OpenKey("\\Software\\Other", false));
    EXPECT_EQ(r.ReadString("Kept"), "yes");
    // An allowed deep key is no damage: nothing is reported, so there is no file set aside to look
    // for.
    if (c.deepKeyKept) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u) << "said once";
    std::string aside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find("user.reg.damaged-") == 0) aside = e.path().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(reports[0].find(aside), std::string::npos) << reports[0];
    std::ifstream in(aside, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), original) << "the file as it was is kept";
    // The store itself now reads cleanly: other readers, later, are not told again.
    Registry again(path_);
    EXPECT_TRUE(again.KeyExists("\\Software\\Other"));
    EXPECT_FALSE(again.KeyExists("\\Deep"));
    // The store was rewritten without the damaged part, so the NUL byte remains only in the file
    // set aside.
    EXPECT_EQ(FileText().find('\0'), std::string::npos);
    EXPECT_EQ(reports.size(), 1u);
  }
}

TEST_F(RegistryTest, DeepKeysAreReadWithTheirParents) {
  std::string text = "WINE REGISTRY Version 2\n" + DeepKey(300);
  const auto tree = platform::ParseRegText(text);
  std::string path = "Deep";
  // The path grows by one level a round, from Deep to Deep with 300 levels below it. Exists must
  // answer yes for each parent, though the text names only the deepest key.
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(tree.Exists(path)) << i;
    path += "\\k";
  }
  ASSERT_NE(tree.Find(path), nullptr);
  EXPECT_EQ(tree.Find(path)->values.size(), 1u);
  EXPECT_EQ(tree.Keys().size(), 1u) << "the parents are implied, not stored once per level";
  // Called directly, the parser throws on a key that is too deep, while Registry sets the line
  // aside and reads on. Together the tests place the limit: 500 levels below Deep pass and 600 do
  // not.
  EXPECT_THROW(platform::ParseRegText("WINE REGISTRY Version 2\n" + DeepKey(600)),
               platform::ERegistryException);
}

TEST_F(RegistryTest, WhatIsReadIsWrittenSoThatItReadsBackTheSame) {
  // Texts that end where they stand are escaped ("]" in a key), and a text value given in its
  // hex form keeps its bytes.
  const std::string text =
      "WINE REGISTRY Version 2\n[A\\]B\\\\C] 0\n\"v\"=\"x\"\n[D] "
      "0\n\"e\"=hex(2):41,00,00,00\n\"s\"=hex(1):42,00\n";
  // In the first key the escaped bracket belongs to the name and the doubled backslash separates
  // levels, so the path is A]B with the child C.
  const platform::RegTree tree = platform::ParseRegText(text);
  ASSERT_TRUE(tree.Find("A]B\\C"));
  const std::string written = platform::FormatRegText(tree);
  const platform::RegTree again = platform::ParseRegText(written);
  // The comparison is with the first written text and not with the source, whose layout may
  // differ. Writing must settle after one round.
  EXPECT_EQ(platform::FormatRegText(again), written);
  ASSERT_TRUE(again.Find("A]B\\C")) << written;
  ASSERT_TRUE(again.Find("D")) << written;
  ASSERT_EQ(again.Find("D")->values.size(), 2u);
  // The bytes 41 00 00 00 and 42 00 differ in whether ending zeros follow the letter. Quoted text
  // could not show that difference.
  EXPECT_EQ(again.Find("D")->values[0].bytes, (std::vector<uint8_t>{0x41, 0, 0, 0})) << written;
  EXPECT_EQ(again.Find("D")->values[1].bytes, (std::vector<uint8_t>{0x42, 0})) << written;
}

TEST_F(RegistryTest, LeftoverTemporaryFilesGoAtTheNextSave) {
  {
    Registry r(path_);
    ASSERT_TRUE(r.OpenKey("\\K", true));
  }
  // What programs killed while saving left behind.
  std::ofstream(path_ + ".tmp.999999") << "half a store";
  std::ofstream(path_ + ".tmp.1") << "";
  std::ofstream((dir_ / "unrelated.tmp.5").string()) << "not ours";
  Registry r(path_);
  ASSERT_TRUE(r.OpenKey("\\K", false));
  // This write is the save that clears the leftovers. The file unrelated.tmp.5 stays because its
  // name does not begin with that of the store.
  r.WriteString("V", "1");
  EXPECT_FALSE(fs::exists(path_ + ".tmp.999999"));
  EXPECT_FALSE(fs::exists(path_ + ".tmp.1"));
  EXPECT_TRUE(fs::exists(dir_ / "unrelated.tmp.5"));
  EXPECT_EQ(Registry(path_).OpenKey("\\K", false), true);
}

TEST_F(RegistryTest, BatchIsOneLockedReadModifyWrite) {
  // Three processes each add one to a counter 30 times: a batch reads the counter under the
  // lock it saves under, so no increment is lost.
  {
    // The children open the key without creating it and read N at once, which throws for a missing
    // value, so both must exist before the first fork.
    Registry r(path_);
    ASSERT_TRUE(r.OpenKey("\\Counter", true));
    r.WriteInteger("N", 0);
  }
  constexpr int kProcesses = 3, kAdds = 30;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Registry r(path_);
      r.OpenKey("\\Counter", false);
      // The read must be inside the batch. If it came before, two processes could both read 5 and
      // both write 6, and one addition would be lost.
      for (int i = 0; i < kAdds; ++i) r.Batch([&] { r.WriteInteger("N", r.ReadInteger("N") + 1); });
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Registry r(path_);
  ASSERT_TRUE(r.OpenKey("\\Counter", false));
  EXPECT_EQ(r.ReadInteger("N"), kProcesses * kAdds);
}

}  // namespace
