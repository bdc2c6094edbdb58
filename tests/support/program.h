// The player's program in the test's own process: the real main form with its start-up, screens,
// menu handlers, messages and shutdown on the headless backend, driven tick by tick through the
// whole-game runner. Each test gets a user data folder and a registry store of its own; the
// program starts up to its main menu.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/simulation.h"

class TGPStructure;

class ProgramTest : public ::testing::Test {
 protected:
  // Virtual-key codes the tests press.
  static constexpr uint16_t kEnter = 13;
  static constexpr uint16_t kEscape = 27;
  static constexpr uint16_t kF1 = 112;
  static constexpr uint16_t kF2 = 113;
  static constexpr uint16_t kF8 = 119;

  void SetUp() override;
  void TearDown() override;
  // Starts the program; tests that change the options first call it themselves.
  void StartProgram();

  // Whether the runner confirms messages a while after they appear (it does unless told).
  void Answering(bool on);
  // Ticks with nothing pressed, the pointer where it is.
  void Idle(int64_t ticks);
  // A key pressed for a tick and released, then `after` ticks for the program to answer.
  void Press(uint16_t key, int64_t after = 5);
  // The pointer moves onto a point, the left button goes down and up there.
  void ClickAt(int32_t x, int32_t y, int64_t after = 5);
  // A click in the middle of the named element of the screens.
  void Click(const std::string& element, int64_t after = 5);
  // A click on a cell of the named grid.
  void ClickCell(const std::string& grid, int32_t col, int32_t row, int64_t after = 5);
  // Letters and digits typed into the focused field, one key a tick.
  void Type(const std::string& text);
  // The middle of the named element, where clicks on it land.
  TPoint Middle(const std::string& element);
  // One tick of this input.
  void Input(const TInputLine& line);

  TGPStructure* Element(const std::string& name);
  bool Shown(const std::string& screen);
  // The one top-level screen that shows now, "" for none.
  std::string ShownScreen();
  TDlg_Tezbrolin& Form() { return sim->Form(); }
  TGPKernel& Kernel() { return sim->Kernel(); }
  bool InPlay() const;

  TSimOptions options;
  std::unique_ptr<TSimulation> sim;
  std::string folder;  // the test's data folder and store live here

 private:
  TInputLine last_;
};
