// The real program started with --play on the headless backend: a game of Testfield begins at
// once, is drawn with its generated pictures, and its ball leaves the bat by itself and flies.
// Its own options are checked before anything starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "data/bitmap_codec.h"
#include "platform/sys/single_instance.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The newest frame file, or an empty path before the first.
fs::path NewestFrame(const fs::path& folder) {
  fs::path newest;
  for (const auto& entry : fs::directory_iterator(folder))
    if (newest.empty() || entry.path().filename() > newest.filename()) newest = entry.path();
  return newest;
}

// Keeps the frames up to `kept` and the newest two (the newest may still be being written); a
// run writes hundreds of full-screen frames.
void DropMiddleFrames(const fs::path& folder, const fs::path& kept) {
  std::set<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(folder)) frames.insert(entry.path());
  if (frames.size() <= 3) return;
  auto end = std::prev(frames.end(), 2);
  for (auto it = frames.upper_bound(kept); it != frames.end() && it != end && *it < *end; ++it)
    fs::remove(*it);
}

TEST(Play, ATestfieldGameIsDrawnAndItsBallFlies) {
  const fs::path root = fs::path(TZB_TEST_TMP) / ("play" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path program = root / "bin" / "tezbrolin";
  const fs::path frames = root / "frames";
  fs::create_directories(root / "bin" / "Resource");
  fs::create_directories(frames);
  fs::create_directories(root / "run");
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  fs::copy_file(fs::path(TZB_BIN_DIR) / "tezbrolin", program);
  for (const char* archive : {"tezbrolin.bif", "Testfield.ig"}) {
    const fs::path built = fs::path(TZB_BIN_DIR) / "Resource" / archive;
    ASSERT_TRUE(fs::exists(built)) << built << " (the build packs it)";
    fs::copy_file(built, root / "bin" / "Resource" / archive);
  }

  test_support::ChildProcess game({program.string(), "--play", "Testfield", "--difficulty", "2"},
                                  {{"TEZBROLIN_BACKEND", "headless"},
                                   {"TEZBROLIN_TRACE", "1"},
                                   {"TEZBROLIN_HEADLESS_FRAMES", frames.string()},
                                   // Enter after ten frames confirms the welcome message; play goes on.
                                   {"TEZBROLIN_HEADLESS_KEYS", "10:13"},
                                   {"TEZBROLIN_REGISTRY", (root / "user.reg").string()},
                                   {"TEZBROLIN_DATA", (root / "data").string()},
                                   {"XDG_RUNTIME_DIR", (root / "run").string()}},
                                  (root / "log").string());
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("game of Testfield.ig started", 20000)) << game.Output();

  // A few hundred frames: the ball waits on the bat about eight seconds, then flies.
  const fs::path enough = frames / "frame_000300.bmp";
  const fs::path confirmed = frames / "frame_000020.bmp";
  for (int i = 0; i < 600 && NewestFrame(frames) < enough; ++i) {
    DropMiddleFrames(frames, confirmed);
    ::usleep(50000);
  }
  platform::SingleInstance other(
      platform::SingleInstance::NameForFolder("tezbrolin", (root / "data").string()),
      (root / "run").string());
  EXPECT_TRUE(other.Signal(platform::SingleInstance::Message::Terminate));
  EXPECT_EQ(game.Wait(10000), 0) << game.Output();

  const fs::path newest = NewestFrame(frames);
  ASSERT_GE(newest, enough) << "frames presented: " << newest;
  const TBitmapImage welcome = DecodeBitmap(ReadFileBytes(frames / "frame_000001.bmp"));
  const TBitmapImage first = DecodeBitmap(ReadFileBytes(confirmed));
  ASSERT_EQ(welcome.Pixels.size(), first.Pixels.size());
  size_t closed = 0;
  for (size_t i = 0; i < first.Pixels.size(); ++i) closed += welcome.Pixels[i] != first.Pixels[i];
  EXPECT_GT(closed, 10000u) << "the welcome message over the field was closed";
  const TBitmapImage last = DecodeBitmap(ReadFileBytes(newest));
  ASSERT_EQ(first.Pixels.size(), last.Pixels.size());

  // Drawn, not blank: the field, its bricks and sprites give many colours.
  const std::set<uint16_t> colours(last.Pixels.begin(), last.Pixels.end());
  EXPECT_GT(colours.size(), 50u);
  // The play went on: balls left their places, bricks were struck or the bat moved.
  size_t changed = 0;
  for (size_t i = 0; i < first.Pixels.size(); ++i) changed += first.Pixels[i] != last.Pixels[i];
  EXPECT_GT(changed, 100u);
  fs::remove_all(root);
}

TEST(Play, BadOptionsAreOneLineAndExitStatusTwo) {
  const fs::path program = fs::path(TZB_BIN_DIR) / "tezbrolin";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  for (const Case& c :
       {Case{{"--bogus"}, "unknown option --bogus"},
        Case{{"--play", "Testfield", "--difficulty", "4"}, "--difficulty must be 1, 2 or 3"},
        Case{{"--play"}, "--play needs a value"}, Case{{"--player", "Ann"}, "go with --play SUBJECT"}}) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const fs::path log = fs::path(TZB_TEST_TMP) / ("play-options" + std::to_string(::getpid()));
    test_support::ChildProcess run(argv, {{"TEZBROLIN_BACKEND", "headless"}}, log.string());
    EXPECT_EQ(run.Wait(10000), 2) << c.says;
    const std::string output = run.Output();
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    fs::remove(log);
  }
  const std::string help =
      test_support::RunAndCapture({program.string(), "--help"}, {{"TEZBROLIN_BACKEND", "headless"}});
  for (const char* option : {"--play", "--difficulty", "--player"})
    EXPECT_NE(help.find(option), std::string::npos) << help;
}

}  // namespace
