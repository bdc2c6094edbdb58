/*
 * Plays the whole program the way a user would: SetUp prepares a private folder and registry
 * store, StartProgram creates the simulation, and nearly every action becomes TInputLine ticks
 * sent through Input. Element searches the kernel's tree of screens by name, and Middle turns the
 * found element into the point where Click presses. StartProgram must come before any input or
 * query, since these use sim unchecked.
 */
#include "support/program.h"

#include <cstdlib>
#include <filesystem>

#include "app/game_session.h"
#include "com/guid.h"
#include "com/internet_game.h"
#include "engine/kernel.h"
#include "platform/sys/registry.h"
#include "ui/controls.h"
#include "ui/grid.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = (fs::path(TZB_TEST_TMP) / (std::string("program-") + test->test_suite_name() + "-" + test->name()))
               .string();
  // Parameterised tests have slashes in their names. Those behind the base folder and its
  // separator become underscores, so each test gets one folder directly below it.
  for (char& c : folder)
    if (c == '/' && &c > folder.data() + std::string(TZB_TEST_TMP).size()) c = '_';
  // Clears what an interrupted earlier run may have left behind.
  fs::remove_all(folder);
  fs::create_directories(folder);
  ::setenv("TEZBROLIN_DATA", (fs::path(folder) / "data").c_str(), 1);
  ::setenv("TEZBROLIN_REGISTRY", (fs::path(folder) / "user.reg").c_str(), 1);
  // The online library as an installed game finds it: registered under its class identifier.
  platform::Registry store;
  // Opened after the environment variables are set, so that the entry goes to this test's own
  // store.
  if (store.OpenKey(
          "\\Software\\Classes\\CLSID\\" + com::GuidToString(CLSID_InternetGame) + "\\InprocServer32", true))
    store.WriteString("", TZB_BIN_DIR "/libkolvatra.so");
  // Defaults only: nothing reads them before StartProgram, so a test can still change them.
  options.Subject = "Testfield.ig";
  options.Player = "Tester";
}

void ProgramTest::TearDown() {
  // The program goes first, as its data and store live in the folder removed next.
  sim.reset();
  fs::remove_all(folder);
}

void ProgramTest::StartProgram() { sim = std::make_unique<TSimulation>(options); }

void ProgramTest::Input(const TInputLine& line) {
  // Remembers the pointer position, which Idle and Press repeat so that the pointer doesn't jump.
  last_ = line;
  sim->Tick(&last_);
}

void ProgramTest::Answering(bool on) {
  TInputLine line;
  line.Answer = on ? TInputLine::AnswerOn : TInputLine::AnswerOff;
  // Takes one tick but bypasses Input, leaving the pointer position in last_ as it was.
  sim->Tick(&line);
}

void ProgramTest::Idle(int64_t ticks) {
  // An empty key list and button 0 also release whatever the previous tick held down.
  for (int64_t t = 0; t < ticks; ++t) Input(TInputLine{{}, last_.X, last_.Y, 0});
}

void ProgramTest::Press(uint16_t key, int64_t after) {
  // The release comes with the next input, so with `after` = 0 the key is still down on return.
  Input(TInputLine{{key}, last_.X, last_.Y, 0});
  Idle(after);
}

void ProgramTest::ClickAt(int32_t x, int32_t y, int64_t after) {
  // The pointer settles on the element for a frame before the button goes down, as a hand does.
  Input(TInputLine{{}, x, y, 0});
  Input(TInputLine{{}, x, y, 0});
  // Held for two ticks and released in the next. With the two ticks of settling, a click takes
  // five ticks plus `after`.
  Input(TInputLine{{}, x, y, 1});
  Input(TInputLine{{}, x, y, 1});
  Input(TInputLine{{}, x, y, 0});
  Idle(after);
}

TPoint ProgramTest::Middle(const std::string& element) {
  auto* e = dynamic_cast<TGPInterface*>(Element(element));
  if (e == nullptr) return TPoint{-1, -1};
  // For a centred control this is an offset from the middle of the 800 x 600 picture. A 100 x 40
  // button at (0, 50) starts at (350, 330), so its middle is (400, 350).
  TPoint p = e->AbsolutePosition();
  // A centred control stands in the middle of the picture, wherever its own place says.
  if (auto* button = dynamic_cast<TGPButton*>(e); button && button->Alignment == gaCenter)
    p = TPoint{400 - e->PatternWidth / 2 + p.X, 300 - e->PatternHeight / 2 + p.Y};
  int32_t width = e->PatternWidth;
  int32_t height = e->PatternHeight;
  // A track bar is measured by its own Width, and by its Height when that is above 0, instead of
  // by its pattern.
  if (auto* bar = dynamic_cast<TGPTrackBar*>(e)) {
    width = bar->Width;
    height = bar->Height > 0 ? bar->Height : height;
  }
  return TPoint{p.X + width / 2, p.Y + height / 2};
}

void ProgramTest::Click(const std::string& element, int64_t after) {
  TGPStructure* e = Element(element);
  // A failed ASSERT leaves only this method; the calling test carries on unless it checks for the
  // failure.
  ASSERT_NE(e, nullptr) << "no element " << element;
  ASSERT_TRUE(e->Visible) << element << " is not shown";
  const TPoint p = Middle(element);
  ClickAt(p.X, p.Y, after);
}

void ProgramTest::ClickCell(const std::string& grid, int32_t col, int32_t row, int64_t after) {
  auto* g = dynamic_cast<TGPCustomGrid*>(Element(grid));
  ASSERT_NE(g, nullptr) << "no grid " << grid;
  // Asks the grid itself, point by point, so no cell layout is repeated here. Steps of 2 pixels
  // may meet the corner one pixel late.
  for (int32_t y = 0; y < 600; y += 2)
    for (int32_t x = 0; x < 800; x += 2)
      if (const TPoint cell = g->CellAt(x, y); cell.X == col && cell.Y == row) {
        // The middle of the cell: the first point found is its top-left corner.
        ClickAt(x + g->PatternWidth / 2, y + g->PatternHeight / 2, after);
        // Without this, every further point inside the cell would be clicked too.
        return;
      }
  ADD_FAILURE() << grid << " has no cell " << col << "," << row;
}

void ProgramTest::Type(const std::string& text) {
  // The character code serves as key code; the two agree for digits and capital letters.
  for (char c : text) Press(static_cast<uint16_t>(c), 1);
}

TGPStructure* ProgramTest::Element(const std::string& name) {
  // Works as a stack, so the last screen and its children are searched first, which decides
  // between equal names. Hidden elements are found as well.
  std::vector<TGPStructure*> pending(Kernel().Interfaces.begin(), Kernel().Interfaces.end());
  while (!pending.empty()) {
    TGPStructure* element = pending.back();
    pending.pop_back();
    if (element->Name == name) return element;
    pending.insert(pending.end(), element->Interfaces.begin(), element->Interfaces.end());
  }
  return nullptr;
}

bool ProgramTest::Shown(const std::string& screen) {
  TGPStructure* e = Element(screen);
  // Looks at the element's own flag, not at those of the screens around it.
  return e != nullptr && e->Visible;
}

std::string ProgramTest::ShownScreen() {
  std::string shown;
  // Several visible forms are joined as "A+B", so a comparison with one name fails when another
  // form is open too.
  for (TGPStructure* screen : Kernel().Interfaces)
    if (screen->Visible && screen->Is("TGPForm")) shown += (shown.empty() ? "" : "+") + screen->Name;
  return shown;
}

bool ProgramTest::InPlay() const {
  // The session is tested before GameOver is read, since there may be none.
  return sim->Form().Kernel->Condition == ck_Play && sim->Form().Session && !sim->Form().Session->GameOver;
}
