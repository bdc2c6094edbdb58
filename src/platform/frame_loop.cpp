#include "platform/frame_loop.h"

namespace platform {

void RunLoopOnce(Display& display, FrameTimer& timer, const std::function<void(const Event&)>& onEvent) {
  Event event;
  // A stepped clock does not move while the loop sleeps: such a turn only takes what is queued.
  int32_t wait = ClockStepped() ? 0 : static_cast<int32_t>(timer.MillisecondsToNextTick(NowMs()));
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
