// The real program's sound: the Testfield demo heard through SDL's disk audio driver, and the
// same demo on a machine whose audio cannot be opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sys/single_instance.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

// Runs a private copy of the program with its resources, so that its data, log and captured sound
// stay under root_.
class PlayWithSound : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::path(TZB_TEST_TMP) / ("audio" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin" / "Resource");
    fs::create_directories(root_ / "run");
    // An XDG runtime directory is expected to be accessible to its owner only.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(fs::path(TZB_BIN_DIR) / "tezbrolin", root_ / "bin" / "tezbrolin");
    const fs::path resource = fs::path(TZB_BIN_DIR) / "Resource";
    for (const char* file : {"tezbrolin.bif", "Testfield.ig"}) {
      // A fatal failure in SetUp skips the test body, but TearDown still runs and removes the
      // folder.
      ASSERT_TRUE(fs::exists(resource / file)) << file << " (the build packs it)";
      fs::copy_file(resource / file, root_ / "bin" / "Resource" / file);
    }
    fs::copy(resource / "MIDI", root_ / "bin" / "Resource" / "MIDI", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Plays Testfield for about `ms` milliseconds with the given audio driver; returns its output.
  std::string PlayTestfield(const std::string& driver, int ms) {
    // SDL_AUDIODRIVER selects the driver, and SDL's disk driver writes its samples to the file
    // named by SDL_DISKAUDIOFILE, which is the one Capture() returns.
    test_support::ChildProcess game({(root_ / "bin" / "tezbrolin").string(), "--play", "Testfield"},
                                    {{"TEZBROLIN_BACKEND", "headless"},
                                     {"TEZBROLIN_TRACE", "1"},
                                     {"TEZBROLIN_HEADLESS_FRAMES", std::nullopt},
                                     {"TEZBROLIN_AUDIO", std::nullopt},
                                     {"SDL_AUDIODRIVER", driver},
                                     {"SDL_DISKAUDIOFILE", Capture().string()},
                                     {"SDL_SOUNDFONTS", std::nullopt},
                                     {"TEZBROLIN_REGISTRY", (root_ / "user.reg").string()},
                                     {"TEZBROLIN_DATA", (root_ / "data").string()},
                                     {"XDG_RUNTIME_DIR", (root_ / "run").string()}},
                                    (root_ / "log").string());
    EXPECT_TRUE(game.Started());
    // Waiting for this line first keeps the loading time out of `ms`. The checks here are EXPECT
    // because ASSERT needs a function that returns void.
    EXPECT_TRUE(game.WaitForOutput("game of Testfield", 20000)) << game.Output();
    ::usleep(static_cast<useconds_t>(ms) * 1000);
    // The name and folder must come from the same data and run paths that the game was given, or
    // the signal would not reach it.
    platform::SingleInstance other(
        platform::SingleInstance::NameForFolder("tezbrolin", (root_ / "data").string()),
        (root_ / "run").string());
    EXPECT_TRUE(other.Signal(platform::SingleInstance::Message::Terminate));
    EXPECT_EQ(game.Wait(10000), 0) << game.Output();
    return game.Output();
  }

  fs::path Capture() const { return root_ / "out.raw"; }

  fs::path root_;
};

TEST_F(PlayWithSound, PlayedLevelSoundsWithoutClipping) {
  // The game has ended when this returns, so the capture is no longer growing.
  PlayTestfield("disk", 5000);
  std::ifstream in(Capture(), std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  size_t sounding = 0;
  int peak = 0;
  // Samples are 16 bits wide; a stray last byte is ignored. Copying the two bytes avoids a
  // misaligned read.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t v;
    std::copy_n(bytes.data() + i, 2, reinterpret_cast<char*>(&v));
    // A sample counts as heard above 64, and more than a quarter must be: 4000 bytes are 2000
    // samples, of which over 500 must sound. An empty capture fails, since 0 is not greater than
    // 0.
    sounding += std::abs(int{v}) > 64 ? 1 : 0;
    peak = std::max(peak, std::abs(int{v}));
  }
  // The level's music and the balls' bounces: a good part of the run is heard, never at full scale.
  EXPECT_GT(sounding, bytes.size() / 2 / 4) << "of " << bytes.size() / 2 << " samples";
  // The samples are widened to int before abs, so -32768 yields 32768 and fails here as well.
  EXPECT_LT(peak, 32767);
}

TEST_F(PlayWithSound, WithoutAnAudioDeviceTheGamePlaysOnAndSaysWhyOnce) {
  const std::string output = PlayTestfield("no-such-driver", 1000);
  const size_t said = output.find("sound and music off");
  // This must stop the test: with npos, `said + 1` would wrap to 0 and the next search would start
  // from the beginning.
  ASSERT_NE(said, std::string::npos) << output;
  EXPECT_EQ(output.find("sound and music off", said + 1), std::string::npos) << output;
  // The run must also get as far as this trace line, besides the exit status of 0 that
  // PlayTestfield checks.
  EXPECT_NE(output.find("FormDestroy"), std::string::npos);
}

}  // namespace
