#pragma once
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A program started for a test, with its own environment and its standard output and error
// going to one file. The destructor ends it if it still runs.
class ChildProcess {
 public:
  // `environment` changes the test's own environment: a value of std::nullopt removes the variable.
  ChildProcess(std::vector<std::string> argv,
               const std::map<std::string, std::optional<std::string>>& environment, std::string outputFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit status once it ended within `timeoutMs`; -1 when still running, 128 + signal when killed.
  int Wait(int timeoutMs);
  bool Running();
  std::string Output() const;
  // Waits until the output contains `text`; false after `timeoutMs`.
  bool WaitForOutput(const std::string& text, int timeoutMs);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outputFile_;
};

// Runs a program to its end, waiting up to timeoutMs, and returns its standard output ("" when it
// could not run, failed or did not end in time).
std::string RunAndCapture(const std::vector<std::string>& argv,
                          const std::map<std::string, std::optional<std::string>>& environment,
                          int timeoutMs = 10000);

// True when `program` is found on PATH.
bool ProgramAvailable(const std::string& program);

}  // namespace e2e
