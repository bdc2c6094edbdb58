/*
 * Puts single controls on one 800 x 600 form and feeds them pointer, button, key and clock input,
 * then checks their frames, values and events. Input has no effect by itself: a drawn frame, or
 * for the grid a Move followed by one, is what makes a control look at it. Time comes from a clock
 * the tests step by hand, so click intervals are exact. The controls are created with new, handed
 * to the form and never deleted by the tests.
 */
#include "ui/controls.h"

#include <gtest/gtest.h>

#include "ui/grid.h"
#include "ui_fixture.h"

namespace {

class ControlsTest : public UiTest {
 protected:
  void SetUp() override {
    // Has to run first, as the picture and the form below are set up on what the base fixture
    // provides.
    UiTest::SetUp();
    AddPicture("screen", 800, 600);
    screen = new TGPForm(kernel.get(), 200);
    screen->Name = "Screen";
    screen->Paint = "screen";
    screen->PatternWidth = 800;
    screen->PatternHeight = 600;
  }

  // Shows the screen as the main screen: its children are shown for it and take the pointer
  // above it.
  void ShowScreen() {
    // The form is named here by the Name given in SetUp, so the two have to agree.
    kernel->ShowInterface("Screen", nullptr);
    kernel->ExecuteCommands();
  }

  // One drawn frame of the screens, as the kernel draws them.
  void DrawFrame() { kernel->Draw(); }

  TGPForm* screen = nullptr;
  std::vector<std::string> journal;
};

TEST_F(ControlsTest, ButtonFramesFollowEnabledHoverAndPress) {
  AddPicture("button", 100, 40, 4);
  auto* button = new TGPButton(screen, 200);
  button->Paint = "button";
  button->PatternWidth = 100;
  button->PatternHeight = 40;
  button->Left = 50;
  button->Top = 60;
  ShowScreen();
  int downs = 0;
  button->OnGPMouseDown = TNotifyEvent([&](TObject*) { ++downs; });
  struct Case {
    bool enabled;
    TPoint pointer;
    bool pressed;
    int32_t frame;
    int downs;
  };
  // The rows run in order on the same button and the last column is a running total. The button
  // covers x 50 to 149 and y 60 to 99, so 149, 99 is inside and x = 150 is not.
  const Case cases[] = {
      {true, {10, 10}, false, 2, 0},  // elsewhere
      {true, {60, 70}, false, 1, 0},  // under the pointer
      {true, {60, 70}, true, 3, 1},   // pressed: the event on every drawn frame
      {true, {60, 70}, true, 3, 2},   {false, {60, 70}, true, 0, 2},  // disabled: frame 0 and nothing raised
      {true, {149, 99}, false, 1, 2},                                 // the last pixel inside
      {true, {150, 70}, false, 2, 2},                                 // the right edge is outside
  };
  for (const Case& c : cases) {
    button->Enabled = c.enabled;
    PointAt(c.pointer.X, c.pointer.Y);
    Press(c.pressed);
    DrawFrame();
    EXPECT_EQ(button->Frame, c.frame) << c.pointer.X << "," << c.pointer.Y;
    EXPECT_EQ(downs, c.downs) << c.pointer.X << "," << c.pointer.Y;
  }
}

TEST_F(ControlsTest, CheckBoxHeldDownTogglesOncePerClickInterval) {
  AddPicture("box", 30, 30, 5);
  auto* box = new TGPCheckBox(screen, 200);
  box->Paint = "box";
  box->PatternWidth = box->PatternHeight = 30;
  box->Left = 100;
  box->Top = 100;
  int clicks = 0;
  box->OnGPClick = TNotifyEvent([&](TObject*) { ++clicks; });
  ShowScreen();

  PointAt(110, 110);
  DrawFrame();
  EXPECT_EQ(box->Frame, 1) << "unchecked under the pointer";
  Press(true);
  // Fourteen frames, from 0 to 1300 ms. A repeat at exactly 600 ms would bring a third click at
  // 1200, so the count of 2 also shows that the interval has to be exceeded.
  for (uint64_t t = 0; t <= 1300; t += 100) {  // held for 1.3 s
    platform::UseSteppedClock(200000 + t);
    DrawFrame();
  }
  EXPECT_EQ(clicks, 2) << "at once and once more after 600 ms";
  // Two toggles bring the box back to where it started.
  EXPECT_FALSE(box->Checked);
  Press(false);
  platform::AdvanceClock(1000);
  PointAt(0, 0);
  DrawFrame();
  EXPECT_EQ(box->Frame, 2);
  box->Checked = true;
  DrawFrame();
  EXPECT_EQ(box->Frame, 4);
  box->Enabled = false;
  DrawFrame();
  EXPECT_EQ(box->Frame, 0);
}

TEST_F(ControlsTest, TrackBarStepsItsValueWithinItsRangeAndPlacesTheKnob) {
  AddPicture("track", 40, 20, 12);
  auto* bar = new TGPTrackBar(screen, 200);
  bar->Paint = "track";
  bar->PatternWidth = 40;
  bar->PatternHeight = 20;
  bar->Width = 160;
  bar->Height = 20;
  bar->Left = 200;
  bar->Top = 300;
  bar->Min = 0;
  bar->Max = 10;
  bar->Value = 10;
  // Over the whole range of values the knob travels from 20 to 60.
  EXPECT_EQ(bar->KnobOffset(), 60);
  bar->Value = 0;
  EXPECT_EQ(bar->KnobOffset(), 20);

  int clicks = 0;
  bar->OnGPClick = TNotifyEvent([&](TObject*) { ++clicks; });
  bar->Value = 9;
  ShowScreen();
  // The 301 ms step takes the clock just past half the click interval, so each call may step the
  // bar again although the button is never released in between. The bar covers x 200 to 359, so
  // its halves meet at 280.
  auto clickAt = [&](int32_t x) {
    platform::AdvanceClock(301);
    PointAt(x, 305);
    Press(true);
    DrawFrame();
  };
  clickAt(350);  // right half: up
  EXPECT_EQ(bar->Value, 10);
  clickAt(350);  // at the top: no change, still a click
  EXPECT_EQ(bar->Value, 10);
  clickAt(210);  // left half: down
  EXPECT_EQ(bar->Value, 9);
  platform::AdvanceClock(100);
  DrawFrame();  // held, but within half the click interval
  EXPECT_EQ(bar->Value, 9);
  // Three, because the click at the top of the range counts although the value stayed.
  EXPECT_EQ(clicks, 3);

  bar->Min = bar->Max = 0;
  clickAt(350);
  EXPECT_EQ(bar->Value, 9) << "a bar without a range never steps";
  EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, ClickedEditTakesTheFocusAndTheTypedKeys) {
  auto* edit = new TGPEdit(screen, 200);
  edit->PatternWidth = 200;
  edit->PatternHeight = 30;
  edit->Left = 100;
  edit->Top = 100;
  edit->Text = "";
  std::vector<uint16_t> seen;
  edit->OnGPKeyDown = TKeyEvent([&](TObject*, uint16_t& key, uint8_t) {
    seen.push_back(key);
    // The key is passed by reference, and changing it here keeps the edit from typing it.
    if (key == 'X') key = kKeyConsumed;  // the program's handler may take a key
  });
  ShowScreen();

  PointAt(150, 110);
  Press(true);
  DrawFrame();
  Press(false);
  ASSERT_TRUE(edit->Editing);
  EXPECT_EQ(kernel->FocusedControl, edit);

  for (uint16_t key :
       {uint16_t('A'), uint16_t('7'), uint16_t('X'), uint16_t(186), uint16_t('B'), uint16_t(8)}) {
    // KeyDown may change the key it is given, so it gets a copy.
    uint16_t k = key;
    kernel->KeyDown(nullptr, k, 0);
  }
  EXPECT_EQ(edit->Text, "A7") << "letters and digits typed, X consumed, other keys ignored, Backspace";
  // The handler sees all six keys, also the one the edit ignores and the Backspace.
  EXPECT_EQ(seen.size(), 6u);
  uint16_t enter = 13;
  kernel->KeyDown(nullptr, enter, 0);
  EXPECT_FALSE(edit->Editing);
  EXPECT_EQ(kernel->FocusedControl, nullptr);
  uint16_t late = 'C';
  kernel->KeyDown(nullptr, late, 0);
  EXPECT_EQ(edit->Text, "A7") << "keys no longer reach an edit that is not focused";

  // Shown text: the caret bar blinks while editing.
  edit->Editing = true;
  platform::AdvanceClock(1000);
  const std::string first = edit->ShownText();
  platform::AdvanceClock(1000);
  const std::string second = edit->ShownText();
  // Where the blinking starts depends on the clock, so the test asks for two different texts, one
  // of them with the bar, and not for an order.
  EXPECT_NE(first, second);
  EXPECT_TRUE(first == "A7|" || second == "A7|");
}

TEST_F(ControlsTest, GridKeepsOnlyTheCellsWritten) {
  auto* grid = new TGPCustomGrid(screen, 200);
  grid->ColCount = 3;
  grid->RowCount = 4;
  EXPECT_EQ(grid->GetCell(2, 3), "");
  EXPECT_EQ(grid->GetCellObject(1, 1), nullptr);
  EXPECT_EQ(grid->StoredRows(), 0u) << "reading creates nothing";
  EXPECT_EQ(grid->RowView(3), nullptr);

  grid->SetCell(0, 3, "left");
  EXPECT_EQ(grid->StoredRows(), 1u);
  ASSERT_NE(grid->RowView(3), nullptr);
  ASSERT_NE(grid->ColumnView(0), nullptr);
  EXPECT_EQ(grid->ColumnView(1), nullptr);
  TStringGridStrings* row = grid->RowView(3);
  // The view is as long as the grid is wide, although a single cell of the row is stored.
  EXPECT_EQ(row->Count(), 3);
  // Add fills the next empty cell: "left" holds index 0, so the new texts land at 1 and 2, and a
  // full row answers -1.
  EXPECT_EQ(row->Add("middle"), 1);
  EXPECT_EQ(row->Add("right"), 2);
  EXPECT_EQ(row->Add("more"), -1);
  EXPECT_EQ(grid->GetCell(2, 3), "right");
  TStringGridStrings* column = grid->ColumnView(0);
  EXPECT_EQ(column->Count(), 4);
  EXPECT_EQ(column->Get(3), "left");
  // A view's length is fixed by the grid, so inserting and deleting are refused.
  EXPECT_THROW(column->Insert(0, "x"), EInvalidGridOperation);
  EXPECT_THROW(row->Delete(0), EInvalidGridOperation);
  row->Assign({{"a", nullptr}, {"b", screen}});
  EXPECT_EQ(grid->GetCell(0, 3), "a");
  EXPECT_EQ(grid->GetCellObject(1, 3), screen);
  row->Clear();
  EXPECT_EQ(grid->GetCell(0, 3), "");
  EXPECT_EQ(grid->GetCellObject(1, 3), nullptr);
  // A view with index 0 belongs to no row or column and is empty.
  TStringGridStrings empty(grid, 0);
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(ControlsTest, GridCellsAreHitWhereTheyLie) {
  auto* grid = new TGPCustomGrid(screen, 200);
  grid->ColCount = 1;
  grid->RowCount = 6;
  grid->FixedRows = 1;
  grid->PatternWidth = 150;
  grid->PatternHeight = 30;
  grid->Left = 100;
  grid->Top = 50;
  // A header strip 150 wide puts column 0 at x = 250. Rows are 30 high from y = 50, so y = 115
  // falls in row 2, which covers 110 to 139. Row 5 ends at 229, which makes 230 the first point
  // below the grid.
  EXPECT_EQ(grid->CellAt(260, 115), (TPoint{0, 2}));
  EXPECT_EQ(grid->CellAt(240, 115), (TPoint{-1, -1})) << "the row header strip is no cell";
  EXPECT_EQ(grid->CellAt(260, 230), (TPoint{-1, -1}));
}

TEST_F(ControlsTest, GridEditsACellThroughItsEditorAndTheKeysGoToTheGrid) {
  auto* grid = new TGPCustomGrid(screen, 200);
  grid->Name = "CG_Keys";
  grid->ColCount = 1;
  grid->RowCount = 6;
  grid->FixedRows = 1;
  grid->PatternWidth = 150;
  grid->PatternHeight = 30;
  grid->Left = 100;
  grid->Top = 50;
  grid->NameEdit = "E_Cell";
  grid->SetCell(0, 2, "LEFT");
  auto* editor = new TGPEdit(screen, 200);
  editor->Name = "E_Cell";
  editor->PatternWidth = 150;
  editor->PatternHeight = 30;
  std::vector<std::string> journal;
  grid->OnGPClick = TNotifyEvent([&](TObject*) { journal.push_back("click"); });
  grid->OnGPExit = TNotifyEvent([&](TObject*) { journal.push_back("exit"); });
  // The program's key handler writes the editor and ends the edit on Enter.
  grid->OnGPKeyDown = TKeyEvent([&](TObject*, uint16_t& key, uint8_t) {
    if (key == 13) {
      grid->EndEdit(true);
    } else {
      grid->Editor->Text = std::string(1, static_cast<char>(key));
    }
    key = kKeyConsumed;
  });
  ShowScreen();             // the grid is shown for its screen, where it finds its editor
  editor->Visible = false;  // as the screen's show handler leaves it

  // A tick moves the screens before it draws them: the press is seen by the grid's Move over
  // the cell the last drawn frame found under the pointer.
  auto clickCell = [&] {
    Press(false);
    DrawFrame();
    Press(true);
    screen->Move(0, TRect{}, nullptr);
    DrawFrame();
    Press(false);
  };
  PointAt(260, 115);
  clickCell();
  EXPECT_EQ(grid->HoverCol, 0);
  EXPECT_EQ(grid->HoverRow, 2);
  ASSERT_EQ(grid->Editor, editor);
  EXPECT_TRUE(editor->Visible);
  EXPECT_EQ(editor->Left, 250);
  EXPECT_EQ(editor->Top, 110);
  // The editor opens with a question mark and not with the cell's "LEFT".
  EXPECT_EQ(editor->Text, "?");
  EXPECT_EQ(kernel->FocusedControl, grid) << "the grid, not its editor, takes the keys";
  EXPECT_EQ(grid->EditRow, 2);

  uint16_t key = 'R';
  kernel->KeyDown(nullptr, key, 0);
  EXPECT_EQ(editor->Text, "R");
  key = 13;
  kernel->KeyDown(nullptr, key, 0);
  EXPECT_EQ(grid->GetCell(0, 2), "R");
  EXPECT_FALSE(editor->Visible);
  EXPECT_EQ(grid->EditRow, -1);
  EXPECT_EQ(kernel->FocusedControl, nullptr);

  // Opened again and committed without typing: the cell keeps its text.
  platform::AdvanceClock(1000);
  clickCell();
  EXPECT_TRUE(editor->Visible);
  // The untouched question mark is not written to the cell.
  grid->EndEdit(true);
  EXPECT_EQ(grid->GetCell(0, 2), "R");
  EXPECT_EQ(journal, (std::vector<std::string>{"click", "exit", "click", "exit"}));
}

TEST_F(ControlsTest, GridWithoutEditorReportsEachAcceptedClick) {
  auto* grid = new TGPCustomGrid(screen, 200);
  grid->ColCount = 1;
  grid->RowCount = 2;
  grid->PatternWidth = 100;
  grid->PatternHeight = 20;
  int clicks = 0;
  grid->OnGPClick = TNotifyEvent([&](TObject*) { ++clicks; });
  ShowScreen();
  // Rows are 20 high, so with the grid at the top of the screen y = 25 falls in row 1.
  PointAt(10, 25);
  DrawFrame();
  Press(true);
  for (int tick = 0; tick < 13; ++tick) {  // held for 1.3 s at one tick per 100 ms
    platform::AdvanceClock(100);
    screen->Move(0, TRect{}, nullptr);
    DrawFrame();
  }
  EXPECT_EQ(grid->CurrentRow(), 1);
  // The first tick clicks at 100 ms. A repeat after exactly 600 ms would give clicks at 700 and
  // 1300 as well, three in all, so the interval has to be exceeded here too.
  EXPECT_EQ(clicks, 2);
}

}  // namespace
