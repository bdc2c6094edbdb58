// A player's whole journey through the real program in a window of a virtual X server: a new
// game chosen on the menus, help and a save during play, the end-game and exit questions, a
// second start that loads the saved game and plays it out, and the menus afterwards. Every step
// is checked on a screenshot: the screen it should lead to is drawn (not blank) and differs from
// the one before where it should.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "support/x_player.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Bright;
using test_support::Changed;
using test_support::Colours;
using test_support::XPlayer;

// Where the screens' elements stand (the layout's own positions; the message screen of 460 x 300
// is centred on the 800 x 600 screen).
struct Point {
  int x, y;
};
constexpr Point kNewGameButton{400, 195}, kLoadGameButton{400, 249}, kOptionsButton{400, 303};
constexpr Point kMeadowRow{200, 222};  // the third subject, by name after Ember and Glacier
constexpr Point kHardBox{385, 519}, kNameField{610, 427}, kStartButton{624, 559};
constexpr Point kMessageOk{544, 410};
constexpr Point kHelpBack{665, 560}, kSlot3{630, 172}, kSlotsBack{400, 560}, kOptionsOk{400, 555};
constexpr Point kExitOk{351, 262};    // in the exit window
constexpr Point kPanelName{660, 64};  // the player's name at the top of the side panel

const char* const kName = "MIRA";

// A whole screen replaced by another changes most of its pixels.
constexpr size_t kOtherScreen = 100000;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The text after `prefix` on the first line of `output` that begins with it.
std::string LineAfter(const std::string& output, const std::string& prefix) {
  for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1)) {
    if (at != 0 && output[at - 1] != '\n') continue;
    const size_t end = output.find('\n', at);
    return output.substr(at + prefix.size(),
                         end == std::string::npos ? std::string::npos : end - at - prefix.size());
  }
  return "";
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class JourneyOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::XPlayerToolsAvailable()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
    root_ = test_support::XTestRoot("journey");
    screen_ = std::make_unique<test_support::VirtualScreen>((root_ / "xvfb.log").string());
    ASSERT_FALSE(screen_->Display().empty()) << "Xvfb did not start";
  }

  // Starts the program (again) on the test's data folder, its window found.
  void Start(const std::string& log) {
    player_.reset();
    player_ = std::make_unique<XPlayer>(*screen_, root_, std::vector<std::string>{"Lang", "409"}, log,
                                        test_support::EnvironmentChanges{{"TEZBROLIN_DOCUMENTS", "off"}});
    ASSERT_TRUE(player_->Game().Started());
    ASSERT_TRUE(player_->FindWindow()) << player_->Game().Output();
  }

  void Click(Point p) { player_->Click(p.x, p.y); }

  // The first shot that shows another screen than `before`.
  TBitmapImage NextScreen(const std::string& name, const TBitmapImage& before) {
    return player_->ShotWhen(
        name, [&](const TBitmapImage& shot) { return Changed(before, shot, 0, 0, 800, 600) > kOtherScreen; },
        10000);
  }
  // The first shot in which the message screen has come up over `before` (or gone from it).
  TBitmapImage MessageChange(const std::string& name, const TBitmapImage& before) {
    return player_->ShotWhen(
        name, [&](const TBitmapImage& shot) { return Changed(before, shot, 170, 150, 460, 300) > 40000; },
        10000);
  }
  // The first shot that shows the main menu again: its title and button column as `menu` shows them
  // (the ball trail behind them moves and the button under the pointer lights).
  TBitmapImage MainMenu(const std::string& name, const TBitmapImage& menu) {
    return player_->ShotWhen(
        name, [&](const TBitmapImage& shot) { return Changed(menu, shot, 0, 150, 800, 450) < 40000; }, 10000);
  }
  // Back in play: the shot is much nearer to the game as `play` showed it than to `screen`.
  void ExpectBackInPlay(const TBitmapImage& play, const TBitmapImage& screen, const TBitmapImage& shot) {
    EXPECT_GT(Changed(screen, shot, 0, 0, 800, 600), kOtherScreen) << "the screen is gone";
    EXPECT_LT(Changed(play, shot, 0, 0, 800, 600) * 3, Changed(screen, shot, 0, 0, 800, 600))
        << "the game is back";
    EXPECT_GT(Colours(shot, 0, 0, 800, 600), 100u);
  }
  // Escape on the main menu, the exit question answered with OK: the program ends well.
  void ExitThroughTheQuestion(const TBitmapImage& menu, const std::string& shotName) {
    player_->Key("Escape");
    const std::string box = player_->WaitForWindow("^Exit$", 5000);
    ASSERT_FALSE(box.empty()) << "the exit window";
    const TBitmapImage question = player_->Shot(shotName);
    EXPECT_GT(Changed(menu, question, 180, 150, 440, 300), 20000u) << "the window over the menu";
    player_->ClickInWindow(box, kExitOk.x, kExitOk.y);
    EXPECT_EQ(player_->Game().Wait(15000), 0) << player_->Game().Output();
    EXPECT_NE(player_->Game().Output().find("FormDestroy"), std::string::npos) << "an orderly shutdown";
  }

  fs::path root_;
  std::unique_ptr<test_support::VirtualScreen> screen_;
  std::unique_ptr<XPlayer> player_;  // ends before its X server
};

TEST_F(JourneyOnScreen, NewGameHelpSaveQuitLoadPlayOutAndTheMenusAfterwards) {
  Start("first.log");
  if (HasFatalFailure()) return;
  XPlayer& player = *player_;

  // The main menu.
  const TBitmapImage menu = player.Shot("01_main");
  ASSERT_EQ(menu.Width, 800);
  EXPECT_GT(Colours(menu, 0, 0, 800, 600), 300u);
  EXPECT_GT(Bright(menu, 150, 72, 500, 70), 2000u) << "the title";

  // New game: Meadow, the third difficulty, a typed name.
  Click(kNewGameButton);
  const TBitmapImage newGame = NextScreen("02_newgame", menu);
  ASSERT_GT(Changed(menu, newGame, 0, 0, 800, 600), kOtherScreen) << "the new-game screen";
  EXPECT_GT(Bright(newGame, 96, 142, 230, 64), 150u) << "the subject list";
  Click(kMeadowRow);
  Click(kHardBox);
  Click(kNameField);
  for (int i = 0; i < 12; ++i) player.Key("BackSpace");
  for (const char letter : std::string(kName)) player.Key(std::string(1, letter));
  player.Key("Return");
  const TBitmapImage chosen = player.Shot("03_newgame_chosen");
  EXPECT_GT(Changed(newGame, chosen, 480, 141, 260, 190), 5000u) << "the preview of another subject";
  EXPECT_GT(Changed(newGame, chosen, 370, 504, 30, 30), 50u) << "the third difficulty box is checked";
  EXPECT_GT(Changed(newGame, chosen, 476, 410, 268, 34), 30u) << "the typed name";

  // Start: the welcome message over the first level, answered with Enter.
  Click(kStartButton);
  ASSERT_TRUE(player.Game().WaitForOutput("game message 3", 10000)) << player.Game().Output();
  EXPECT_NE(player.Game().Output().find("Meadow.ig started"), std::string::npos) << player.Game().Output();
  const TBitmapImage welcome = NextScreen("04_welcome", chosen);
  EXPECT_GT(Bright(welcome, 304, 174, 306, 200), 500u) << "the welcome text";
  player.Key("Return");
  const TBitmapImage play = MessageChange("05_play", welcome);
  EXPECT_GT(Changed(welcome, play, 170, 150, 460, 300), 40000u) << "the message is gone";
  EXPECT_GT(Colours(play, 0, 0, 800, 600), 100u) << "the game";
  player.Key("space");

  // F1: help; its Back button gives the game back.
  player.Key("F1");
  const TBitmapImage help = NextScreen("06_help", play);
  EXPECT_GT(Bright(help, 362, 134, 400, 300), 500u) << "the key table";
  Click(kHelpBack);
  const TBitmapImage afterHelp = NextScreen("07_play_after_help", help);
  ExpectBackInPlay(play, help, afterHelp);

  // F2: the save screen; a click on slot 3 saves there, Back gives the game back.
  player.Key("F2");
  const TBitmapImage save = NextScreen("08_save", afterHelp);
  EXPECT_GT(Colours(save, 550, 112, 160, 120), 2u) << "slot 3's picture";
  Click(kSlot3);
  const TBitmapImage saved = player.ShotWhen(
      "09_saved", [&](const TBitmapImage& shot) { return Changed(save, shot, 540, 238, 180, 24) > 30; },
      10000);
  EXPECT_GT(Changed(save, saved, 540, 238, 180, 24), 30u) << "the player's name under slot 3";
  EXPECT_GT(Changed(save, saved, 550, 112, 160, 120), 1000u) << "the game's picture in slot 3";
  Click(kSlotsBack);
  const TBitmapImage afterSave = NextScreen("10_play_after_save", saved);
  ExpectBackInPlay(play, saved, afterSave);

  // Escape: the end-game question; OK leads to the main menu.
  player.Key("Escape");
  ASSERT_TRUE(player.Game().WaitForOutput("game message 9", 10000)) << player.Game().Output();
  const TBitmapImage endQuestion = MessageChange("11_end_question", afterSave);
  EXPECT_GT(Bright(endQuestion, 304, 174, 306, 200), 200u) << "the question";
  Click(kMessageOk);
  const TBitmapImage home = MainMenu("12_main_after_game", menu);
  EXPECT_LT(Changed(menu, home, 0, 150, 800, 450), 40000u) << "the main menu";

  // Escape: the exit question; OK ends the program.
  ExitThroughTheQuestion(home, "13_exit_question");
  if (HasFatalFailure()) return;

  // Again on the same data: the saved game is in slot 3 and loads.
  const auto secondStart = fs::file_time_type::clock::now();
  Start("second.log");
  if (HasFatalFailure()) return;
  XPlayer& again = *player_;
  const TBitmapImage menu2 = again.Shot("14_main_again");
  EXPECT_LT(Changed(menu, menu2, 0, 150, 800, 450), 40000u) << "the main menu";
  Click(kLoadGameButton);
  const TBitmapImage load = NextScreen("15_load", menu2);
  EXPECT_LT(Changed(saved, load, 540, 238, 180, 24), 30u) << "slot 3 names the player as when it was saved";
  EXPECT_GT(Bright(load, 540, 238, 180, 24), 30u) << "slot 3's name label";
  Click(kSlot3);
  ASSERT_TRUE(again.Game().WaitForOutput("game of slot 3 loaded", 10000)) << again.Game().Output();
  ASSERT_TRUE(again.Game().WaitForOutput("game message 3", 10000)) << "the level's message";
  const TBitmapImage loaded = NextScreen("16_loaded", load);
  EXPECT_GT(Bright(loaded, 304, 174, 306, 200), 200u) << "the level's message";
  again.Key("Return");
  const TBitmapImage loadedPlay = MessageChange("17_loaded_play", loaded);
  EXPECT_GT(Colours(loadedPlay, 0, 0, 800, 600), 100u) << "the game";
  EXPECT_LT(Changed(play, loadedPlay, kPanelName.x, kPanelName.y, 110, 24), 30u)
      << "the side panel names the saved game's player";

  // Nobody plays: the balls are lost one by one; messages on the way are answered with Enter.
  again.Key("space");
  size_t answered = 1;
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (again.Game().Output().find("game message 2") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline && again.Game().Running()) {
    const std::string out = again.Game().Output();
    if (const size_t shown = Count(out, "game message ") + Count(out, "award "); shown > answered) {
      std::this_thread::sleep_for(500ms);
      again.Key("Return");
      answered = shown;
    }
    std::this_thread::sleep_for(250ms);
  }
  ASSERT_NE(again.Game().Output().find("game message 2"), std::string::npos) << again.Game().Output();
  const TBitmapImage gameOver = MessageChange("18_game_over", loadedPlay);
  EXPECT_GT(Bright(gameOver, 304, 174, 306, 200), 200u) << "the game-over question";
  again.Key("Return");
  const TBitmapImage menu3 = MainMenu("19_main_after_game_over", menu);
  EXPECT_LT(Changed(menu, menu3, 0, 150, 800, 450), 40000u) << "the main menu";

  // The menus answer a key and the mouse.
  again.Key("Return");
  const TBitmapImage newGame2 = NextScreen("20_newgame_by_key", menu3);
  EXPECT_GT(Bright(newGame2, 96, 142, 230, 64), 150u) << "the subject list";
  again.Key("Escape");
  const TBitmapImage menu4 = MainMenu("21_main_by_key", menu);
  EXPECT_LT(Changed(menu, menu4, 0, 150, 800, 450), 40000u) << "the main menu";
  Click(kOptionsButton);
  const TBitmapImage options = NextScreen("22_options", menu4);
  EXPECT_GT(Bright(options, 110, 132, 180, 240), 300u) << "the key names";
  Click(kOptionsOk);
  const TBitmapImage menu5 = MainMenu("23_main_after_options", menu);
  EXPECT_LT(Changed(menu, menu5, 0, 150, 800, 450), 40000u) << "the main menu";

  ExitThroughTheQuestion(menu5, "24_exit_question");
  const std::string out = again.Game().Output();
  const std::string settings = LineAfter(out, "tezbrolin: settings read from ");
  EXPECT_FALSE(settings.empty()) << out;
  EXPECT_TRUE(fs::exists(settings)) << settings;
  EXPECT_EQ(fs::path(settings).parent_path(), root_ / "data") << settings;
  EXPECT_GE(fs::last_write_time(settings), secondStart) << "written at the end of the run";

  // A score that reached the top list is shown there under the player's name.
  const std::string page = LineAfter(out, "open: ");
  if (!page.empty()) {
    EXPECT_EQ(fs::path(page).parent_path().parent_path(), root_ / "data") << "the user's own page";
    EXPECT_NE(ReadText(page).find(kName), std::string::npos) << page;
  }
}

}  // namespace
