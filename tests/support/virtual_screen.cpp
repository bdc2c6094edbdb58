/*
 * Tries display numbers in turn until an X server started on one answers a client, and keeps that
 * server and its name.
 */
#include "support/virtual_screen.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

namespace test_support {

VirtualScreen::VirtualScreen(const std::string& logFile) {
  namespace fs = std::filesystem;
  // Process 1234 starts at 200 + 234 = 434 and tries numbers up to 453.
  const int first = 200 + static_cast<int>(::getpid() % 500);
  for (int n = first; n < first + 20 && display_.empty(); ++n) {
    const std::string number = std::to_string(n);
    if (fs::exists("/tmp/.X11-unix/X" + number) || fs::exists("/tmp/.X" + number + "-lock")) continue;
    const std::string name = ":" + number;
    auto server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        EnvironmentChanges{}, logFile);
    // If the server ends early or never answers, display_ stays empty and the next number is
    // tried.
    for (int i = 0; i < 150 && server->Running(); ++i) {
      if (!RunAndCapture({"xdpyinfo", "-display", name}, {}).empty()) {
        display_ = name;
        server_ = std::move(server);
        break;
      }
      ::usleep(100000);
    }
  }
}

}  // namespace test_support
