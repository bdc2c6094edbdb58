#include "online/message.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "online/defaults.h"

extern char** environ;

namespace kolvatra {
namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// xmessage reads the text from a file of ours, so no part of it is ever taken as an option.
bool ShowWithDialogProgram(const std::string& text) {
  std::string file = TemporaryFolder() + "/kolvatra-message-XXXXXX";
  const int fd = ::mkstemp(file.data());
  if (fd < 0) return false;
  const std::string body = text + "\n";
  const bool written = ::write(fd, body.data(), body.size()) == ssize_t(body.size());
  ::close(fd);
  bool shown = false;
  if (written) {
    char* argv[] = {const_cast<char*>("xmessage"),
                    const_cast<char*>("-center"),
                    const_cast<char*>("-buttons"),
                    const_cast<char*>("OK:0"),
                    const_cast<char*>("-default"),
                    const_cast<char*>("OK"),
                    const_cast<char*>("-file"),
                    file.data(),
                    nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xmessage", nullptr, nullptr, argv, environ) == 0) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      // A dialog that could not open its window exits with an error: the text is not shown yet.
      shown = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  ::unlink(file.c_str());
  return shown;
}

}  // namespace

void ShowMessage(const std::string& text) {
  if (HasDisplay() && ShowWithDialogProgram(text)) return;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace kolvatra
