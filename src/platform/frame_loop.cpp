#include "platform/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/sys/stop_signals.h"

namespace platform {

namespace {
// A stop signal cannot wake the event wait (its handler may do nothing but note it), so no wait
// is longer than this: the program ends well within a second of the signal.
constexpr int32_t kLongestWaitMs = 250;
}  // namespace

void RunLoopOnce(Display& display, FrameTimer& timer, const std::function<void(const Event&)>& onEvent) {
  Event event;
  if (StopRequested()) {
    onEvent(Event{});  // Quit: the program ends through its own shutdown
    return;
  }
  // A stepped clock does not move while the loop sleeps: such a turn only takes what is queued.
  int32_t wait = ClockStepped()
                     ? 0
                     : std::min(static_cast<int32_t>(timer.MillisecondsToNextTick(NowMs())), kLongestWaitMs);
  // While the clock ticks, every event is answered by the next tick and by nothing before it, so
  // the loop sleeps to the tick and takes what came meanwhile then: one wake-up a tick, however
  // fast the mouse reports. Only a rest (or a stopped clock) is ended by an event.
  if (wait > 0 && timer.Enabled() && !timer.Resting()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    wait = 0;
  }
  while (display.WaitEvent(event, wait)) {
    if (event.Type == Event::Kind::FocusGained) timer.SetActive(true);
    if (event.Type == Event::Kind::FocusLost) timer.SetActive(false);
    timer.Wake();  // whatever the player did is answered by the next tick, at once
    onEvent(event);
    wait = 0;  // drain what is already queued, then tick
  }
  timer.Poll(NowMs());
}

}  // namespace platform
