// The menu screens of the real program on a virtual X server, driven like a player drives them:
// the pointer is moved and clicked and keys are typed with xdotool, and each screen is checked
// on a screenshot (drawn, not blank, and showing what the step should have changed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>

#include "data/bitmap_codec.h"
#include "platform/sys/single_instance.h"
#include "support/child_process.h"
#include "support/virtual_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<uint8_t> ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game under test and what the test does to it.
class Player {
 public:
  Player(const test_support::VirtualScreen& screen, const fs::path& root, const std::string& language)
      : display_(screen.Display()), shots_(root / "shots") {
    fs::create_directories(shots_);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    game_ = std::make_unique<test_support::ChildProcess>(
        std::vector<std::string>{(fs::path(TZB_BIN_DIR) / "tezbrolin").string(), "Lang", language},
        std::map<std::string, std::optional<std::string>>{
            {"DISPLAY", display_},
            {"TEZBROLIN_BACKEND", "sdl"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"TEZBROLIN_TRACE", "1"},
            {"TEZBROLIN_DEMO", std::nullopt},
            {"TEZBROLIN_REGISTRY", (root / "user.reg").string()},
            {"TEZBROLIN_DATA", (root / "data").string()},
            {"XDG_RUNTIME_DIR", (root / "run").string()}},
        (root / ("log" + language)).string());
  }

  test_support::ChildProcess& Game() { return *game_; }

  std::string Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunAndCapture(argv, {{"DISPLAY", display_}});
  }

  // The game window's id, once it is shown.
  bool FindWindow() {
    for (int i = 0; i < 100 && window_.empty(); ++i) {
      std::string id = Xdotool({"search", "--onlyvisible", "--name", "^Tezbrolin"});
      if (const size_t end = id.find('\n'); end != std::string::npos) id.resize(end);
      window_ = id;
      if (window_.empty()) std::this_thread::sleep_for(100ms);
    }
    if (window_.empty()) return false;
    // Without a window manager the window is given the keyboard directly.
    Xdotool({"windowfocus", "--sync", window_});
    std::this_thread::sleep_for(500ms);
    return true;
  }

  // A press long enough for the screens, which look at the button once per drawn frame.
  void Click(int x, int y) {
    Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(150ms);
    Xdotool({"mousedown", "1"});
    std::this_thread::sleep_for(120ms);
    Xdotool({"mouseup", "1"});
    std::this_thread::sleep_for(400ms);
  }

  void Key(const std::string& key) {
    Xdotool({"key", "--clearmodifiers", key});
    std::this_thread::sleep_for(400ms);
  }

  // The game window's client area as the screen shows it now, saved under `name` as well.
  TBitmapImage Shot(const std::string& name) {
    std::this_thread::sleep_for(300ms);
    const fs::path file = shots_ / (name + ".bmp");
    test_support::RunAndCapture({"import", "-display", display_, "-window", "root", "-crop", "800x600+112+84",
                                 "+repage", "BMP3:" + file.string()},
                                {});
    return DecodeBitmap(ReadFileBytes(file));
  }

 private:
  std::string display_;
  fs::path shots_;
  std::string window_;
  std::unique_ptr<test_support::ChildProcess> game_;
};

// Distinct colours inside a rectangle: text and pictures give many, a blank area one or two.
size_t Colours(const TBitmapImage& shot, int x, int y, int w, int h) {
  std::set<uint16_t> colours;
  for (int yy = y; yy < y + h && yy < shot.Height; ++yy)
    for (int xx = x; xx < x + w && xx < shot.Width; ++xx) colours.insert(shot.Pixel(xx, yy));
  return colours.size();
}

// Pixels of a rectangle that differ between two shots.
size_t Changed(const TBitmapImage& a, const TBitmapImage& b, int x, int y, int w, int h) {
  size_t changed = 0;
  for (int yy = y; yy < y + h && yy < a.Height && yy < b.Height; ++yy)
    for (int xx = x; xx < x + w && xx < a.Width && xx < b.Width; ++xx)
      changed += a.Pixel(xx, yy) != b.Pixel(xx, yy);
  return changed;
}

// Bright pixels (text on the dark screens) in a rectangle.
size_t Bright(const TBitmapImage& shot, int x, int y, int w, int h) {
  size_t bright = 0;
  for (int yy = y; yy < y + h && yy < shot.Height; ++yy)
    for (int xx = x; xx < x + w && xx < shot.Width; ++xx) {
      const uint16_t p = shot.Pixel(xx, yy);
      bright += ((p >> 11) & 31) + ((p >> 5) & 63) / 2 + (p & 31) > 60;
    }
  return bright;
}

bool ToolsAvailable() {
  return test_support::ProgramAvailable("Xvfb") && test_support::ProgramAvailable("xdotool") &&
         test_support::ProgramAvailable("import");
}

fs::path TestRoot(const std::string& name) {
  const fs::path root = fs::path(TZB_TEST_TMP) / (name + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  return root;
}

// A fresh folder, a virtual X server and the game in English on it, its window found.
class Screens : public ::testing::Test {
 protected:
  void StartGame(const std::string& name) {
    if (!ToolsAvailable()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
    root_ = TestRoot(name);
    screen_ = std::make_unique<test_support::VirtualScreen>((root_ / "xvfb.log").string());
    ASSERT_FALSE(screen_->Display().empty()) << "Xvfb did not start";
    player_ = std::make_unique<Player>(*screen_, root_, "409");
    ASSERT_TRUE(player_->Game().Started());
    ASSERT_TRUE(player_->FindWindow()) << player_->Game().Output();
  }

  fs::path root_;
  std::unique_ptr<test_support::VirtualScreen> screen_;
  std::unique_ptr<Player> player_;  // ends before its X server
};

TEST_F(Screens, MenusOptionsHelpCreditsAndTheExitWindow) {
  StartGame("screens");
  if (IsSkipped() || HasFatalFailure()) return;
  Player& player = *player_;

  // The main menu: the title, six large buttons with their labels, About and Exit.
  const TBitmapImage menu = player.Shot("main");
  ASSERT_EQ(menu.Width, 800);
  EXPECT_GT(Colours(menu, 0, 0, 800, 600), 300u);
  EXPECT_GT(Bright(menu, 150, 72, 500, 70), 2000u) << "the title";
  for (int i = 0; i < 6; ++i)
    EXPECT_GT(Bright(menu, 300, 180 + i * 54, 200, 30), 150u) << "label of button " << i;

  // Options: a key, the sound and music switches and a volume bar; Escape returns.
  player.Click(400, 303);
  const TBitmapImage options = player.Shot("options");
  EXPECT_GT(Changed(menu, options, 0, 0, 800, 600), 100000u);
  EXPECT_GT(Bright(options, 110, 132, 180, 240), 300u) << "the key names";
  player.Click(200, 152);
  player.Key("F5");
  player.Click(425, 149);
  player.Click(425, 237);
  player.Click(464, 188);
  const TBitmapImage changed = player.Shot("options_changed");
  EXPECT_GT(Changed(options, changed, 106, 132, 190, 40), 30u) << "the new key";
  EXPECT_GT(Changed(options, changed, 410, 134, 30, 30), 50u) << "sound switched";
  EXPECT_GT(Changed(options, changed, 410, 222, 30, 30), 50u) << "music switched";
  EXPECT_GT(Changed(options, changed, 452, 176, 288, 24), 20u) << "the volume knob moved";
  player.Key("Escape");
  const TBitmapImage afterOptions = player.Shot("main_after_options");
  // The ball trail moves and the button under the pointer lights; another screen changes far more.
  EXPECT_LT(Changed(menu, afterOptions, 0, 150, 800, 450), 40000u) << "back on the main menu";

  // Help and credits, each left with Escape.
  player.Click(400, 357);
  const TBitmapImage help = player.Shot("help");
  EXPECT_GT(Bright(help, 362, 134, 400, 300), 500u) << "the key table";
  player.Key("Escape");
  player.Click(400, 411);
  const TBitmapImage credits = player.Shot("credits");
  EXPECT_GT(Bright(credits, 118, 130, 560, 320), 1000u) << "the credits";
  player.Key("Escape");
  const TBitmapImage home = player.Shot("main_home");
  EXPECT_LT(Changed(menu, home, 0, 150, 800, 450), 40000u) << "back on the main menu";

  // Escape on the main menu opens the shaped exit window, a second window; OK ends the program.
  player.Key("Escape");
  std::string box;
  for (int i = 0; i < 50 && box.empty(); ++i) {
    box = player.Xdotool({"search", "--onlyvisible", "--name", "^Exit$"});
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(box.empty()) << "the exit window";
  box.resize(box.find('\n'));
  const TBitmapImage question = player.Shot("exit_question");
  EXPECT_GT(Changed(home, question, 180, 150, 440, 300), 20000u) << "the window over the menu";
  // Its corners are cut away: the menu shows through at the top left of its rectangle.
  EXPECT_LT(Changed(home, question, 292 - 112 + 2, 234 - 84 + 2, 10, 10), 10u) << "a shaped window";
  player.Xdotool({"mousemove", "--window", box, "351", "262"});
  std::this_thread::sleep_for(150ms);
  player.Xdotool({"click", "1"});
  EXPECT_EQ(player.Game().Wait(10000), 0) << player.Game().Output();
}

TEST_F(Screens, NewGameChoosesSubjectDifficultyAndNameAndStarts) {
  StartGame("newgame");
  if (IsSkipped() || HasFatalFailure()) return;
  Player& player = *player_;
  const TBitmapImage menu = player.Shot("main");

  player.Click(400, 195);
  const TBitmapImage newGame = player.Shot("newgame");
  EXPECT_GT(Changed(menu, newGame, 0, 0, 800, 600), 100000u);
  EXPECT_GT(Bright(newGame, 96, 142, 230, 32), 80u) << "the first subject";
  EXPECT_GT(Colours(newGame, 480, 141, 260, 190), 40u) << "the preview";
  player.Click(200, 158);
  player.Click(385, 519);
  const TBitmapImage hard = player.Shot("newgame_hard");
  EXPECT_GT(Changed(newGame, hard, 370, 504, 30, 30), 50u) << "the third difficulty box is checked";
  EXPECT_GT(Changed(newGame, hard, 60, 504, 30, 30), 50u) << "the first is unchecked";
  player.Click(610, 427);
  for (const char* key :
       {"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "A", "N", "N", "A"})
    player.Key(key);
  player.Key("Return");
  const TBitmapImage named = player.Shot("newgame_named");
  EXPECT_GT(Changed(hard, named, 476, 410, 268, 34), 30u) << "the typed name";
  player.Click(624, 559);
  const TBitmapImage game = player.Shot("game");
  EXPECT_GT(Changed(named, game, 0, 0, 800, 600), 100000u) << "the game screen";
  EXPECT_GT(Colours(game, 0, 0, 800, 600), 100u);

  platform::SingleInstance other(
      platform::SingleInstance::NameForFolder("tezbrolin", (root_ / "data").string()),
      (root_ / "run").string());
  EXPECT_TRUE(other.Signal(platform::SingleInstance::Message::Terminate));
  EXPECT_EQ(player.Game().Wait(10000), 0) << player.Game().Output();
}

}  // namespace
