/*
 * Timestamps each start-up step on the monotonic clock, so a change of the wall clock cannot
 * distort the times.
 */
#include "platform/sys/startup_trace.h"

#include <time.h>

#include <cstdio>
#include <string>

#include "platform/sys/trace.h"

namespace platform {
namespace {

double Milliseconds(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Taken while the program's statics are made, before main runs.
const double gFirstMoment = Milliseconds(CLOCK_MONOTONIC);
// The processor time already used when this static is made, which is what the first trace line
// reports.
const double gLoadingCpu = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);

}  // namespace

void TraceStep(std::string_view step) {
  if (!Tracing()) return;
  // A step ending at 21.7 ms after one at 17.6 ms prints +4.1; the first step counts from
  // gFirstMoment.
  static double last = gFirstMoment;
  static bool first = true;
  if (first) {
    first = false;
    char line[96];
    std::snprintf(line, sizeof line,
                  "startup: loading the program and its libraries %.1f ms of processor time", gLoadingCpu);
    Trace(line);
  }
  const double now = Milliseconds(CLOCK_MONOTONIC);
  char times[64];
  std::snprintf(times, sizeof times, " +%.1f ms (at %.1f ms)", now - last, now - gFirstMoment);
  last = now;
  Trace("startup: " + std::string(step) + times);
}

}  // namespace platform
