/*
 * Looks the environment variable up on every call, so nothing is cached.
 */
#include "platform/sys/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace platform {

bool Tracing() { return std::getenv("TEZBROLIN_TRACE") != nullptr; }

void Trace(std::string_view line) {
  if (!Tracing()) return;
  std::fprintf(stderr, "tezbrolin: %.*s\n", static_cast<int>(line.size()), line.data());
}

void TraceOnce(std::string_view key, std::string_view line) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> seen;
  {
    // The key is recorded even when tracing is off, and the lock is released before the line is
    // written.
    std::lock_guard lock(mutex);
    if (seen.contains(key)) return;
    seen.emplace(key);
  }
  Trace(line);
}

}  // namespace platform
