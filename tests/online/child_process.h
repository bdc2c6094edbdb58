// Programs started by the online tests (a browser, an image tool, an X server, the game): an
// argument vector, never a shell, with environment changes and the output in a file.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kolvatra_test {

using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;  // nullopt removes

class Child {
 public:
  Child(std::vector<std::string> argv, const EnvironmentChanges& env, std::string outputFile);
  ~Child();  // ends it when still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit status once it ended within `timeoutMs`, -1 while it still runs.
  int Wait(int timeoutMs);
  std::string Output() const;
  bool WaitForOutput(const std::string& text, int timeoutMs);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outputFile_;
};

// Runs a program to its end: true when it exits with 0 within `seconds`; its output goes to `output`.
bool RunProgram(const std::vector<std::string>& argv, const std::string& output, int seconds);

bool OnPath(const std::string& program);

}  // namespace kolvatra_test
