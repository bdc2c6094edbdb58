/*
 * Starts a program with posix_spawnp, sends its standard output and error to one file and follows
 * it by process id. Every check on the process goes through Wait, which collects the exit status
 * once and keeps it; the destructor and WaitForOutput call it with 0 to ask whether the program
 * has ended.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace kolvatra_test {

// If the spawn fails, pid_ stays -1 and Started() reports it; nothing is thrown for that.
Child::Child(std::vector<std::string> argv, const EnvironmentChanges& env, std::string outputFile)
    : outputFile_(std::move(outputFile)) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const size_t eq = kv.find('=');
    // Splits at the first equals sign, so "A=b=c" gives A the value "b=c".
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v)
      vars[k] = *v;
    else
      vars.erase(k);
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  // These pointers refer into envStrings and argv, which must stay unchanged until the spawn.
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // File actions run in the order added: standard output must already be the file when it is
  // duplicated.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
  if (pid_ <= 0 || Wait(0) >= 0) return;
  // Asked first, so an X server can clear its lock and socket for the next one.
  ::kill(pid_, SIGTERM);
  if (Wait(3000) >= 0) return;
  ::kill(pid_, SIGKILL);
  Wait(3000);
}

int Child::Wait(int timeoutMs) {
  // A collected process cannot be waited for again, so later calls answer from here.
  if (status_) return *status_;
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    int s = 0;
    if (::waitpid(pid_, &s, WNOHANG) == pid_) {
      // Death by a signal becomes 128 plus its number: SIGTERM, 15, gives 143.
      status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
      return *status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

std::string Child::Output() const {
  std::ifstream in(outputFile_);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Child::WaitForOutput(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Output().find(text) != std::string::npos) return true;
    // Reads the file once more, as the program may have written the text between the read above
    // and its end.
    if (Wait(0) >= 0) return Output().find(text) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A program still running at the limit gives false and is ended by the destructor.
bool RunProgram(const std::vector<std::string>& argv, const std::string& output, int seconds) {
  Child child(argv, {}, output);
  return child.Started() && child.Wait(seconds * 1000) == 0;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const auto candidate = std::filesystem::path(std::string(rest.substr(0, colon))) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    // Without another colon the rest becomes empty, which ends the loop.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return false;
}

}  // namespace kolvatra_test
