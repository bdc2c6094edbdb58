// The real program, started the way a player starts it: in a program folder of its own with a
// Resource/ folder beside it, under a virtual X server when one is installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/resource_archive.h"
#include "platform/sys/single_instance.h"
#include "support/child_process.h"
#include "support/virtual_screen.h"

namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::optional<std::string>>;

constexpr const char* kArchiveName = "tezbrolin.bif";

// A small well-formed main archive, made with the archive writer.
std::vector<uint8_t> GoodArchiveBytes() {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Title", {4, 0, 0, 0, 'T', 'e', 's', 't'});  // a long string
  writer.AddEntry("Cfg", "Empty", {0, 0, 0, 0});
  return writer.Build();
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A program folder: a copy of the program and a Resource/ folder, plus private runtime and
// registry places so that runs never meet the developer's own game or each other.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the runtime folder's socket path must fit in 108 bytes.
    root_ = fs::path(TZB_TEST_TMP) / ("e2e" + std::to_string(::getpid()) + "_" + std::to_string(++serial_));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin" / "Resource");
    fs::create_directories(root_ / "run");
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(fs::path(TZB_BIN_DIR) / "tezbrolin", Program());
    // Installed as the game is: its online library beside it.
    fs::copy_file(fs::path(TZB_BIN_DIR) / "libkolvatra.so", root_ / "bin" / "libkolvatra.so");
    // The fonts of an installation: without them the game says so in a box that waits for OK.
    fs::create_directory_symlink(fs::path(TZB_BIN_DIR) / "Resource" / "Fonts",
                                 root_ / "bin" / "Resource" / "Fonts");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Program() const { return root_ / "bin" / "tezbrolin"; }
  fs::path Archive() const { return root_ / "bin" / "Resource" / kArchiveName; }
  std::string RuntimeFolder() const { return (root_ / "run").string(); }

  // The shipped main archive: a program folder that starts to its main menu.
  void WriteGoodArchive() const {
    fs::copy_file(fs::path(TZB_BIN_DIR) / "Resource" / kArchiveName, Archive(),
                  fs::copy_options::overwrite_existing);
  }

  Environment BaseEnvironment(const std::string& backend) const {
    return {{"TEZBROLIN_BACKEND", backend},
            {"TEZBROLIN_TRACE", "1"},
            {"TEZBROLIN_HEADLESS_FRAMES", std::nullopt},
            {"TEZBROLIN_REGISTRY", (root_ / "user.reg").string()},
            {"TEZBROLIN_DATA", (root_ / "data").string()},
            {"XDG_RUNTIME_DIR", RuntimeFolder()}};
  }

  std::unique_ptr<test_support::ChildProcess> Start(const Environment& env, const std::string& log,
                                                    const std::vector<std::string>& arguments = {}) const {
    std::vector<std::string> command{Program().string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto child = std::make_unique<test_support::ChildProcess>(command, env, (root_ / log).string());
    EXPECT_TRUE(child->Started());
    return child;
  }

  // The Terminate message to the copy running on that user data folder.
  void SendTerminate(const fs::path& data) const {
    platform::SingleInstance other(platform::SingleInstance::NameForFolder("tezbrolin", data.string()),
                                   RuntimeFolder());
    EXPECT_TRUE(other.Signal(platform::SingleInstance::Message::Terminate));
  }
  void SendTerminate() const { SendTerminate(root_ / "data"); }

  fs::path root_;
  static inline int serial_ = 0;
};

TEST_F(ProgramFolder, MissingOrDamagedArchiveEndsWithMessageNamingIt) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& archive);
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}},
      {"not an archive", [](const fs::path& a) { std::ofstream(a) << "this is no archive at all"; }},
      {"empty file", [](const fs::path& a) { std::ofstream{a}; }},
      {"header checksum fails",
       [](const fs::path& a) {
         std::vector<uint8_t> bytes = GoodArchiveBytes();
         bytes[8] = 8;      // checksum over the 8 bytes after the header...
         bytes[12] = 0x5A;  // ...which this stored value does not match
         bytes[13] = 0xA5;
         WriteBytes(a, bytes);
       }},
      {"unreadable picture set",
       [](const fs::path& a) {
         TArchiveWriter writer;
         writer.AddEntry("Strings", "Title", {1, 0, 0, 0, 'T'});
         writer.AddEntry("Strings", "PixSetGP", {'n', 'o', 'p', 'e'});
         WriteBytes(a, writer.Build());
       }},
      {"a text 16 million bytes long",
       [](const fs::path& a) {
         TArchiveWriter writer;
         writer.AddEntry("Strings", "Title", {0, 0, 0, 1, 'T'});
         WriteBytes(a, writer.Build());
       }},
      {"truncated directory",
       [](const fs::path& a) {
         std::vector<uint8_t> bytes = GoodArchiveBytes();
         bytes.resize(20);
         WriteBytes(a, bytes);
       }},
  };
  for (const Case& c : cases) {
    fs::remove(Archive());
    c.prepare(Archive());
    auto game = Start(BaseEnvironment("headless"), std::string("log_") + c.what);
    const int status = game->Wait(20000);
    const std::string output = game->Output();
    EXPECT_NE(status, 0) << c.what;
    EXPECT_NE(status, -1) << c.what << ": still running";
    EXPECT_NE(output.find(kArchiveName), std::string::npos) << c.what << ": " << output;
    EXPECT_NE(output.find("FormDestroy"), std::string::npos) << c.what << ": " << output;
    EXPECT_EQ(output.find("engine started"), std::string::npos) << c.what;
  }
}

TEST_F(ProgramFolder, HeadlessGameDrawsAndEndsOnTheTerminateMessage) {
  WriteGoodArchive();
  const fs::path frames = root_ / "frames";
  fs::create_directories(frames);
  Environment env = BaseEnvironment("headless");
  env["TEZBROLIN_HEADLESS_FRAMES"] = frames.string();
  auto game = Start(env, "log");
  ASSERT_TRUE(game->WaitForOutput("engine started", 20000)) << game->Output();
  // The kernel ticks and presents frames: the first one reaches the folder.
  bool drawn = false;
  for (int i = 0; i < 100 && !drawn; ++i) {
    drawn = fs::exists(frames / "frame_000001.bmp");
    if (!drawn) ::usleep(50000);
  }
  EXPECT_TRUE(drawn);
  SendTerminate();
  EXPECT_EQ(game->Wait(10000), 0) << game->Output();
  EXPECT_NE(game->Output().find("FormDestroy"), std::string::npos);
}

TEST_F(ProgramFolder, StopSignalsEndTheGameInOrderWithItsSettingsWritten) {
  WriteGoodArchive();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove_all(root_ / "data");
    auto game = Start(BaseEnvironment("headless"), "log_" + std::to_string(signal));
    ASSERT_TRUE(game->WaitForOutput("settings read from", 20000)) << game->Output();
    const fs::path settings = root_ / "data" / "settings.bif";
    ASSERT_TRUE(fs::exists(settings));
    fs::remove(settings);  // written again only by the orderly shutdown
    game->Signal(signal);
    EXPECT_EQ(game->Wait(10000), 0) << game->Output();
    EXPECT_NE(game->Output().find("FormDestroy"), std::string::npos);
    EXPECT_TRUE(fs::exists(settings)) << "the settings of the run were written";
  }
}

TEST_F(ProgramFolder, MissingFontsAreSaidAtStartNamingTheFolder) {
  WriteGoodArchive();
  fs::remove(root_ / "bin" / "Resource" / "Fonts");
  auto game = Start(BaseEnvironment("headless"), "log");
  ASSERT_TRUE(game->WaitForOutput("engine started", 20000)) << game->Output();
  const std::string output = game->Output();
  EXPECT_NE(output.find("No font file was found in " + (root_ / "bin" / "Resource" / "Fonts").string()),
            std::string::npos)
      << output;
  SendTerminate();
  EXPECT_EQ(game->Wait(10000), 0) << game->Output();
}

TEST_F(ProgramFolder, ASubjectThatIsANamedPipeDoesNotHoldTheGame) {
  // Opening a pipe waits for a writer that never comes; the game refuses anything that is not
  // a regular file instead, names the subject and ends.
  WriteGoodArchive();
  ASSERT_EQ(::mkfifo((root_ / "bin" / "Resource" / "Pipe.ig").c_str(), 0600), 0);
  auto game = Start(BaseEnvironment("headless"), "pipe.log", {"--play", "Pipe"});
  EXPECT_EQ(game->Wait(20000), 2) << game->Output();
  EXPECT_NE(game->Output().find("no subject Pipe"), std::string::npos) << game->Output();
}

TEST_F(ProgramFolder, WindowSingleCopyAndOrderlyCloseUnderX) {
  if (!test_support::ProgramAvailable("Xvfb") || !test_support::ProgramAvailable("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  test_support::VirtualScreen screen((root_ / "xvfb.log").string());
  ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
  const Environment x = {{"DISPLAY", screen.Display()}};
  WriteGoodArchive();
  Environment env = BaseEnvironment("sdl");
  env["DISPLAY"] = screen.Display();
  env["WAYLAND_DISPLAY"] = std::nullopt;
  env["SDL_VIDEODRIVER"] = "x11";

  auto first = Start(env, "first.log");
  ASSERT_TRUE(first->WaitForOutput("engine started", 20000)) << first->Output();
  std::string window;
  for (int i = 0; i < 50 && window.empty(); ++i) {
    const std::string found =
        test_support::RunAndCapture({"xdotool", "search", "--onlyvisible", "--name", "^Tezbrolin"}, x);
    window = found.substr(0, found.find('\n'));
    if (window.empty()) ::usleep(100000);
  }
  ASSERT_FALSE(window.empty()) << "no visible window named Tezbrolin";
  EXPECT_NE(
      test_support::RunAndCapture({"xdotool", "getwindowgeometry", window}, x).find("Geometry: 800x600"),
      std::string::npos);

  // A second copy asks the first to come to the front and ends at once.
  auto second = Start(env, "second.log");
  EXPECT_EQ(second->Wait(10000), 0) << second->Output();
  EXPECT_EQ(second->Output().find("engine started"), std::string::npos);
  EXPECT_TRUE(first->WaitForOutput("restored by another copy", 5000)) << first->Output();
  EXPECT_TRUE(first->Running());

  // F10 hides the game and brings it back.
  test_support::RunAndCapture({"xdotool", "key", "--window", window, "F10"}, x);
  EXPECT_TRUE(first->WaitForOutput("hidden", 5000)) << first->Output();
  test_support::RunAndCapture({"xdotool", "key", "--window", window, "F10"}, x);
  EXPECT_TRUE(first->WaitForOutput("shown again", 5000)) << first->Output();

  // The Terminate message ends the game the orderly way.
  SendTerminate();
  const int status = first->Wait(10000);
  EXPECT_EQ(status, 0) << first->Output();
  EXPECT_NE(first->Output().find("FormDestroy"), std::string::npos);
}

// One copy per user data folder: a copy on a folder of its own runs beside the first, and a
// start on the first one's folder, reached by another spelling of its path, only brings that
// copy to the front.
TEST_F(ProgramFolder, CopiesMeetOnlyOnTheSameDataFolder) {
  WriteGoodArchive();
  Environment env = BaseEnvironment("headless");
  auto first = Start(env, "first.log");
  ASSERT_TRUE(first->WaitForOutput("engine started", 20000)) << first->Output();

  env["TEZBROLIN_DATA"] = (root_ / "other").string();
  auto beside = Start(env, "beside.log");
  ASSERT_TRUE(beside->WaitForOutput("engine started", 20000)) << beside->Output();
  EXPECT_TRUE(first->Running());

  env["TEZBROLIN_DATA"] = (root_ / "other" / ".." / "data" / "").string();
  auto again = Start(env, "again.log");
  EXPECT_EQ(again->Wait(10000), 0) << again->Output();
  EXPECT_EQ(again->Output().find("engine started"), std::string::npos) << again->Output();
  EXPECT_TRUE(first->WaitForOutput("restored by another copy", 5000)) << first->Output();
  EXPECT_EQ(beside->Output().find("restored by another copy"), std::string::npos) << beside->Output();

  SendTerminate(root_ / "other");
  EXPECT_EQ(beside->Wait(10000), 0) << beside->Output();
  EXPECT_TRUE(first->Running());
  SendTerminate();
  EXPECT_EQ(first->Wait(10000), 0) << first->Output();
}

// The first visible window of the screen, waiting for one to appear; empty when none came.
std::string VisibleWindow(const Environment& x, const std::string& namePattern) {
  for (int i = 0; i < 100; ++i) {
    const std::string found =
        test_support::RunAndCapture({"xdotool", "search", "--onlyvisible", "--name", namePattern}, x);
    if (!found.empty()) return found.substr(0, found.find('\n'));
    ::usleep(100000);
  }
  return "";
}

TEST_F(ProgramFolder, WithoutADisplayMessageSixEndsTheProgramAndTheNextStartOnXOpensItsWindow) {
  WriteGoodArchive();
  Environment none = BaseEnvironment("");
  none["TEZBROLIN_BACKEND"] = std::nullopt;
  none["DISPLAY"] = std::nullopt;
  none["WAYLAND_DISPLAY"] = std::nullopt;
  none["SDL_VIDEODRIVER"] = std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  auto lost = Start(none, "no_display.log");
  // The limit only tells a hang from an answer; how fast the answer comes is measured, not asserted.
  const int status = lost->Wait(10000);
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("no display: ended after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_EQ(status, 1) << lost->Output();
  EXPECT_NE(lost->Output().find("system message 6"), std::string::npos) << lost->Output();
  EXPECT_EQ(lost->Output().find("engine started"), std::string::npos) << lost->Output();

  if (!test_support::ProgramAvailable("Xvfb") || !test_support::ProgramAvailable("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  test_support::VirtualScreen screen((root_ / "xvfb.log").string());
  ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
  Environment env = BaseEnvironment("");
  env["TEZBROLIN_BACKEND"] = std::nullopt;
  env["DISPLAY"] = screen.Display();
  env["WAYLAND_DISPLAY"] = std::nullopt;
  env["SDL_VIDEODRIVER"] = std::nullopt;
  auto game = Start(env, "on_x.log");
  ASSERT_TRUE(game->WaitForOutput("engine started", 20000)) << game->Output();
  EXPECT_FALSE(VisibleWindow({{"DISPLAY", screen.Display()}}, "^Tezbrolin").empty());
  SendTerminate();
  EXPECT_EQ(game->Wait(10000), 0) << game->Output();
}

TEST_F(ProgramFolder, FatalMessageAppearsInAWindowUnderXAndEndsTheProgramWhenDismissed) {
  if (!test_support::ProgramAvailable("Xvfb") || !test_support::ProgramAvailable("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  test_support::VirtualScreen screen((root_ / "xvfb.log").string());
  ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
  const Environment x = {{"DISPLAY", screen.Display()}};
  std::ofstream(Archive()) << "this is no archive at all";
  Environment env = BaseEnvironment("sdl");
  env["DISPLAY"] = screen.Display();
  env["WAYLAND_DISPLAY"] = std::nullopt;
  env["SDL_VIDEODRIVER"] = "x11";
  auto game = Start(env, "damaged.log");
  ASSERT_TRUE(game->WaitForOutput("system message 0", 20000)) << game->Output();
  // The game's own window stays hidden before the engine runs: the one visible window is the message.
  const std::string box = VisibleWindow(x, ".");
  ASSERT_FALSE(box.empty()) << game->Output();
  EXPECT_TRUE(game->Running()) << "the message waits for the player";
  EXPECT_EQ(game->Output().find(kArchiveName), std::string::npos)
      << "shown in the window, not on standard error";
  test_support::RunAndCapture({"xdotool", "key", "--window", box, "Return"}, x);
  EXPECT_EQ(game->Wait(10000), 1) << game->Output();
  EXPECT_NE(game->Output().find("FormDestroy"), std::string::npos);
}

}  // namespace
