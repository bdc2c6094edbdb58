// A whole journey of a player through the real program, from the main menu to the end and back:
// a new game chosen on the new-game screen, levels played with their messages answered, help and
// a save opened from play, the program quit and started again, the saved game loaded and played
// to its end, the top list, the menus afterwards and an orderly exit that keeps the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/game_record.h"
#include "app/game_session.h"
#include "app/main_form.h"
#include "engine/kernel.h"
#include "support/program.h"
#include "ui/controls.h"
#include "ui/grid.h"
#include "ui/labels.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kBackspace = 8;

class Journey : public ProgramTest {
 protected:
  std::string Label(const std::string& name) {
    auto* label = dynamic_cast<TGPLabel*>(Element(name));
    return label != nullptr ? label->Text : "";
  }
  // Autopilot ticks until `done`, counting the messages that came up and were answered.
  template <typename Done>
  bool Play(Done done, int64_t limit) {
    bool up = false;
    for (int64_t t = 0; t < limit && !done(); ++t) {
      sim->Tick(nullptr);
      const bool nowUp = Shown("MessageBox");
      if (nowUp && !up) messages.insert(Label("Ed_Title") + ": " + Label("Ed_Text"));
      up = nowUp;
    }
    return done();
  }
  // Escape on the main menu asks whether to quit; the window message's OK ends the program.
  void QuitThroughTheExitQuestion() {
    ASSERT_EQ(ShownScreen(), "MainPanel");
    Press(kEscape);
    EXPECT_TRUE(Form().Terminated());
    sim.reset();  // the program's orderly end: settings, store and top list written
  }

  std::set<std::string> messages;
};

TEST_F(Journey, FromTheMenuThroughAGameASaveAndItsLoadedEndBackToTheMenu) {
  options.Autopilot = true;
  StartProgram();
  ASSERT_EQ(ShownScreen(), "MainPanel");

  // The new-game screen: subject, difficulty and a typed name.
  Click("BT_NewGame");
  ASSERT_EQ(ShownScreen(), "NewGames");
  auto* list = dynamic_cast<TGPCustomGrid*>(Element("CG_ListSubject"));
  ASSERT_NE(list, nullptr);
  int32_t meadow = -1;
  for (int32_t row = 0; row < list->RowCount; ++row)
    if (list->GetCell(0, row) == "Meadow") meadow = row;
  ASSERT_GE(meadow, 0) << "Meadow is listed";
  ClickCell("CG_ListSubject", 0, meadow);
  EXPECT_EQ(Label("L_CurrentSubject"), "Meadow");
  Click("CB_Difficulty_3");
  Click("Ed_User_Name");
  for (int i = 0; i < 20; ++i) Press(kBackspace, 1);
  Type("ANNA7");
  Press(kEnter);
  Click("TB_Start_NewGame", 40);  // the welcome message is read
  ASSERT_TRUE(InPlay()) << ShownScreen();
  EXPECT_EQ(Form().Session->Record.PlayerName, "ANNA7");
  EXPECT_EQ(Form().Session->Record.Difficulty, 3u);
  EXPECT_EQ(Form().Session->Record.SubjectFile, "Meadow.ig");

  // Three levels, each message answered as it comes.
  ASSERT_TRUE(Play([&] { return Form().Session->LevelsCleared >= 3; }, 120000));
  EXPECT_GE(messages.size(), 2u) << "the next level's message after each level cleared";
  ASSERT_TRUE(Play([&] { return InPlay() && !Shown("MessageBox"); }, 2000));

  // Help and the save screen opened from play, and back.
  Idle(40);
  Press(kF1);
  ASSERT_EQ(ShownScreen(), "Help");
  Click("BT_Back_Help");
  ASSERT_TRUE(InPlay());
  Idle(40);
  Press(kF2);
  ASSERT_EQ(ShownScreen(), "Load_Games");
  Click("Im_Load_3");
  EXPECT_EQ(Label("Lb_Load_3"), "ANNA7") << "slot 3 holds the game now";
  const int32_t savedScore = Form().Session->Record.Score;
  const uint32_t savedLevel = Form().Session->Record.LevelNumber;
  Click("BT_Back_Load");
  ASSERT_TRUE(InPlay());

  // The game ended through its question, the program through its own.
  Idle(40);
  Press(kEscape);
  ASSERT_TRUE(Shown("MessageBox"));
  Click("Ok_Message", 10);
  QuitThroughTheExitQuestion();
  EXPECT_TRUE(fs::exists(fs::path(folder) / "data" / "saves.bif"));

  // Started again: the saved game is loaded from the load screen.
  StartProgram();
  Click("BT_LoadGame");
  ASSERT_EQ(ShownScreen(), "Load_Games");
  EXPECT_EQ(Label("Lb_Load_3"), "ANNA7");
  Click("Im_Load_3", 40);
  ASSERT_TRUE(InPlay()) << ShownScreen();
  EXPECT_EQ(Form().Session->Record.PlayerName, "ANNA7");
  EXPECT_EQ(Form().Session->Record.LevelNumber, savedLevel);
  EXPECT_EQ(Form().Session->Record.Score, savedScore);

  // Nobody plays any more: the balls are lost and the game ends at the menu.
  options.Autopilot = false;
  ASSERT_TRUE(Play([&] { return sim->GameEnded(); }, 60000));
  EXPECT_EQ(Form().Session->Record.PlayerName, "ANNA7");
  if (Form().Online.Ready()) {
    const auto best = Form().Online.GetBestLocalPlayer();
    ASSERT_TRUE(best.has_value()) << "the finished game entered the local top list";
    EXPECT_EQ(best->name, "ANNA7");
  }

  // The menus answer a key and the mouse.
  Idle(5);
  Press(kEnter);
  EXPECT_EQ(ShownScreen(), "NewGames");
  Press(kEscape);
  EXPECT_EQ(ShownScreen(), "MainPanel");
  Click("BT_Options");
  ASSERT_EQ(ShownScreen(), "OptionPanel");
  Click("CB_cMouse");  // the pointer no longer steers the bat
  EXPECT_FALSE(Form().MouseCapture);
  Click("TB_Start_Option");
  EXPECT_EQ(ShownScreen(), "MainPanel");
  QuitThroughTheExitQuestion();

  // What the player set is there at the next start.
  StartProgram();
  EXPECT_FALSE(Form().MouseCapture);
}

}  // namespace
