// The menu screens as a player uses them, through the real program: for each screen, what a
// click on one of its elements, a key or Escape leads to (the screen shown next, a setting
// changed, a game started, the program asked to quit).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/game_record.h"
#include "app/game_session.h"
#include "app/main_form.h"
#include "data/utilities.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/sound_settings.h"
#include "platform/headless/headless_display.h"
#include "support/program.h"
#include "ui/controls.h"
#include "ui/grid.h"
#include "ui/labels.h"

namespace {

constexpr uint16_t kBackspace = 8;
constexpr uint16_t kPause = 'P';
constexpr uint16_t kF12 = 123;
constexpr int kOk = 1;
constexpr int kCancel = 2;

// One thing a player does: a click in the middle of a named element, a click on a cell of a
// named grid, or a key.
struct Action {
  const char* element = "";
  uint16_t key = 0;
  int32_t row = -1;  // with `element`: the grid's cell in column 0 of this row
};
Action On(const char* element) { return Action{element, 0, -1}; }
Action Cell(const char* grid, int32_t row) { return Action{grid, 0, row}; }
Action Key(uint16_t key) { return Action{"", key, -1}; }

std::string Describe(const std::vector<Action>& steps) {
  std::string text;
  for (const Action& a : steps) {
    if (!text.empty()) text += ", ";
    if (a.key != 0)
      text += "key " + std::to_string(a.key);
    else if (a.row >= 0)
      text += std::string(a.element) + " row " + std::to_string(a.row);
    else
      text += a.element;
  }
  return text.empty() ? "nothing" : text;
}

class MenuScreens : public ProgramTest {
 protected:
  // The window messages (the exit question, the about box) are modal; the headless display
  // answers them from its queue.
  platform::HeadlessDisplay& Display() { return dynamic_cast<platform::HeadlessDisplay&>(*Form().DXDrawGP); }

  // The program started again on its main menu, with `answer` queued for the next window
  // message: as freshly installed, or with the settings and saved games of the runs before.
  void Restart(int answer = kOk, bool fresh = true) {
    sim.reset();
    if (fresh) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    StartProgram();
    ASSERT_EQ(ShownScreen(), "MainPanel");
    Display().PushMessageAnswer(answer);
  }
  // Whether a window message took the queued answer.
  bool Asked() { return !Display().TakeMessageAnswer().has_value(); }

  void Take(const Action& a) {
    // Screens take a moment to come up, and the play's screen keys toggle at most every half
    // second.
    Idle(40);
    if (a.key != 0) {
      Press(a.key, 10);
    } else if (a.row >= 0) {
      auto* grid = dynamic_cast<TGPCustomGrid*>(Element(a.element));
      ASSERT_NE(grid, nullptr) << a.element;
      const TPoint p = grid->AbsolutePosition();
      ClickAt(p.X + grid->FixedRows * grid->PatternWidth + grid->PatternWidth / 2,
              p.Y + (grid->FixedCols + a.row) * grid->PatternHeight + grid->PatternHeight / 2, 10);
    } else {
      Click(a.element, 10);
    }
  }
  void Take(const std::vector<Action>& steps) {
    for (const Action& a : steps) {
      Take(a);
      if (HasFatalFailure()) return;
    }
  }

  std::string Text(const char* name) {
    if (auto* label = dynamic_cast<TGPLabel*>(Element(name))) return label->Text;
    if (auto* edit = dynamic_cast<TGPEdit*>(Element(name))) return edit->Text;
    return "(no " + std::string(name) + ")";
  }
  std::string GridCell(const char* grid, int32_t col, int32_t row) {
    auto* g = dynamic_cast<TGPCustomGrid*>(Element(grid));
    return g ? g->GetCell(col, row) : "(no " + std::string(grid) + ")";
  }
  bool Checked(const char* box) {
    auto* b = dynamic_cast<TGPCheckBox*>(Element(box));
    return b != nullptr && b->Checked;
  }
  // A game runs, or waits under a screen opened from it.
  bool GameKept() { return Form().Session && !Form().Session->GameOver && Kernel().Player != nullptr; }
  // A new game from the new-game screen, its welcome message read.
  void NewGameFromMenu() {
    Take(std::vector<Action>{On("BT_NewGame"), On("TB_Start_NewGame")});
    Idle(60);
    ASSERT_TRUE(InPlay()) << ShownScreen();
  }
};

TEST_F(MenuScreens, MainMenu) {
  struct Row {
    Action action;
    int answer;  // to a window message, should one come up
    const char* screen;
    bool asked;  // a window message came up
    bool quits;
  };
  const Row rows[] = {
      {On("BT_NewGame"), kOk, "NewGames", false, false},
      {On("BT_LoadGame"), kOk, "Load_Games", false, false},
      {On("BT_Options"), kOk, "OptionPanel", false, false},
      {On("BT_Help"), kOk, "Help", false, false},
      {On("BT_Credits"), kOk, "Credits", false, false},
      {On("BT_About"), kCancel, "MainPanel", true, false},
      {On("BT_Exit"), kOk, "MainPanel", true, true},
      {On("BT_Exit"), kCancel, "MainPanel", true, false},
      {Key(kEnter), kOk, "NewGames", false, false},
      {Key(kEscape), kOk, "MainPanel", true, true},
      {Key(kEscape), kCancel, "MainPanel", true, false},
      {Key(kF12), kOk, "MainPanel", false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Describe({r.action}) + " answered " + std::to_string(r.answer));
    Restart(r.answer);
    Take(r.action);
    EXPECT_EQ(Asked(), r.asked);
    EXPECT_EQ(Form().Terminated(), r.quits);
    if (!r.quits) {
      EXPECT_EQ(ShownScreen(), r.screen);
    }
    EXPECT_EQ(Kernel().LevelStream, nullptr);
  }
}

TEST_F(MenuScreens, NewGame) {
  struct Row {
    std::vector<Action> steps;  // on the new-game screen
    const char* screen;         // "" once a game runs
    const char* subject;        // the game's subject file, "" for no game
    int32_t difficulty;
    const char* player;
  };
  const Row rows[] = {
      {{On("BT_Back_NewGame")}, "MainPanel", "", 0, ""},
      {{Key(kEscape)}, "MainPanel", "", 0, ""},
      // The first listed subject is chosen when the screen comes up; the big ones head the list.
      {{On("TB_Start_NewGame")}, "", "Ember.ig", 1, "PLAYER"},
      {{Key(kEnter)}, "", "Ember.ig", 1, "PLAYER"},
      {{Cell("CG_ListSubject", 2), On("TB_Start_NewGame")}, "", "Meadow.ig", 1, "PLAYER"},
      {{Cell("CG_ListSubject", 1), On("CB_Difficulty_3"), Key(kEnter)}, "", "Glacier.ig", 3, "PLAYER"},
      {{On("CB_Difficulty_2"), On("CB_Difficulty_1"), On("TB_Start_NewGame")}, "", "Ember.ig", 1, "PLAYER"},
      // A typed name: the edit takes the keys, Enter ends the edit, the next Enter starts.
      {{On("Ed_User_Name"), Key(kBackspace), Key(kBackspace), Key(kBackspace), Key(kBackspace),
        Key(kBackspace), Key(kBackspace), Key('A'), Key('N'), Key('N'), Key('A'), Key(kEnter), Key(kEnter)},
       "",
       "Ember.ig",
       1,
       "ANNA"},
      // Typed and started by the button without Enter: the name counts as it stands.
      {{On("Ed_User_Name"), Key('2'), On("TB_Start_NewGame")}, "", "Ember.ig", 1, "PLAYER2"},
      // A name typed and then left by Back is offered again next time.
      {{On("Ed_User_Name"), Key('X'), Key(kEnter), On("BT_Back_NewGame"), On("BT_NewGame"), Key(kEnter)},
       "",
       "Ember.ig",
       1,
       "PLAYERX"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Describe(r.steps));
    Restart();
    Take(On("BT_NewGame"));
    ASSERT_EQ(ShownScreen(), "NewGames");
    ASSERT_EQ(Text("Ed_User_Name"), "PLAYER");
    Take(r.steps);
    Idle(60);  // the welcome message is read
    EXPECT_EQ(ShownScreen(), r.screen);
    const bool started = *r.subject != 0;
    EXPECT_EQ(InPlay(), started);
    EXPECT_EQ(Kernel().LevelStream != nullptr, started);
    if (!started) continue;
    EXPECT_EQ(Form().Session->Record.SubjectFile, r.subject);
    EXPECT_EQ(Form().Session->Record.Difficulty, r.difficulty);
    EXPECT_EQ(Form().Session->Record.PlayerName, r.player);
  }
}

// What the options screen changes, read from the program's own state.
struct Settings {
  bool capture;
  bool joystick;
  bool sound;
  uint16_t upKey;    // the first key of the up state
  uint16_t downKey;  // the first key of the down state
  bool operator==(const Settings&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  return out << "{capture " << s.capture << ", joystick " << s.joystick << ", sound " << s.sound << ", up "
             << s.upKey << ", down " << s.downKey << "}";
}

TEST_F(MenuScreens, Options) {
  constexpr uint16_t kUp = 38, kDown = 40;
  // No sound output on the headless backend: the sound box stays off and disabled.
  constexpr Settings kStart{true, false, false, kUp, kDown};
  struct Row {
    std::vector<Action> steps;  // on the options screen
    const char* screen;
    Settings settings;
  };
  const Row rows[] = {
      {{On("TB_Start_Option")}, "MainPanel", kStart},
      {{Key(kEnter)}, "MainPanel", kStart},
      {{Key(kEscape)}, "MainPanel", kStart},
      {{On("CB_cMouse")}, "OptionPanel", {false, false, false, kUp, kDown}},
      {{On("CB_cMouse"), On("CB_cMouse")}, "OptionPanel", kStart},
      {{On("CB_cJoystick")}, "OptionPanel", {false, true, false, kUp, kDown}},
      {{On("CB_cJoystick"), On("CB_cMouse")}, "OptionPanel", kStart},
      {{On("CB_cWav")}, "OptionPanel", kStart},
      // A key typed into the grid's cell takes the row's state once the screen closes.
      {{Cell("CG_KeyAssigns", 0), Key('W'), On("TB_Start_Option")},
       "MainPanel",
       {true, false, false, 'W', kDown}},
      // Escape leaves the screen as OK does, with the keys as assigned.
      {{Cell("CG_KeyAssigns", 1), Key('S'), Key(kEscape)}, "MainPanel", {true, false, false, kUp, 'S'}},
      // Escape while a cell is edited cancels the edit; the screen stays.
      {{Cell("CG_KeyAssigns", 0), Key(kEscape)}, "OptionPanel", kStart},
      // A key another row shows is refused.
      {{Cell("CG_KeyAssigns", 0), Key(kDown), Key(kEscape), On("TB_Start_Option")}, "MainPanel", kStart},
      {{Cell("CG_KeyAssigns", 0), Key('W'), On("TB_OptionReset"), On("TB_Start_Option")},
       "MainPanel",
       kStart},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Describe(r.steps));
    Restart();
    Take(On("BT_Options"));
    ASSERT_EQ(ShownScreen(), "OptionPanel");
    Take(r.steps);
    EXPECT_EQ(ShownScreen(), r.screen);
    const TGameSession& session = *Form().Session;
    EXPECT_EQ((Settings{Form().MouseCapture, session.JoystickEnabled, SoundEffectsOn(Kernel()),
                        session.KeyAssignList[0][0], session.KeyAssignList[1][0]}),
              r.settings);
    EXPECT_EQ(Checked("CB_cMouse"), r.settings.capture);
    EXPECT_EQ(Checked("CB_cJoystick"), r.settings.joystick);
    EXPECT_EQ(GridCell("CG_KeyAssigns", 0, 0), KeyName(r.settings.upKey));
  }
}

TEST_F(MenuScreens, Help) {
  struct Row {
    std::vector<Action> before;  // on the main menu, before the help opens
    std::vector<Action> steps;   // on the help screen
    const char* screen;
    const char* upKey;    // the key grid's first row
    const char* helpKey;  // the extended grid's first row: the help key
    const char* opened;   // a document the help asked the desktop to open, "" for none
  };
  const Row rows[] = {
      {{}, {}, "Help", "Up", "F1", ""},
      {{}, {On("BT_Back_Help")}, "MainPanel", "Up", "F1", ""},
      {{}, {Key(kEscape)}, "MainPanel", "Up", "F1", ""},
      {{}, {Key(kEnter)}, "Help", "Up", "F1", ""},
      {{}, {On("BT_HelpHTML")}, "Help", "Up", "F1", "Index.htm"},
      // The help shows the keys as the options assigned them.
      {{On("BT_Options"), Cell("CG_KeyAssigns", 0), Key('W'), On("TB_Start_Option")},
       {},
       "Help",
       "W",
       "F1",
       ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Describe(r.before) + " / " + Describe(r.steps));
    Restart();
    Take(r.before);
    Take(On("BT_Help"));
    ASSERT_EQ(ShownScreen(), "Help");
    ::testing::internal::CaptureStderr();
    Take(r.steps);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ShownScreen(), r.screen);
    EXPECT_EQ(GridCell("CG_KeyHelp", 0, 0), r.upKey);
    EXPECT_EQ(GridCell("CG_ExpanKeyHelp", 1, 1), r.helpKey);
    if (*r.opened)
      EXPECT_NE(said.find(r.opened), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("open: "), std::string::npos) << said;
  }
}

TEST_F(MenuScreens, Credits) {
  struct Row {
    Action action;
    const char* screen;
  };
  const Row rows[] = {
      {Key(kEnter), "Credits"},
      {On("BT_Back_Credits"), "MainPanel"},
      {Key(kEscape), "MainPanel"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Describe({r.action}));
    Restart();
    Take(On("BT_Credits"));
    ASSERT_EQ(ShownScreen(), "Credits");
    EXPECT_EQ(GridCell("TGrid_Credits", 0, 0), "Producer");
    EXPECT_EQ(GridCell("TGrid_Credits", 0, 7), "Web Design");
    EXPECT_FALSE(GridCell("TGrid_Credits", 1, 7).empty());
    Take(r.action);
    EXPECT_EQ(ShownScreen(), r.screen);
  }
}

TEST_F(MenuScreens, LoadAndSave) {
  // A game of the test's subject saved in slot 2 at its second level.
  StartProgram();
  sim->StartGame(1);
  Idle(60);
  ASSERT_TRUE(sim->SaveGame(2));

  struct Row {
    bool fromPlay;  // the screen opened with F2 during a game, else from the main menu
    std::vector<Action> steps;
    const char* screen;
    bool game;               // a game runs, or waits under the screen
    const char* player;      // the game's player
    int32_t level;           // its level number, counted from 1
    const char* slot3Label;  // the name shown for slot 3 when the screen is up afterwards
  };
  const Row rows[] = {
      {false, {}, "Load_Games", false, "", 0, ""},
      {false, {On("BT_Back_Load")}, "MainPanel", false, "", 0, ""},
      {false, {Key(kEscape)}, "MainPanel", false, "", 0, ""},
      {false, {On("Im_Load_1")}, "Load_Games", false, "", 0, ""},
      {false, {On("Im_Load_2")}, "", true, "Tester", 2, ""},
      {true, {}, "Load_Games", true, "PLAYER", 1, ""},
      {true, {On("BT_Back_Load")}, "", true, "PLAYER", 1, ""},
      {true, {Key(kEscape)}, "", true, "PLAYER", 1, ""},
      {true, {Key(kF2)}, "", true, "PLAYER", 1, ""},
      // Last: the rows keep the saved games of the rows before.
      {true, {On("Im_Load_3")}, "Load_Games", true, "PLAYER", 1, "PLAYER"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.fromPlay ? "from play: " : "from the menu: ") + Describe(r.steps));
    Restart(kOk, false);
    if (r.fromPlay) {
      NewGameFromMenu();
      Take(Key(kF2));
    } else {
      Take(On("BT_LoadGame"));
    }
    ASSERT_EQ(ShownScreen(), "Load_Games");
    EXPECT_EQ(Text("Lb_Load_2"), "Tester");
    EXPECT_EQ(Text("Lb_Load_1"), "");
    Take(r.steps);
    Idle(60);
    EXPECT_EQ(ShownScreen(), r.screen);
    EXPECT_EQ(GameKept(), r.game);
    EXPECT_EQ(InPlay(), r.game && *r.screen == 0);
    if (r.game) {
      EXPECT_EQ(Form().Session->Record.PlayerName, r.player);
      EXPECT_EQ(std::get<int32_t>(GetFieldValue(GameFields().LevelField)) + 1, r.level);
    }
    if (ShownScreen() == "Load_Games") {
      EXPECT_EQ(Text("Lb_Load_3"), r.slot3Label);
    }
  }
}

TEST_F(MenuScreens, MessageScreen) {
  enum Message { kWelcome, kEndQuestion, kGameOver };
  struct Row {
    Message message;            // the message up
    std::vector<Action> steps;  // with it up
    const char* screen;
    bool playing;
  };
  const Row rows[] = {
      {kWelcome, {On("Ok_Message")}, "", true},
      {kWelcome, {Key(kEnter)}, "", true},
      {kWelcome, {On("Cancel_Message")}, "", true},
      {kWelcome, {Key(kEscape)}, "", true},
      {kEndQuestion, {On("Ok_Message")}, "MainPanel", false},
      {kEndQuestion, {Key(kEnter)}, "MainPanel", false},
      {kEndQuestion, {On("Cancel_Message")}, "", true},
      {kEndQuestion, {Key(kEscape)}, "", true},
      // Cancelled, the question comes again with the next Escape.
      {kEndQuestion, {On("Cancel_Message"), Key(kEscape), On("Ok_Message")}, "MainPanel", false},
      // The end of a game leads to the menu however its message goes.
      {kGameOver, {On("Ok_Message")}, "MainPanel", false},
      {kGameOver, {Key(kEnter)}, "MainPanel", false},
      {kGameOver, {On("Cancel_Message")}, "MainPanel", false},
      {kGameOver, {Key(kEscape)}, "MainPanel", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.message) + ": " + Describe(r.steps));
    Restart();
    if (r.message == kGameOver) {
      // Nobody plays: the balls are lost one by one.
      sim->StartGame(0);
      Idle(60);  // the welcome message is read
      Answering(false);
      for (int t = 0; t < 60000 && !(Form().Session->GameOver && Shown("MessageBox")); ++t)
        sim->Tick(nullptr);
    } else if (r.message == kWelcome) {
      Answering(false);
      Take(std::vector<Action>{On("BT_NewGame"), On("TB_Start_NewGame")});
    } else {
      NewGameFromMenu();
      Answering(false);
      Take(Key(kEscape));
    }
    ASSERT_EQ(ShownScreen(), "MessageBox");
    Take(r.steps);
    Idle(20);
    EXPECT_EQ(ShownScreen(), r.screen);
    EXPECT_EQ(InPlay(), r.playing);
    EXPECT_EQ(GameKept(), r.playing);
    EXPECT_FALSE(Form().Session->MenuDuringPlay);
  }
}

TEST_F(MenuScreens, Pause) {
  struct Row {
    std::vector<Action> steps;  // in play, the pause up
    const char* screen;
    bool frozen;  // the game stands still
  };
  const Row rows[] = {
      {{}, "Pause", true},
      {{Key(kPause)}, "", false},
      {{Key(kEnter)}, "Pause", true},
      {{Key(kEscape)}, "Pause", true},
      {{On("Lb_Pause")}, "Pause", true},
      // Another screen asked for during the pause leaves the pause as it is, and P still ends it.
      {{Key(kF1)}, "Pause", true},
      {{Key(kF1), Key(kPause)}, "", false},
      {{Key(kF8), Key(kPause)}, "", false},
      {{Key(kF2), Key(kPause)}, "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Describe(r.steps));
    Restart();
    NewGameFromMenu();
    Take(Key(kPause));
    ASSERT_EQ(ShownScreen(), "Pause");
    Take(r.steps);
    EXPECT_EQ(ShownScreen(), r.screen);
    Idle(30);
    EXPECT_EQ(InPlay(), !r.frozen);
    EXPECT_FALSE(Form().Session->GameOver);
  }
}

}  // namespace
