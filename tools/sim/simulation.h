// The game as the player runs it, minus the window: the program's own main form, its start-up,
// screens, menus, messages, awards, top-list hand-over and shutdown, on the headless backend.
// Only the clock (stepped a tick at a time, as fast as the caller asks) and the input (a script
// or the autopilot) are put in. tezbrolin-sim and the benchmarks play through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/headless/headless_display.h"

struct TSimOptions {
  std::string Subject;  // a subject file of the resource folder
  int32_t Difficulty = 1;
  int32_t Level = 0;
  std::string Player = "Sim";
  uint32_t Seed = 1;
  int64_t Ticks = 10000;
  bool TicksGiven = false;
  bool UntilEnd = false;
  std::string InputFile;
  bool Autopilot = false;
  int32_t SaveSlot = 0;
  int32_t LoadSlot = 0;
  std::string FramesFolder;
  int64_t Every = 1;
  bool CheckLevels = false;
  bool Again = false;
  int64_t PoolsEvery = 0;
};

// One tick of scripted input.
struct TInputLine {
  std::vector<uint16_t> Keys;
  int32_t X = 400;
  int32_t Y = 300;
  uint8_t Buttons = 0;
  // A line that only switches the answering of messages on or off; it takes no tick.
  enum { None, AnswerOn, AnswerOff } Answer = None;
};

// One line on standard error, exit status 2: what the simulation does with input it cannot play.
[[noreturn]] void Fail(const std::string& line);

class TSimulation {
 public:
  // Starts the program up to its main menu; nothing is played yet.
  explicit TSimulation(const TSimOptions& options);
  ~TSimulation();
  TSimulation(const TSimulation&) = delete;
  TSimulation& operator=(const TSimulation&) = delete;

  // A new game at the level, of the options' subject or of `subjectFile`, begun as the new-game
  // screen begins it; a running game is thrown away first.
  void StartGame(int32_t level);
  void StartGame(int32_t level, const std::string& subjectFile);
  // Continues a saved game; a line on standard error and exit status 2 when it cannot.
  void LoadGame(int32_t slot);
  bool SaveGame(int32_t slot);

  // One tick: the scripted line, else the autopilot when it is on; the answer to a message that
  // has waited long enough; then one turn of the program's loop with the clock a tick on. A line
  // that switches the answers only does that.
  void Tick(const TInputLine* line);
  // Ticks until no message waits to be answered (at most `limit` ticks).
  void AnswerMessages(int64_t limit);

  int64_t Games() const { return games_; }
  int32_t LevelCount() const;
  bool GameEnded() const;
  bool Closed() const { return form_.Terminated(); }
  int32_t LevelsCleared() const;
  int64_t Ticks() const { return ticks_; }
  // Lives lost in the game now played.
  int32_t LivesLost() const { return livesLost_; }
  TGPKernel& Kernel() { return *form_.Kernel; }
  TDlg_Tezbrolin& Form() { return form_; }

  // The line printed at the end.
  std::string Summary();

 private:
  void Apply(const TInputLine& line);
  void Push(platform::Event::Kind kind, uint16_t key, uint8_t button, int32_t x, int32_t y);
  TInputLine Autopilot();
  // Enter, a little while after a message screen came up, as a player reads and confirms it.
  void Answer(TInputLine& line);
  bool MessageShown() const;
  // Steps the program until its main menu is up (`shown`) or gone.
  void SettleMenu(bool shown);
  void WriteFrame();

  const TSimOptions& options_;
  platform::HeadlessDisplay* display_;  // owned by the form
  TDlg_Tezbrolin form_;
  std::string subjectFile_;
  TInputLine last_;
  bool answering_ = true;
  int64_t messageShownAt_ = -1;
  int64_t ticks_ = 0;
  int64_t games_ = 0;
  int32_t lastLives_ = 0;
  int32_t livesLost_ = 0;
};
