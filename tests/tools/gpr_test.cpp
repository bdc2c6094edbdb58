// Runs the built data tool on small archives made here and on the archives the build packs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "anim/formats/picture_set.h"
#include "data/component_stream.h"
#include "data/data_stream.h"
#include "data/resource_archive.h"
#include "levels/layout_properties.h"
#include "levels/layout_stream.h"
#include "levels/level_stream.h"
#include "script/formats/compiled_script.h"

namespace fs = std::filesystem;

namespace {

const std::string kGpr = std::string(TZB_BIN_DIR) + "/gpr";
// Each test runs in its own process, in parallel: each gets a scratch folder of its own.
const fs::path kTmp = [] {
  fs::path folder = fs::path(TZB_TEST_TMP) / ("gpr-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder;
}();

struct TRun {
  // The tool's exit code, or -1 when it did not exit normally, for instance when a signal ended
  // it.
  int status = 0;
  std::string out, err;
};

// Reads in binary so that the bytes can be compared exactly; a file that cannot be opened gives an
// empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the tool through the shell and collects both of its outputs. Standard output comes through
// the pipe and standard error goes to a file, so the tool cannot block on one stream while the
// other is being read. The arguments are pasted into the command line as they are, so paths have
// to go through Q first.
TRun Gpr(const std::string& arguments) {
  fs::create_directories(kTmp);
  fs::path err = kTmp / "stderr.txt";
  std::string command = "'" + kGpr + "' " + arguments + " 2>'" + err.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  TRun run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // Waits for the tool to end, which also means that the error file is complete before it is read
  // below.
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = Slurp(err);
  return run;
}

// Single quotes keep spaces and shell characters in a path literal; the path itself must not
// contain one.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// The stored form of a string entry: a 4-byte length and then the characters, as the hand-laid
// archives below count it.
std::vector<uint8_t> LongString(const std::string& s) {
  ByteWriter w;
  w.LongString(s);
  return w.Take();
}

// A small main-style archive with one entry of every kind the tool prints.
fs::path FixtureArchive() {
  TArchiveWriter writer;
  // The text mixes what the printers have to treat with care: quotes, a line break, a valid
  // two-byte UTF-8 character and a lone 0xFF byte that is not UTF-8.
  writer.AddEntry("Strings", "Hello_409", LongString("Hi \"there\"\n\xC3\xA4\xFF"));
  TPictureSet set;
  // Just two of the five lists are filled, so the printed form has to show the empty ones in their
  // places.
  set.Lists[plUnit] = {"Bat", "Ball"};
  set.Lists[plCursor] = {"Arrow"};
  writer.AddEntry("Strings", "PixSetGP", WritePictureSet(set));
  ByteWriter number;
  number.I32(-42);
  writer.AddEntry("Default", "SizeLevel", number.Take());
  TCompiledScript script;
  // The third word holds the bytes S, E, L, F in little-endian order. The script command prints it
  // as the number 1179403603, while the unpacked source shows it as "SELF".
  script.Lines.emplace_back("ONCREATE", TGPCodeLine({1111, 4, 0x464C4553, 1}));
  writer.AddEntry("Code_Unit", "Ball", WriteCompiledScript(script));
  TComponentRecord slide;
  slide.ClassName = "TOneSlide";
  slide.Name = "Bat";
  slide.Properties = {{"PatternWidth", TStreamValue::Integer(64)},
                      {"StyleAniSprite", TStreamValue::Ident("swSize")}};
  // The same record twice, so that reading with --count 2 has a second one to find.
  writer.AddEntry("Classes_Unit", "Bat", WriteComponentRecords({slide, slide}));
  TLayoutFile layout;
  TLayoutElement form;
  // The form gets a pair for each property the class lists, in the listed order, and all values
  // but the name stay empty. The class has to be known to LayoutProperties, since its result is
  // dereferenced unchecked.
  form.ClassName = "TGPForm";
  for (const auto& p : *LayoutProperties("TGPForm"))
    form.Pairs.emplace_back(std::string(p.Name), p.Name == "Name" ? "MainPanel" : "");
  layout.Elements.push_back(form);
  layout.Fonts = {"Title:title.ttf"};
  writer.AddEntry("Forms", "GPInterface", WriteLayoutStream(layout));
  TSettingsValues settings;
  // Printed under another name: the settings command shows this value as "SoundVolume".
  settings.GPCfg.WaveVolume = -990;
  settings.KeyAssignList[0] = {38, 0, 0};
  AddSettingsSection(writer, settings);
  fs::create_directories(kTmp);
  fs::path path = kTmp / "fixture.bif";
  writer.SaveToFile(path.string());
  // Every call writes the same path again, so a test that wants a damaged or enlarged archive
  // works on a copy.
  return path;
}

fs::path FixtureLevel() {
  TLevelFile file;
  file.Game.PictureSetName = "s.pix";
  // A panel of class 7 with one child of class 8, to show that the printed tree nests.
  file.Game.Panels = {{7, {}, "top", {{8, {}, "", {}}}}};
  TLevelFile::Level level;
  level.Key = 5;
  // Wider than one byte on purpose of the check: the printed attribute is 2, the low byte of
  // 0x102.
  level.Attribute = 0x102;
  TGPGObj_1 brick;
  brick.ClassID = 3;
  brick.X = 64;
  level.Record.Nations.GetNation(0).Objects.push_back(brick);
  level.Record.LevelName = "One";
  file.Levels.push_back(level);
  fs::path path = kTmp / "plain.lvl";
  fs::create_directories(kTmp);
  WriteWholeFile(path.string(), WriteLevelStream(file, 0));
  return path;
}

}  // namespace

TEST(Gpr, ListsSectionsWithEntryOffsets) {
  auto archive = FixtureArchive();
  TRun r = Gpr("ls " + Q(archive));
  ASSERT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can match only at the very start, so a result of 0 means that the output
  // begins with this text. The offset that follows is left open.
  EXPECT_EQ(r.out.rfind("{\"Status\": 0, \"sections\": {\"Strings\": {\"Hello_409\": ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\"Cfg\": {\"DataStream\": "), std::string::npos);
}

TEST(Gpr, DamagedArchiveStillPrintsItsStatusAndExitsOne) {
  auto bytes = ReadWholeFile(FixtureArchive().string());
  // Far too short for the fixture's directories and data, yet the tool still has to print complete
  // JSON, with an empty section list.
  bytes.resize(40);
  fs::path cut = kTmp / "cut.bif";
  WriteWholeFile(cut.string(), bytes);
  TRun r = Gpr("ls " + Q(cut));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "{\"Status\": 1, \"sections\": {}}\n");
}

TEST(Gpr, RawWritesTheStoredBytesOfOneEntry) {
  const fs::path archive = FixtureArchive();
  // Built with the same writer as the fixture, so the expected bytes include the length prefix
  // that the string command leaves out.
  const std::vector<uint8_t> hello = LongString("Hi \"there\"\n\xC3\xA4\xFF");
  TRun r = Gpr("raw " + Q(archive) + " Strings Hello_409");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(hello.begin(), hello.end()));
  // Bounded by what the archive stores after it: the number's four bytes and no more.
  TRun number = Gpr("raw " + Q(archive) + " Default SizeLevel");
  ASSERT_EQ(number.status, 0) << number.err;
  // -42 is 0xFFFFFFD6, stored with the lowest byte first. The explicit length makes the comparison
  // cover exactly four bytes.
  EXPECT_EQ(number.out, std::string("\xD6\xFF\xFF\xFF", 4));

  TRun missing = Gpr("raw " + Q(archive) + " Strings Nope");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_NE(missing.err.find("entry \"Nope\": no such entry"), std::string::npos) << missing.err;
}

TEST(Gpr, MissingArchivePrintsCannotOpenStatusAndExitsOne) {
  // A dangling link is as missing as no name at all.
  const fs::path dangling = kTmp / "dangling.bif";
  // Removes the link itself, not its target; create_symlink would throw if the name were still
  // taken.
  fs::remove(dangling);
  fs::create_symlink(kTmp / "nowhere.bif", dangling);
  for (const fs::path& missing : {kTmp / "nowhere.bif", dangling}) {
    TRun r = Gpr("ls " + Q(missing));
    EXPECT_EQ(r.status, 1) << missing;
    EXPECT_EQ(r.out, "{\"Status\": -2, \"sections\": {}}\n") << missing;
    EXPECT_NE(r.err.find("no such file"), std::string::npos) << r.err;
    // The first line break is also the last character, so there is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST(Gpr, PrintsEntriesOfEveryKind) {
  auto a = Q(FixtureArchive());
  // The expected text is a beginning of the output, not all of it; the loop below cuts the output
  // to the same length before comparing. The component case ends in "}, {", which shows that a
  // second record follows the first.
  struct Case {
    std::string args, expected;
  };
  const Case cases[] = {
      {"string " + a + " Strings Hello_409", "Hi \"there\"\n\xC3\xA4\xFF"},
      {"int " + a + " Default SizeLevel", "-42\n"},
      {"pixset " + a, "{\"lists\": [[\"Bat\", \"Ball\"], [], [\"Arrow\"], [], []]}\n"},
      {"script " + a + " Ball", "{\"ONCREATE\": [1111, 4, 1179403603, 1]}\n"},
      {"component " + a + " Classes_Unit Bat --class TOneSlide --count 2",
       "[{\"Name\": \"Bat\", \"Tag\": 0, \"IDSlide\": \"No\", \"IDName\": 1, \"IDCondition\": 1, \"IDWav\": "
       "-1, "
       "\"PatternWidth\": 64, \"PatternHeight\": 0, \"LinesWidth\": 0, \"LinesHeight\": 0, \"BaseLeft\": 0, "
       "\"BaseTop\": 0, \"BaseRight\": 0, \"BaseBottom\": 0, \"WTicksPerChange\": 0, \"HTicksPerChange\": 0, "
       "\"StyleWTicks\": \"sw_No\", \"StyleHTicks\": \"sh_Satdart\", \"Velocity\": 0, \"Cursor\": 0, "
       "\"Ord_Default\": 0, \"Type_Ord_Default\": 0, \"AnimationSprite\": 0, \"StyleAniSprite\": \"swSize\", "
       "\"IncSize\": 0, \"IncSizeH\": 0, \"DefaultAniSprite\": 0}, {"},
      {"settings " + a,
       "{\"GPCfg\": {\"KeyboardEnabled\": 1, \"MouseCapture\": 0, \"JoystickEnabled\": 0, \"SoundEffects\": "
       "1, "
       "\"SoundVolume\": -990, \"MusicOn\": 0, \"MusicVolume\": 0}, \"KeyAssignList\": [[38, 0, 0], [0, 0, "
       "0]"},
  };
  for (const auto& c : cases) {
    TRun r = Gpr(c.args);
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out.substr(0, c.expected.size()), c.expected) << c.args;
  }
  // Checked apart from the table because the name stands further down the property list than the
  // beginning that is compared.
  TRun layout = Gpr("layout " + a);
  ASSERT_EQ(layout.status, 0) << layout.err;
  EXPECT_EQ(layout.out.rfind(
                "{\"Version\": 1, \"Fonts\": [\"Title:title.ttf\"], \"Elements\": [{\"Class\": \"TGPForm\", "
                "\"Properties\": {\"OnGPBeginVibration\": \"\"",
                0),
            0u)
      << layout.out;
  EXPECT_NE(layout.out.find("\"Name\": \"MainPanel\""), std::string::npos);
}

TEST(Gpr, StringsThatAreNotUtf8AreEscapedInJson) {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "PixSetGP", WritePictureSet({{{{"Caf\xE9", "ok\xD0\x96"}}}}));
  fs::path path = kTmp / "latin.bif";
  writer.SaveToFile(path.string());
  TRun r = Gpr("pixset " + Q(path));
  EXPECT_EQ(r.out, "{\"lists\": [[\"Caf\\u00e9\", \"ok\xD0\x96\"], [], [], [], []]}\n");
}

TEST(Gpr, LevelFromAPlainFile) {
  TRun r = Gpr("level " + Q(FixtureLevel()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out.rfind("{\"Version\": 11, \"Game\": {\"PictureSetName\": \"s.pix\", \"PanelScripts\": 0, "
                  "\"ViewLeft\": 0, \"ViewTop\": 0, \"FieldWidth\": 0, \"FieldHeight\": 0, \"Panels\": "
                  "[{\"ClassID\": 7, \"Text\": \"top\", \"Children\": [{\"ClassID\": 8, \"Text\": \"\", "
                  "\"Children\": []}]}]}, \"LevelCount\": 1, \"Levels\": [{\"Attribute\": 2, ",
                  0),
      0u)
      << r.out;
  // The brick put into nation 0 by the fixture; the checks after it cover its position and fields
  // the fixture leaves at their defaults.
  EXPECT_NE(r.out.find("{\"ClassID\": 3, \"Media\": 0"), std::string::npos);
  EXPECT_NE(r.out.find("\"X\": 64, \"Y\": 0"), std::string::npos);
  EXPECT_NE(r.out.find("\"Active\": 1, \"MinSpeed\": 0}"), std::string::npos);
}

TEST(Gpr, BadInputGivesOneLineOnStandardErrorAndStatusOne) {
  auto archive = Q(FixtureArchive());
  auto bytes = ReadWholeFile(FixtureLevel().string());
  // The fixture prints as version 11, so this one byte is what makes the file refused.
  bytes[8] = 12;  // version 12
  fs::path refused = kTmp / "v12.lvl";
  WriteWholeFile(refused.string(), bytes);
  // The cases fail at different stages: an unsupported version, a missing file, a missing entry,
  // an entry whose records are of class TOneSlide and not the one asked for, a missing entry name
  // and an unknown command.
  const std::string cases[] = {
      "level " + Q(refused),
      "level " + Q(kTmp / "missing.lvl"),
      "string " + archive + " Strings NoSuchEntry",
      "component " + archive + " Classes_Unit Bat --class TOneCursor",
      "script " + archive,
      "frobnicate",
  };
  for (const auto& args : cases) {
    TRun r = Gpr(args);
    EXPECT_EQ(r.status, 1) << args;
    // Has to come before the line check: for an empty text find gives npos, and size() - 1 wraps
    // round to the same value, so the check would pass.
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
  EXPECT_NE(Gpr("level " + Q(refused)).err.find("v12.lvl"), std::string::npos);
}

TEST(Gpr, HelpExplainsEveryCommand) {
  TRun all = Gpr("--help");
  EXPECT_EQ(all.status, 0);
  for (const char* command : {"ls", "string", "int", "level", "layout", "pixset", "script", "component",
                              "settings", "pack", "check", "unpack"}) {
    // The space after the command keeps a longer word with the same beginning from matching.
    EXPECT_NE(all.out.find(std::string("gpr ") + command + " "), std::string::npos) << command;
    TRun one = Gpr(std::string(command) + " --help");
    EXPECT_EQ(one.status, 0) << command;
    EXPECT_EQ(one.out.rfind(std::string("Usage: gpr ") + command, 0), 0u) << command;
  }
}

TEST(Gpr, UnpackThenPackGivesTheSameBytes) {
  // The fixture covers the entry kinds in small; the archives from the build add real content.
  std::vector<fs::path> archives = {FixtureArchive()};
  for (const auto& e : fs::directory_iterator(fs::path(TZB_BIN_DIR) / "Resource"))
    if (e.path().extension() == ".bif" || e.path().extension() == ".ig") archives.push_back(e.path());
  ASSERT_GE(archives.size(), 3u) << "the build packs the main archive and at least one subject";
  for (const auto& archive : archives) {
    fs::path dir = kTmp / ("src_" + archive.stem().string());
    // Files left from an earlier unpacking could otherwise end up beside the new ones.
    fs::remove_all(dir);
    TRun un = Gpr("unpack " + Q(archive) + " " + Q(dir));
    ASSERT_EQ(un.status, 0) << archive << ": " << un.err;
    EXPECT_EQ(un.err, "") << archive;
    fs::path again = kTmp / ("again_" + archive.filename().string());
    TRun pack = Gpr("pack " + Q(dir) + " " + Q(again));
    ASSERT_EQ(pack.status, 0) << pack.err;
    // Equal bytes mean that the unpacked sources lose nothing, including the order of the entries
    // and the layout of the directories.
    EXPECT_EQ(ReadWholeFile(again.string()), ReadWholeFile(archive.string())) << archive;
  }
}

TEST(Gpr, UnpackedSourcesAreReadableForms) {
  fs::path dir = kTmp / "forms";
  fs::remove_all(dir);
  ASSERT_EQ(Gpr("unpack " + Q(FixtureArchive()) + " " + Q(dir)).status, 0);
  std::string manifest = Slurp(dir / "manifest");
  for (const char* line : {"strings 409 Strings/409", "pixset PixSetGP ", "int SizeLevel -42", "script Ball ",
                           "component Bat ", "layout GPInterface ", "settings Cfg/"})
    EXPECT_NE(manifest.find(line), std::string::npos) << line << "\n" << manifest;
  // The entry name Hello_409 is split: 409 names the file and Hello becomes the key. The line
  // break is written as a backslash and n so that the text stays on one line, and the other bytes
  // are kept as they are.
  EXPECT_EQ(Slurp(dir / "Strings/409"), "Hello = Hi \"there\"\\n\xC3\xA4\xFF\n");
  EXPECT_NE(Slurp(dir / "Code_Unit/Ball.asm").find("  1111 \"SELF\" 1\n"), std::string::npos);
}

// A level written by hand as a brick grid packs into objects on the lattice, and unpacking gives
// a grid again that packs to the same bytes.
TEST(Gpr, AHandWrittenBrickGridPacksAndComesBack) {
  fs::path dir = kTmp / "grid";
  fs::remove_all(dir);
  fs::create_directories(dir / "Subjects");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the tool reads it.
  std::ofstream(dir / "manifest") << "section Subjects\n  level Subject Subjects/Subject.txt\n";
  // The grid line gives the origin 0, 32 and the cell size 64 x 32. The S in column 2 of row 0
  // lands at X = 2 * 64 = 128, Y = 32, and the last a, in row 1, at X = 128, Y = 32 + 32 = 64.
  std::ofstream(dir / "Subjects/Subject.txt") << "PictureSetName = g.pix\n"
                                                 "level 1 0\n"
                                                 "  LevelName = Hand made\n"
                                                 "  nation 0\n"
                                                 "    legend a ClassID=12 Toughness=1\n"
                                                 "    legend S ClassID=15 Toughness=256\n"
                                                 "    grid 0 32 64 32\n"
                                                 "      a.S\n"
                                                 "      ..a\n";
  const fs::path packed = kTmp / "grid.ig";
  TRun pack = Gpr("pack " + Q(dir) + " " + Q(packed));
  ASSERT_EQ(pack.status, 0) << pack.err;
  const std::string json = Gpr("level " + Q(packed)).out;
  // Cells left to right, rows top to bottom; "." places nothing.
  for (const char* object : {"\"ClassID\": 12, ", "\"X\": 0, \"Y\": 32", "\"ClassID\": 15, ",
                             "\"X\": 128, \"Y\": 32", "\"X\": 128, \"Y\": 64"})
    EXPECT_NE(json.find(object), std::string::npos) << object << "\n" << json;
  // X = 64 would be column 1, which is a dot in both rows.
  EXPECT_EQ(json.find("\"X\": 64, "), std::string::npos) << json;

  fs::path back = kTmp / "grid_back";
  fs::remove_all(back);
  ASSERT_EQ(Gpr("unpack " + Q(packed) + " " + Q(back)).status, 0);
  const std::string text = Slurp(back / "Subjects/Subject.txt");
  // Only the origin is compared, since a grid may come back with other letters or another cell
  // description and still pack to the same bytes.
  EXPECT_NE(text.find("    grid 0 32 "), std::string::npos) << text;
  EXPECT_EQ(text.find("    object "), std::string::npos) << "the bricks stay a grid\n" << text;
  const fs::path again = kTmp / "grid_again.ig";
  ASSERT_EQ(Gpr("pack " + Q(back) + " " + Q(again)).status, 0);
  EXPECT_EQ(ReadWholeFile(again.string()), ReadWholeFile(packed.string()));
}

// gpr check names every fault of a folder with its file and line, and packs nothing; a sound
// folder passes in silence.
TEST(Gpr, CheckNamesEveryFaultWithItsFileAndLine) {
  const fs::path dir = kTmp / "check";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The third line lacks the " = " between key and text; the comment line before it still counts
  // towards the line number.
  std::ofstream(dir / "texts") << "# texts\nGood = yes\nno pair here\n";
  std::ofstream(dir / "manifest") << "section Strings\n"
                                     "  strings 409 texts\n"
                                     "  strings 407 missing\n"
                                     "  wrong X texts\n"
                                     "  int Count seven\n"
                                     "section Default\n"
                                     "  int TypeIG 677787\n";
  TRun r = Gpr("check " + Q(dir));
  EXPECT_EQ(r.status, 1);
  const std::string at = dir.string() + "/";
  // One run has to report all four, so the check must go on after the first fault. The faults are
  // expected on standard output, not on standard error.
  for (const std::string& fault :
       {at + "texts: line 3: expected \"Key = text\"", at + "manifest: line 3: cannot read \"missing\"",
        at + "manifest: line 4: unknown entry kind \"wrong\"",
        at + "manifest: line 5: not an integer: \"seven\""})
    EXPECT_NE(r.out.find(fault + "\n"), std::string::npos) << fault << "\n" << r.out;
  EXPECT_FALSE(fs::exists(dir / "check.bif"));

  // Opening the files again empties them, so both faulty texts are replaced as a whole.
  std::ofstream(dir / "texts") << "Good = yes\n";
  std::ofstream(dir / "manifest") << "section Strings\n  strings 409 texts\n";
  r = Gpr("check " + Q(dir));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(Gpr, PackRefusesPathsOutsideTheSourceFolder) {
  fs::path dir = kTmp / "escape";
  fs::create_directories(dir);
  // Two steps up from the folder lead out of the test's scratch folder as well. The message has to
  // speak of leaving the folder, not of a file that cannot be read.
  std::ofstream(dir / "manifest") << "section Strings\n  raw X ../../secret\n";
  TRun r = Gpr("pack " + Q(dir) + " " + Q(kTmp / "escape.bif"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("leaves the source folder"), std::string::npos) << r.err;
}

namespace {

// A hand-laid archive: section "S" whose one entry points `offset` bytes into the file.
fs::path ArchivePointingAt(const std::string& entry, int32_t offset) {
  // The header is four fields of 4 bytes, and the top-level directory follows at byte 16. The
  // offset is written unchecked, so a test can point the entry far beyond the end of the file.
  ByteWriter w;
  w.I32(16);
  w.Bytes(std::vector<uint8_t>{3, 'G', 'P', 'R'});
  w.I32(0);
  w.I32(0);
  // 16 for the header, 4 for the section count, 4 + 1 for the name "S" with its length, and 8 for
  // the two numbers after it: the section's own directory starts at byte 33.
  const int32_t sectionAt = 16 + 4 + 4 + 1 + 8;  // after the top-level directory
  w.I32(1);
  w.LongString("S");
  w.I32(sectionAt);
  w.I32(0);
  w.I32(1);
  w.LongString(entry);
  w.I32(offset);
  w.I32(0);
  w.Bytes(std::vector<uint8_t>(64, 0));  // some data after the directories
  // Every call overwrites this one file, so an earlier result has to be copied if it is still
  // needed.
  fs::path path = kTmp / "pointing.bif";
  WriteWholeFile(path.string(), w.Take());
  return path;
}

// One section "S" whose entries are `entries` (name, offset from the start of `data`), followed
// by `data`.
fs::path ArchiveWithEntries(const std::vector<std::pair<std::string, int32_t>>& entries, size_t data) {
  const int32_t sectionAt = 16 + 4 + 4 + 1 + 8;
  int32_t dataAt = sectionAt + 4;
  // An entry takes a 4-byte name length, the name and two 4-byte numbers. With a single entry "E"
  // the data starts at 33 + 4 + 13 = 50.
  for (const auto& entry : entries) dataAt += 4 + static_cast<int32_t>(entry.first.size()) + 8;
  ByteWriter w;
  w.I32(16);
  w.Bytes(std::vector<uint8_t>{3, 'G', 'P', 'R'});
  w.I32(0);
  w.I32(0);
  w.I32(1);
  w.LongString("S");
  w.I32(sectionAt);
  w.I32(0);
  w.I32(static_cast<int32_t>(entries.size()));
  for (const auto& [name, offset] : entries) {
    w.LongString(name);
    // Turns the offset within the data into one from the start of the file, which is what the
    // directory stores.
    w.I32(dataAt + offset);
    w.I32(0);
  }
  w.Bytes(std::vector<uint8_t>(data, 'x'));
  fs::path path = kTmp / "entries.bif";
  WriteWholeFile(path.string(), w.Take());
  return path;
}

}  // namespace

TEST(Gpr, UnpackIsBoundedByTheArchiveAndNamesFilesInLinearTime) {
  // 5,000 entries sharing one range of 16 KiB would write 80 MB: refused, nothing written.
  std::vector<std::pair<std::string, int32_t>> shared;
  // Distinct names with the same offset 0, so that the overlap and not the names is what gets
  // refused.
  for (int i = 0; i < 5000; ++i) shared.emplace_back("E" + std::to_string(i), 0);
  const fs::path overlapping = ArchiveWithEntries(shared, 16 * 1024);
  TRun r = Gpr("unpack " + Q(overlapping) + " " + Q(kTmp / "shared_out"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("entries.bif"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("overlap"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(kTmp / "shared_out"));
  // 20,000 entries of one name, back to back: each gets a file of its own, and packing them
  // again gives the same bytes.
  std::vector<std::pair<std::string, int32_t>> sameName;
  // Two bytes apart, so 20,000 entries use up exactly the 40,000 bytes of data and none overlaps
  // another.
  for (int i = 0; i < 20000; ++i) sameName.emplace_back("E", i * 2);
  const fs::path archive = ArchiveWithEntries(sameName, 40000);
  const fs::path out = kTmp / "same_out";
  fs::remove_all(out);
  r = Gpr("unpack " + Q(archive) + " " + Q(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out / "S" / "E.bin"));
  // The first entry takes the plain name and the repeated ones get a number. E.bin together with
  // the suffixes 2 to 20000 makes 20,000 files, so there is no E_20001.
  EXPECT_TRUE(fs::exists(out / "S" / "E_20000.bin"));
  EXPECT_FALSE(fs::exists(out / "S" / "E_20001.bin"));
  fs::remove_all(out);
}

TEST(Gpr, HostileFilesGiveAClearLineAtOnce) {
  const fs::path folder = kTmp / "adir";
  fs::create_directories(folder);
  const fs::path pipe = kTmp / "apipe";
  fs::remove(pipe);
  // Opening a pipe for reading blocks until someone writes to it. The tool therefore has to look
  // at the file type first, or this test would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path far = ArchivePointingAt("E", 1700000000);
  // The explicit length counts six bytes: E, the escape byte, [, 2, J and 0xFF. Printed raw, the
  // sequence would clear the terminal.
  const fs::path hostileName = ArchivePointingAt(std::string("E\x1b[2J\xff", 6), 1700000000);
  // Both archives are written to the same path, so this one is kept as a copy and the next line
  // restores the plain entry name for the cases that use far.
  fs::copy_file(hostileName, kTmp / "named.bif", fs::copy_options::overwrite_existing);
  ArchivePointingAt("E", 1700000000);
  struct Case {
    std::string args;
    std::vector<std::string> says;  // every piece must be in the one line
  };
  const Case cases[] = {
      {"ls " + Q(folder), {"gpr ls: ", "adir", "folder"}},
      {"string " + Q(folder) + " S E", {"adir", "folder"}},
      {"ls " + Q(pipe), {"apipe", "not a regular file"}},
      {"ls " + Q(far),
       {"pointing.bif", "section \"S\"", "entry \"E\"", "offset 1700000000", "outside the file"}},
      {"unpack " + Q(far) + " " + Q(kTmp / "far_out"),
       {"entry \"E\"", "offset 1700000000", "outside the file"}},
      {"string " + Q(far) + " S E", {"entry \"E\"", "offset 1700000000", "outside the file"}},
      {"ls " + Q(kTmp / "named.bif"), {"entry \"E\\x1B[2J\\xFF\""}},
      {"script " + Q(far), {"gpr script: ", "pointing.bif", "name the entry"}},
  };
  for (const Case& c : cases) {
    TRun r = Gpr(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    ASSERT_FALSE(r.err.empty()) << c.args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": " << r.err;
    for (const std::string& piece : c.says)
      EXPECT_NE(r.err.find(piece), std::string::npos) << c.args << ": " << r.err;
    // "Success" is the system's text for error number 0, which would appear if a message were
    // built from errno when no system call had failed.
    EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err;
    // The search starts at 1 to skip the command name that opens the line.
    EXPECT_EQ(r.err.find("gpr ", 1), std::string::npos) << "the command is named once: " << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no raw control bytes";
  }
  EXPECT_FALSE(fs::exists(kTmp / "far_out" / "manifest")) << "nothing unpacked from a broken archive";
  fs::remove(pipe);
}

TEST(Gpr, AHugeArchiveIsListedWithoutReadingIt) {
  // A gigabyte, almost all of it a hole after the fixture's bytes.
  const fs::path huge = kTmp / "huge.bif";
  fs::copy_file(FixtureArchive(), huge, fs::copy_options::overwrite_existing);
  // Growing the file adds a range that reads as zeros and, on file systems with sparse files,
  // takes no disk space.
  fs::resize_file(huge, uintmax_t{1} << 30);
  TRun r = Gpr("ls " + Q(huge));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"Hello_409\""), std::string::npos);
  // The last directory entry before the hole must not confuse the reader: the number is still
  // found by its offset and read alone.
  EXPECT_EQ(Gpr("int " + Q(huge) + " Default SizeLevel").out, "-42\n");
  fs::remove(huge);
}
