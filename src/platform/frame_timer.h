#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// The frame clock of the game: the main loop asks how long it may sleep, then calls Poll, which
// runs the tick handler when the interval has passed. Activation follows window focus.
class FrameTimer {
 public:
  using Handler = std::function<void()>;

  void SetInterval(uint32_t ms) { interval_ = ms == 0 ? 1 : ms; }
  uint32_t Interval() const { return interval_; }
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  void SetOnTimer(Handler h) { onTimer_ = std::move(h); }
  void SetOnActivate(Handler h) { onActivate_ = std::move(h); }
  void SetOnDeactivate(Handler h) { onDeactivate_ = std::move(h); }

  // Window focus changes: raise activate or deactivate once per change.
  void SetActive(bool active);
  bool Active() const { return active_; }

  // Milliseconds until the next tick is due (0 when due now); a large value while disabled.
  uint32_t MillisecondsToNextTick(uint64_t nowMs) const;
  // The handler has nothing to do for `ms`: no tick runs before then unless Wake comes first
  // (an event arrived). The cadence starts afresh afterwards.
  void Rest(uint64_t nowMs, uint32_t ms);
  void Wake() { resting_ = false; }
  bool Resting() const { return resting_; }
  // Runs the handler when a tick is due at `nowMs`; returns true when it ran.
  bool Poll(uint64_t nowMs);
  // Counts a drawn frame; FrameRate() is the drawn frames of the last whole second.
  void FrameDrawn(uint64_t nowMs);
  uint32_t FrameRate() const { return frameRate_; }

 private:
  uint32_t interval_ = 40;
  bool enabled_ = false;
  bool active_ = true;
  uint64_t nextTick_ = 0;
  bool scheduled_ = false;
  bool resting_ = false;
  uint64_t restEnd_ = 0;
  uint64_t secondStart_ = 0;
  uint32_t framesThisSecond_ = 0;
  uint32_t frameRate_ = 0;
  Handler onTimer_, onActivate_, onDeactivate_;
};

// Monotonic milliseconds: the system's, or the stepped clock of a run that counts its own time.
uint64_t NowMs();
// From now on NowMs moves only by AdvanceClock, from `startMs`: a scripted run plays the same
// whatever the machine's speed. Nothing in the game can tell the two clocks apart.
void UseSteppedClock(uint64_t startMs);
void AdvanceClock(uint64_t ms);
void UseSystemClock();
bool ClockStepped();

}  // namespace platform
