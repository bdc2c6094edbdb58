// The menu screens of the real program on a virtual X server, driven like a player drives them:
// the pointer is moved and clicked and keys are typed with xdotool, and each screen is checked
// on a screenshot (drawn, not blank, and showing what the step should have changed).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/sys/single_instance.h"
#include "support/x_player.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bright;
using test_support::Changed;
using test_support::Colours;
using Player = test_support::XPlayer;

// A fresh folder, a virtual X server and the game in English on it, its window found.
class Screens : public ::testing::Test {
 protected:
  void StartGame(const std::string& name) {
    if (!test_support::XPlayerToolsAvailable()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
    root_ = test_support::XTestRoot(name);
    screen_ = std::make_unique<test_support::VirtualScreen>((root_ / "xvfb.log").string());
    ASSERT_FALSE(screen_->Display().empty()) << "Xvfb did not start";
    player_ = std::make_unique<Player>(*screen_, root_, std::vector<std::string>{"Lang", "409"}, "log409");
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
  const std::string box = player.WaitForWindow("^Exit$", 5000);
  ASSERT_FALSE(box.empty()) << "the exit window";
  const TBitmapImage question = player.Shot("exit_question");
  EXPECT_GT(Changed(home, question, 180, 150, 440, 300), 20000u) << "the window over the menu";
  // Its corners are cut away: the menu shows through at the top left of its rectangle.
  EXPECT_LT(Changed(home, question, 292 - 112 + 2, 234 - 84 + 2, 10, 10), 10u) << "a shaped window";
  player.ClickInWindow(box, 351, 262);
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
