#pragma once
#include <cstdint>

namespace platform {

// An SDL event of our own that only wakes the frame loop from its wait: sent, from any thread,
// when something the game waits for happens outside the window (the piece of music ended).
uint32_t WakeEventType();
void PushWake();

}  // namespace platform
