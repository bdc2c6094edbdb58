/*
 * Takes OnlineServices from Create through the top-list calls to Done. The library is found
 * through a path in the registry, so the fixture's tests call RegisterLibrary before Create. SetUp
 * points the registry at a file in a folder made for the test, and Settings bases the top list on
 * the same folder. The cases cover a library that is absent, one that works and one that fails to
 * start.
 */
#include "app/online_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sys/registry.h"

namespace {

namespace fs = std::filesystem;

// The game's link to the library, with a registry store and a program folder of the test's own.
class OnlineServicesTest : public ::testing::Test {
 protected:
  // The process id and test name keep parallel runs in separate folders, and leftovers of an
  // earlier run are removed first.
  void SetUp() override {
    dir_ = fs::path(TZB_TEST_TMP) / ("online-services-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("TEZBROLIN_REGISTRY", (dir_ / "user.reg").c_str(), 1);
    // The machine's own proxy and display settings must not influence the result; they stay unset
    // for the rest of the process.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(v);
  }
  void TearDown() override {
    ::unsetenv("TEZBROLIN_REGISTRY");
    fs::remove_all(dir_);
  }
  void RegisterLibrary(const std::string& path) {
    platform::Registry reg;
    // A failed ASSERT_TRUE leaves only this helper; the calling test carries on.
    ASSERT_TRUE(reg.OpenKey(
        "\\Software\\Classes\\CLSID\\{7FB3E3A1-829C-11D3-8032-00A0C941A56C}\\InprocServer32", true));
    reg.WriteString("", path);
  }
  OnlineStartSettings Settings() const {
    OnlineStartSettings s;
    s.language = "407";
    s.programFolder = dir_.string();
    s.companyName = "Dovetrel";
    s.version = "1.00";
    s.topList = GameLocalTopListValues(dir_.string());
    return s;
  }

  fs::path dir_;
};

TEST_F(OnlineServicesTest, WithoutTheLibraryTheGameRunsWithoutServices) {
  RegisterLibrary((dir_ / "gone" / "libkolvatra.so").string());
  OnlineServices online;
  int reports = 0;
  EXPECT_FALSE(online.Create(Settings(), [&](const std::string& reason) {
    ++reports;
    EXPECT_FALSE(reason.empty());
  }));
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(online.Ready());
  // With no library the queries answer false or nothing, and the remaining calls, even a second
  // Done, must simply return.
  EXPECT_FALSE(online.GetBestLocalPlayer());
  EXPECT_FALSE(online.IsLocalTopListScore(5000));
  online.AddLocalPlayer({"Ann", "Easy", "5000", "captain", "", "Meadow"});
  online.ShowLocalTopList();
  online.Done();
  online.Done();
}

TEST_F(OnlineServicesTest, TheRegisteredLibraryKeepsTheGamesTopList) {
  RegisterLibrary(TZB_BIN_DIR "/libkolvatra.so");
  OnlineServices online;
  ASSERT_TRUE(online.Create(Settings(), [](const std::string& reason) { ADD_FAILURE() << reason; }));
  ASSERT_TRUE(online.Ready());
  EXPECT_FALSE(online.GetBestLocalPlayer()) << "an empty list has no best player";
  EXPECT_FALSE(online.IsLocalTopListScore(0));
  EXPECT_TRUE(online.IsLocalTopListScore(200));

  online.AddLocalPlayer({"Ann", "Easy", "300", "captain", "Gold,Silver", "Meadow"});
  online.AddLocalPlayer({"Bob", "Hard", "900", "major", "", "Meadow"});
  // 900 beats 300, so Bob is best. No date was passed in, yet the returned entry must have one.
  const auto best = online.GetBestLocalPlayer();
  ASSERT_TRUE(best);
  EXPECT_EQ(best->name, "Bob");
  EXPECT_EQ(best->score, "900");
  EXPECT_EQ(best->difficulty, "Hard");
  EXPECT_FALSE(best->date.empty());

  // The setup the game made: its key under the maker's name, its language, its page.
  const LocalTopListValues values = GameLocalTopListValues(dir_.string());
  EXPECT_TRUE(fs::exists(fs::path(values.HTMLDir) / values.FileName));
  EXPECT_TRUE(fs::is_directory(dir_ / "UpDate"));
  platform::Registry reg;
  // False asks for an existing key, so success shows that the setup or the added players created
  // it.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Dovetrel\\tezbrolin\\Local Top List", false));
  EXPECT_EQ(reg.ReadString("HTMLDir"), values.HTMLDir);
  EXPECT_EQ(reg.ReadInteger("Count"), 2);
  online.Done();
  EXPECT_FALSE(online.Ready());
}

TEST_F(OnlineServicesTest, ALibraryThatCannotStartSwitchesTheServicesOff) {
  RegisterLibrary(TZB_BIN_DIR "/libkolvatra.so");
  {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", true));
    reg.WriteInteger("ProxyEnable", 1);
    // What follows the colon is no port number, so the library that starts in the test above fails
    // here, with one report.
    reg.WriteString("ProxyServer", "proxy:no-port");
  }
  OnlineServices online;
  int reports = 0;
  EXPECT_FALSE(online.Create(Settings(), [&](const std::string&) { ++reports; }));
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(online.Ready());
}

TEST(GameLocalTopListValues, ArePlausible) {
  const LocalTopListValues v = GameLocalTopListValues("/opt/game");
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(v.HTMLDir.rfind("/opt/game/", 0), 0u);
  EXPECT_GT(std::stoi(v.MaxCount), 0);
  EXPECT_GT(std::stoi(v.ImgHeight), 0);
  EXPECT_FALSE(v.FileName.empty());
}

}  // namespace
