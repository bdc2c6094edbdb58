/*
 * The handler sets one atomic flag, which the program polls through StopRequested.
 */
#include "platform/sys/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void NoteStop(int) { gStopRequested.store(true, std::memory_order_relaxed); }

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = &NoteStop;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action separately for each signal once it has arrived;
  // SA_RESTART resumes interrupted calls such as read instead of failing them with EINTR.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool StopRequested() { return gStopRequested.load(std::memory_order_relaxed); }

}  // namespace platform
