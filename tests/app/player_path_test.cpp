// The player's own path through the real program: what happens between the screens, the game and
// its messages when a player takes it, and a whole journey from the main menu to the end.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_record.h"
#include "app/game_session.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "audio/midi_player.h"
#include "audio/sound_registry.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "platform/sys/registry.h"
#include "support/program.h"
#include "ui/controls.h"
#include "ui/interface.h"
#include "ui/labels.h"

namespace {

namespace fs = std::filesystem;

class PlayerPath : public ProgramTest {
 protected:
  // A new game of the options' subject begun as the new-game screen begins it, its welcome
  // message read.
  void NewGame(int32_t level = 0) {
    sim->StartGame(level);
    Idle(40);
    ASSERT_TRUE(InPlay()) << ShownScreen();
  }
  // Ticks of the autopilot until `done` holds or `limit` ticks have passed.
  template <typename Done>
  bool PlayUntil(Done done, int64_t limit) {
    for (int64_t t = 0; t < limit && !done(); ++t) sim->Tick(nullptr);
    return done();
  }
  bool MessageUp() { return Shown("MessageBox"); }
  std::string MessageTitle() {
    auto* title = dynamic_cast<TGPLabel*>(Element("Ed_Title"));
    return title != nullptr ? title->Text : "";
  }
};

// Back, OK and the same key again on every screen that play can open give the game back, as it
// was: no screen opened from play may end the game.
TEST_F(PlayerPath, EveryScreenOpenedFromPlayGivesTheGameBack) {
  StartProgram();
  NewGame();
  struct Case {
    uint16_t key;
    const char* screen;
    const char* leave;  // the element clicked to leave, or "" to press the key again
  };
  for (const Case& c : {Case{kF1, "Help", "BT_Back_Help"}, Case{kF2, "Load_Games", "BT_Back_Load"},
                        Case{kF8, "OptionPanel", "TB_Start_Option"}, Case{kF1, "Help", ""},
                        Case{kF8, "OptionPanel", ""}, Case{kF2, "Load_Games", ""}}) {
    SCOPED_TRACE(std::string(c.screen) + " left by " + (*c.leave ? c.leave : "its key"));
    Idle(40);  // screens toggle at most every half second
    Press(c.key);
    ASSERT_EQ(ShownScreen(), c.screen);
    if (*c.leave) {
      Click(c.leave);
    } else {
      Idle(40);
      Press(c.key);
    }
    EXPECT_EQ(ShownScreen(), "");
    EXPECT_TRUE(InPlay());
    EXPECT_FALSE(Form().Session->MenuDuringPlay);
  }
  EXPECT_EQ(Form().Session->LevelsCleared, 0);
  EXPECT_NE(Kernel().Player, nullptr);
}

// The end of a game always leads on: the game-over question closed with either button returns
// to the main menu.
TEST_F(PlayerPath, GameOverLeadsToTheMenuWhicheverButtonClosesIt) {
  for (const char* button : {"Ok_Message", "Cancel_Message"}) {
    SCOPED_TRACE(button);
    sim.reset();
    StartProgram();
    NewGame();
    Answering(false);
    // Nobody plays: the balls are lost one by one.
    ASSERT_TRUE(PlayUntil([&] { return Form().Session->GameOver && MessageUp(); }, 60000));
    Click(button, 20);
    EXPECT_EQ(ShownScreen(), "MainPanel");
    EXPECT_EQ(Kernel().Condition, ck_MainInterface);
  }
}

// A medal or rank comes up on the message screen with its own buttons: OK closes it and the game
// goes on, even after a question whose OK would have ended the game was cancelled.
TEST_F(PlayerPath, AnAwardMessageOnlyClosesWhenConfirmed) {
  options.Subject = "Meadow.ig";
  options.Difficulty = 3;
  options.Autopilot = true;
  StartProgram();
  NewGame(5);
  Answering(false);
  Idle(40);
  Press(kEscape);
  ASSERT_TRUE(MessageUp());
  Click("Cancel_Message");
  ASSERT_TRUE(InPlay());
  const std::string endQuestion = MessageTitle();
  ASSERT_TRUE(PlayUntil([&] { return MessageUp() && MessageTitle() != endQuestion; }, 60000));
  Press(kEnter, 10);
  EXPECT_FALSE(MessageUp());
  EXPECT_FALSE(Form().Session->GameOver);
  EXPECT_TRUE(Kernel().LevelStream);
}

// A medal won as the last ball goes comes up first; the end-of-game question follows once it is
// read, instead of taking its place unseen.
TEST_F(PlayerPath, AMedalAtTheEndOfAGameComesBeforeTheGameOverQuestion) {
  options.Subject = "Meadow.ig";
  options.Difficulty = 3;
  StartProgram();
  NewGame(5);
  Answering(false);
  ASSERT_TRUE(PlayUntil([&] { return Form().Session->GameOver && MessageUp(); }, 60000));
  Idle(5);
  const std::string first = MessageTitle();
  Press(kEnter, 10);
  ASSERT_TRUE(MessageUp()) << "after " << first;
  const std::string second = MessageTitle();
  EXPECT_NE(first, second);
  EXPECT_EQ(second, "Game over");
  Press(kEnter, 10);
  EXPECT_EQ(ShownScreen(), "MainPanel");
}

// A loaded game plays to its end like a new one, and the menus answer the keys and the mouse
// afterwards.
TEST_F(PlayerPath, MenusAnswerAfterALoadedGameEnds) {
  StartProgram();
  NewGame(1);
  Idle(100);
  ASSERT_TRUE(sim->SaveGame(2));
  sim.reset();
  StartProgram();
  Click("BT_LoadGame");
  ASSERT_EQ(ShownScreen(), "Load_Games");
  Click("Im_Load_2", 60);
  ASSERT_TRUE(InPlay()) << ShownScreen();
  EXPECT_EQ(Form().Session->Record.PlayerName, "Tester");
  ASSERT_TRUE(PlayUntil([&] { return sim->GameEnded(); }, 60000));
  Idle(5);
  Click("BT_Options");
  EXPECT_EQ(ShownScreen(), "OptionPanel");
  Press(kEscape);
  EXPECT_EQ(ShownScreen(), "MainPanel");
  Press(kEnter);
  EXPECT_EQ(ShownScreen(), "NewGames");
}

// The new-game screen offers the name the last game was played with, never the layout's
// placeholder.
TEST_F(PlayerPath, TheNewGameScreenShowsTheLastPlayersName) {
  StartProgram();
  NewGame();
  ASSERT_TRUE(PlayUntil([&] { return sim->GameEnded(); }, 60000));
  Idle(5);
  Click("BT_NewGame");
  auto* name = dynamic_cast<TGPEdit*>(Element("Ed_User_Name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Text, "Tester");
}

// The special weapon's gauge takes the level's charge maximum, so that it shows the charge.
TEST_F(PlayerPath, TheChargeGaugeTakesTheLevelsMaximum) {
  options.Subject = "Meadow.ig";
  StartProgram();
  NewGame();
  int gauges = 0;
  std::vector<TGPStructure*> pending(Kernel().GameInterfaces->begin(), Kernel().GameInterfaces->end());
  while (!pending.empty()) {
    TGPStructure* element = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), element->Interfaces.begin(), element->Interfaces.end());
    auto* gauge = dynamic_cast<TGPInterface*>(element);
    if (gauge == nullptr || gauge->Field != GameFields().ChargeField) continue;
    ++gauges;
    EXPECT_EQ(gauge->MaxValue, GameValues().ChargeMaximum);
  }
  EXPECT_GT(gauges, 0) << "Meadow's panels show the charge";
  EXPECT_GT(GameValues().ChargeMaximum, 0);
}

// The options screen's joystick box can be switched on, and the game's input follows it.
TEST_F(PlayerPath, TheJoystickCanBeSwitchedOnInTheOptions) {
  StartProgram();
  Click("BT_Options");
  auto* box = dynamic_cast<TGPCheckBox*>(Element("CB_cJoystick"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Enabled);
  const bool before = Form().Session->JoystickEnabled;
  Click("CB_cJoystick");
  EXPECT_EQ(box->Checked, !before);
  EXPECT_EQ(Form().Session->JoystickEnabled, box->Checked);
  EXPECT_FALSE(Form().MouseCapture);
}

// A button held on a check box repeats its click while the pointer stands still.
TEST_F(PlayerPath, AHeldCheckBoxRepeatsWithAStillPointer) {
  StartProgram();
  Click("BT_Options");
  const TPoint p = Middle("CB_cMouse");
  Input(TInputLine{{}, p.X, p.Y, 0});
  int changes = 0;
  bool last = Form().MouseCapture;
  // Two seconds held: the click, then repeats 600 ms apart.
  for (int t = 0; t < 120; ++t) {
    Input(TInputLine{{}, p.X, p.Y, 1});
    if (Form().MouseCapture != last) ++changes;
    last = Form().MouseCapture;
  }
  Input(TInputLine{{}, p.X, p.Y, 0});
  EXPECT_GE(changes, 3);
}

// A screen opened from play keeps the piece that was playing, and closing it plays that piece
// again: the music of the screens never stays on in the level.
TEST_F(PlayerPath, AScreenOpenedFromPlayGivesTheLevelItsMusicBack) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // a sound device that plays to nowhere
  options.Subject = "Meadow.ig";
  StartProgram();
  NewGame();
  if (!Kernel().Music || !Kernel().SoundState->MusicDevice) GTEST_SKIP() << "no music device";
  for (uint16_t key : {kF8, kF1, kF2}) {
    SCOPED_TRACE(key);
    Idle(40);
    const std::string playing = Kernel().Music->FileName;
    ASSERT_FALSE(playing.empty());
    Press(key, 10);
    EXPECT_EQ(Form().Session->LastMusic, playing);
    Idle(40);
    Press(key, 10);
    EXPECT_TRUE(InPlay());
    EXPECT_EQ(Kernel().Music->FileName, playing);
  }
}

// The program's own registry values: the main archive's name is remembered, not an empty text.
TEST_F(PlayerPath, TheMainArchivesNameIsRemembered) {
  StartProgram();
  const std::string key = RegistryFlagsKey(Form().VersionInfo.CompanyName, Form().VersionInfo.ProductName);
  sim.reset();
  platform::Registry store;
  ASSERT_TRUE(store.OpenKey(key, false));
  EXPECT_EQ(store.ReadString("Bif"), "tezbrolin.bif");
}

// A run that writes no frames draws every frame as the program does, but paints no pixel: what
// the drawing decides stays the same, the time the pixels take is saved.
TEST_F(PlayerPath, ARunWithoutFramesPaintsNothing) {
  options.Subject = "Meadow.ig";
  options.Autopilot = true;
  StartProgram();
  NewGame();
  for (int t = 0; t < 300; ++t) sim->Tick(nullptr);
  const platform::Surface& surface = Kernel().Display->GetSurface();
  size_t painted = 0;
  for (int32_t y = 0; y < surface.Height(); ++y)
    for (int32_t x = 0; x < surface.Width(); ++x) painted += surface.Row(y)[x] != 0;
  EXPECT_EQ(painted, 0u);
}

}  // namespace
