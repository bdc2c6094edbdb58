#include "platform/sys/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

extern char** environ;

namespace platform {

bool OpenDocument(const std::string& target) {
  if (target.empty()) return false;
  // A run without a screen has no desktop to show the document on: it is named instead.
  if (const char* backend = std::getenv("TEZBROLIN_BACKEND"); backend && std::string_view(backend) == "headless") {
    std::fprintf(stderr, "open: %s\n", target.c_str());
    return true;
  }
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // Collect the handler's exit in the background so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace platform
