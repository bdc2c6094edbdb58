#pragma once
#include <functional>

#include "platform/display.h"
#include "platform/frame_timer.h"

namespace platform {

// One turn of the main loop: sleeps until the next tick is due (never spins; while the timer
// rests, or is off, an arriving event ends the sleep), hands every waiting event to `onEvent`,
// turns focus changes into the timer's activate and deactivate, then runs the tick when it is
// due. An event ends the timer's rest. After a stop signal (InstallStopSignals) it hands
// `onEvent` a Quit event instead.
void RunLoopOnce(Display& display, FrameTimer& timer, const std::function<void(const Event&)>& onEvent);

}  // namespace platform
