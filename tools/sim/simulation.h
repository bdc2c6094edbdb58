// The game as a player would have it, minus the window: the same kernel, session and rules on the
// headless backend, ticked as fast as the caller asks, driven by scripted input or the autopilot.
// tezbrolin-sim and the benchmarks play through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/awards.h"
#include "app/game_session.h"
#include "data/resource_archive.h"
#include "engine/kernel.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"

// The game's tick length: scripted time is counted in ticks of it.
constexpr int64_t kTickMs = 17;

struct TSimOptions {
  std::string Subject;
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
};

// One line on standard error, exit status 2: what the simulation does with input it cannot play.
[[noreturn]] void Fail(const std::string& line);

class TSimulation {
 public:
  TSimulation(const TSimOptions& options, const std::string& resourceFolder, const std::string& subjectFile);
  ~TSimulation();

  void StartGame(int32_t level);
  // The next game, of another subject when `subjectFile` names one.
  void StartGame(int32_t level, const std::string& subjectFile);
  // Continues a saved game; a line on standard error and exit status 2 when it cannot.
  void LoadGame(int32_t slot);
  bool SaveGame(int32_t slot);

  // One tick: the scripted line, else the autopilot when it is on, then the world's tick.
  void Tick(const TInputLine* line);

  int64_t Games() const { return games_; }
  int32_t LevelCount() const;
  bool GameEnded() const;
  bool Closed() const { return closed_; }
  int32_t LevelsCleared() const;
  int64_t Ticks() const { return ticks_; }
  TGPKernel& Kernel() { return *kernel_; }

  // The line printed at the end.
  std::string Summary();

 private:
  void Apply(const TInputLine& line);
  void Push(platform::Event::Kind kind, uint16_t key, uint8_t button, int32_t x, int32_t y);
  TInputLine Autopilot();
  void WriteFrame();

  const TSimOptions& options_;
  platform::HeadlessDisplay display_;
  platform::Input input_;
  std::string subjectFile_;
  std::unique_ptr<TGPResource> archive_;
  std::unique_ptr<TGPKernel> kernel_;
  std::unique_ptr<TGameSession> session_;
  std::unique_ptr<TAwards> awards_;
  TInputLine last_;
  bool scripted_ = false;
  bool closed_ = false;
  int64_t ticks_ = 0;
  int64_t games_ = 0;
};
