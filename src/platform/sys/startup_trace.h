#pragma once
#include <string_view>

namespace platform {

// Start-up as a list of steps in the trace (TEZBROLIN_TRACE): each line says how long the step
// took and when it ended, counted from the program's first moment. The first line also says how
// much processor time went before that moment, loading the program and its libraries.
//   tezbrolin: startup: screens built +4.1 ms (at 21.7 ms)
void TraceStep(std::string_view step);

}  // namespace platform
