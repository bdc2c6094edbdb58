// The real game in a program folder of its own, under a virtual X server: with the online library
// (registered in the store, or beside the program) and without it.
#include <fstream>

#include "data/resource_archive.h"
#include "kolvatra_client.h"
#include "platform/sys/registry.h"
#include "platform/sys/single_instance.h"
#include "support/child_process.h"
#include "support/virtual_screen.h"

namespace kolvatra_test {
namespace {

// Decides how the game can find the online library: through the registry store, as a file in its
// own folder, or not at all.
enum class Library { Registered, BesideTheProgram, Missing };

// Builds a small installation under root_ for each case, with program, fonts, a minimal resource
// archive and a runtime folder, so that the cases differ only in where the library is.
class GameOnlineTest : public KolvatraTest, public ::testing::WithParamInterface<Library> {
 protected:
  // Short names: the runtime folder's socket path must stay within 108 bytes.
  void SetUp() override {
    // Must come first: it points TEZBROLIN_REGISTRY at a fresh store, which the game inherits, and
    // it clears DISPLAY, which the test therefore passes on explicitly.
    KolvatraTest::SetUp();
    // The process id and the case number keep folders apart: process 4321 with Missing, value 2,
    // uses "go43212".
    root_ = fs::path(TZB_TEST_TMP) / ("go" + std::to_string(::getpid()) + std::to_string(int(GetParam())));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin" / "Resource");
    fs::create_directories(root_ / "run");
    // A runtime folder has to be accessible to its owner alone, so the permissions are replaced
    // and not added to.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    // The program is copied because the build folder also holds libkolvatra.so; started there, it
    // would have the library beside it even in the Missing case.
    fs::copy_file(TZB_BIN_DIR "/tezbrolin", root_ / "bin" / "tezbrolin");
    // The fonts of an installation: without them the game says so in a box that waits for OK.
    fs::create_directory_symlink(fs::path(TZB_BIN_DIR) / "Resource" / "Fonts",
                                 root_ / "bin" / "Resource" / "Fonts");
    TArchiveWriter writer;
    // The first four bytes are the length, lowest byte first, here 4 for the four letters that
    // follow.
    writer.AddEntry("Strings", "Title", {4, 0, 0, 0, 'T', 'e', 's', 't'});  // a long string
    writer.AddEntry("Cfg", "Empty", {0, 0, 0, 0});
    const std::vector<uint8_t> bytes = writer.Build();
    std::ofstream(root_ / "bin" / "Resource" / "tezbrolin.bif", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override {
    fs::remove_all(root_);
    KolvatraTest::TearDown();
  }
  // One X server for all cases: starting one per case raced with the previous one going away.
  static void SetUpTestSuite() {
    // Without Xvfb the pointer stays null and each case is skipped. If Xvfb is installed but gives
    // no display, the test fails instead.
    if (test_support::ProgramAvailable("Xvfb"))
      screen_ = new test_support::VirtualScreen(
          (fs::path(TZB_TEST_TMP) / ("xvfb-" + std::to_string(::getpid()) + ".log")).string());
  }
  static void TearDownTestSuite() {
    delete screen_;
    screen_ = nullptr;
  }

  fs::path root_;
  static inline test_support::VirtualScreen* screen_ = nullptr;
};

TEST_P(GameOnlineTest, StartsWithOrWithoutTheLibrary) {
  if (!screen_) GTEST_SKIP() << "Xvfb is not installed";
  if (GetParam() == Library::Registered) {
    // The registration is written to this test's own store, so it needs no undoing: TearDown
    // deletes the store with its folder.
    ASSERT_EQ(Export<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
  } else if (GetParam() == Library::BesideTheProgram) {
    fs::copy_file(TZB_BIN_DIR "/libkolvatra.so", root_ / "bin" / "libkolvatra.so");
  }
  ASSERT_FALSE(screen_->Display().empty()) << "Xvfb did not start";
  // The data and runtime folders given here are used again below to address the running game.
  test_support::ChildProcess game({(root_ / "bin" / "tezbrolin").string()},
                                  {{"TEZBROLIN_BACKEND", "sdl"},
                                   {"TEZBROLIN_TRACE", "1"},
                                   {"DISPLAY", screen_->Display()},
                                   {"SDL_VIDEODRIVER", "x11"},
                                   {"TEZBROLIN_DATA", (root_ / "data").string()},
                                   {"XDG_RUNTIME_DIR", (root_ / "run").string()}},
                                  (root_ / "game.log").string());
  ASSERT_TRUE(game.Started());
  // The checks that follow read what the game sets up while starting, so they must wait for this
  // line.
  ASSERT_TRUE(game.WaitForOutput("engine started", 30000)) << game.Output();

  const bool withLibrary = GetParam() != Library::Missing;
  // The left side is true when the message is absent, so one comparison covers both directions: no
  // message with a library, and a message without one.
  EXPECT_EQ(game.Output().find("online services off") == std::string::npos, withLibrary) << game.Output();
  platform::Registry store;
  // Opened without creating it, so that success means the game made the key; for Missing the call
  // has to fail.
  EXPECT_EQ(store.OpenKey("\\SOFTWARE\\Dovetrel\\tezbrolin\\Local Top List", false), withLibrary)
      << "the game set up its local top list through the library";
  if (withLibrary) {
    EXPECT_EQ(fs::path(store.ReadString("HTMLDir")).parent_path(), root_ / "bin");
    EXPECT_TRUE(fs::is_directory(store.ReadString("HTMLDir")));
  }

  // Name and folder must match what the game derives from TEZBROLIN_DATA and XDG_RUNTIME_DIR, or
  // the message would reach nobody.
  platform::SingleInstance other(
      platform::SingleInstance::NameForFolder("tezbrolin", (root_ / "data").string()),
      (root_ / "run").string());
  EXPECT_TRUE(other.Signal(platform::SingleInstance::Message::Terminate));
  // Status 0 means the game ended itself on request; being killed by SIGTERM would show as 143.
  EXPECT_EQ(game.Wait(15000), 0) << game.Output();
}

// The last argument names the cases in the test output, where they would otherwise appear as 0, 1
// and 2.
INSTANTIATE_TEST_SUITE_P(Library, GameOnlineTest,
                         ::testing::Values(Library::Registered, Library::BesideTheProgram, Library::Missing),
                         [](const ::testing::TestParamInfo<Library>& info) {
                           return std::string(info.param == Library::Registered         ? "Registered"
                                              : info.param == Library::BesideTheProgram ? "BesideTheProgram"
                                                                                        : "Missing");
                         });

}  // namespace
}  // namespace kolvatra_test
