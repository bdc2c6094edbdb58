#pragma once
#include <memory>
#include <string>

#include "support/child_process.h"

namespace test_support {

// A virtual X server for the tests that run the game in a real window. The display number is
// taken from a high range that depends on the process id, away from the low numbers that people
// and other tools start servers on by hand (a server of theirs that ends removes the socket of
// the same number). The server is ready when a client gets an answer, not merely when its socket
// exists; it ends with this object.
class VirtualScreen {
 public:
  // The server's own output goes to `logFile`.
  explicit VirtualScreen(const std::string& logFile);

  const std::string& Display() const { return display_; }  // empty when no server started

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace test_support
