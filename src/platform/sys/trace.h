#pragma once
#include <string_view>

namespace platform {

// The program's trace: lines on standard error when TEZBROLIN_TRACE is set, so tests and bug
// reports can see how far the program came and why something is missing; the game keeps no log
// file.
bool Tracing();
void Trace(std::string_view line);
// Traces `line` the first time `key` is seen in this process and says nothing after that, for
// faults that would otherwise repeat every frame (a picture that cannot be had, a frame that
// fails to draw).
void TraceOnce(std::string_view key, std::string_view line);

}  // namespace platform
