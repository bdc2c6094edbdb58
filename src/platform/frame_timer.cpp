/*
 * Decides when a tick is due and runs its handler, working from times the caller passes in. A loop
 * asks MillisecondsToNextTick how long to sleep, then calls Poll, which sets the first deadline,
 * moves it on and runs the handler. The clock behind NowMs is a process-wide switch between the
 * steady clock and a count moved by hand.
 */
#include "platform/frame_timer.h"

#include <chrono>

namespace platform {

namespace {
bool stepped = false;
uint64_t steppedNow = 0;
}  // namespace

uint64_t NowMs() {
  if (stepped) return steppedNow;
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void UseSteppedClock(uint64_t startMs) {
  stepped = true;
  steppedNow = startMs;
}

void AdvanceClock(uint64_t ms) { steppedNow += ms; }

void UseSystemClock() { stepped = false; }

bool ClockStepped() { return stepped; }

void FrameTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Forgetting the schedule makes the first Poll after enabling tick at once.
  scheduled_ = false;
  resting_ = false;
}

void FrameTimer::Rest(uint64_t nowMs, uint32_t ms) {
  resting_ = true;
  restEnd_ = nowMs + ms;
}

void FrameTimer::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  const Handler& h = active ? onActivate_ : onDeactivate_;
  if (h) h();
}

uint32_t FrameTimer::MillisecondsToNextTick(uint64_t nowMs) const {
  if (!enabled_) return 1000;
  if (resting_) return nowMs < restEnd_ ? static_cast<uint32_t>(restEnd_ - nowMs) : 0;
  if (!scheduled_ || nowMs >= nextTick_) return 0;
  return static_cast<uint32_t>(nextTick_ - nowMs);
}

bool FrameTimer::Poll(uint64_t nowMs) {
  if (!enabled_) return false;
  if (resting_) {
    if (nowMs < restEnd_) return false;
    resting_ = false;
  }
  if (!scheduled_) {
    scheduled_ = true;
    nextTick_ = nowMs;
  }
  if (nowMs < nextTick_) return false;
  // Keep a steady cadence; after a long stall start afresh instead of catching up in a burst.
  nextTick_ += interval_;
  // With an interval of 40 and a tick due at 1000, a Poll at 1070 leaves 1040, due at once; a Poll
  // at 1100 gives 1140.
  if (nextTick_ + interval_ < nowMs) nextTick_ = nowMs + interval_;
  // Runs after the deadline has moved, so a Rest or SetEnabled made inside the handler stands.
  if (onTimer_) onTimer_();
  return true;
}

void FrameTimer::FrameDrawn(uint64_t nowMs) {
  if (secondStart_ == 0) secondStart_ = nowMs;
  ++framesThisSecond_;
  if (nowMs - secondStart_ >= 1000) {
    frameRate_ = framesThisSecond_;
    framesThisSecond_ = 0;
    secondStart_ = nowMs;
  }
}

}  // namespace platform
