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
  // A run that plays without a desktop (the whole-game runner) names the document instead.
  if (const char* documents = std::getenv("TEZBROLIN_DOCUMENTS");
      documents && std::string_view(documents) == "off") {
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
