// Programs started by the tests (the game, the simulator, an X server, a browser, an image
// tool): an argument vector, never a shell, with environment changes and the output in a file.
#pragma once
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Changes to the test's own environment: a value of std::nullopt removes the variable.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// A program started for a test, its standard output and error going to one file and its standard
// input reading nothing. The destructor ends it if it still runs.
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> argv, const EnvironmentChanges& environment, std::string outputFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit status once it ended within `timeoutMs`; -1 when still running, 128 + signal when killed.
  int Wait(int timeoutMs);
  bool Running();
  // Sends `signal` to the program while it runs.
  void Signal(int signal);
  std::string Output() const;
  // Waits until the output contains `text`; false after `timeoutMs` or once it ended without it.
  bool WaitForOutput(const std::string& text, int timeoutMs);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outputFile_;
  std::string privateFolder_;  // the child's own data folder and store, removed at the end
};

// Runs a program to its end, waiting up to timeoutMs, and returns its standard output ("" when it
// could not run, failed or did not end in time).
std::string RunAndCapture(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                          int timeoutMs = 10000);

// Runs a program to its end: true when it exits with 0 within `seconds`; its output goes to `outputFile`.
bool RunProgram(const std::vector<std::string>& argv, const std::string& outputFile, int seconds);

// True when `program` is found on PATH.
bool ProgramAvailable(const std::string& program);

}  // namespace test_support
