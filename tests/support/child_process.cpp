/*
 * Starts a program with its output in a file, follows it by polling and ends it when its object
 * goes. The constructor prepares environment and file descriptors and spawns; after that Wait is
 * the one place that collects the exit status, and Running, Signal, WaitForOutput and the
 * destructor all go through it. RunAndCapture and RunProgram wrap one object for programs that run
 * to their end.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

// Inherited variables named in the changes are left out first and the new values appended after,
// so a changed name never stands twice. A name mapped to std::nullopt is left out and not added
// back.
std::vector<std::string> MergedEnvironment(const EnvironmentChanges& changes) {
  std::vector<std::string> result;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) result.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) result.push_back(name + "=" + *value);
  return result;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn is
// done. The closing null is the end mark that argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, const EnvironmentChanges& environment,
                           std::string outputFile)
    : outputFile_(std::move(outputFile)) {
  // Copies of the game on one user data folder see each other as the running copy: unless the test
  // names them, every child gets a data folder and a registry store of its own.
  EnvironmentChanges changes = environment;
  // Asking to remove TEZBROLIN_DATA counts as naming it, so no private folder is made then either.
  if (!changes.count("TEZBROLIN_DATA") && std::getenv("TEZBROLIN_DATA") == nullptr) {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char folder[] = "/tmp/tzb-child-XXXXXX";
    if (::mkdtemp(folder) != nullptr) {
      privateFolder_ = folder;
      changes["TEZBROLIN_DATA"] = privateFolder_ + "/data";
      if (!changes.count("TEZBROLIN_REGISTRY")) changes["TEZBROLIN_REGISTRY"] = privateFolder_ + "/user.reg";
    }
  }
  std::vector<std::string> env = MergedEnvironment(changes);
  std::vector<char*> argp = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the opening of descriptor 1. Both descriptors then share one file position, so
  // error text and normal output don't overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // On failure pid_ becomes -1, which makes Started and Running false and lets Wait return at
  // once.
  if (posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // Asked politely first, so that a server removes its lock and socket files.
  if (Running()) ::kill(pid_, SIGTERM);
  if (Running() && Wait(3000) == -1) {
    ::kill(pid_, SIGKILL);
    // Collects the killed child, so it doesn't stay behind as a zombie.
    Wait(5000);
  }
  if (!privateFolder_.empty()) {
    std::error_code ec;
    // Runs after the waiting above, while the error code overload keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::remove_all(privateFolder_, ec);
  }
}

int ChildProcess::Wait(int timeoutMs) {
  // A child can be collected only once, so later calls answer from the stored status.
  if (status_) return *status_;
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    // WNOHANG returns at once, so a timeout of 0 makes a single check. A child ended by SIGKILL
    // (9) gives 128 + 9 = 137.
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return *status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool ChildProcess::Running() { return pid_ > 0 && Wait(0) == -1; }

void ChildProcess::Signal(int signal) {
  if (Running()) ::kill(pid_, signal);
}

std::string ChildProcess::Output() const {
  std::ifstream in(outputFile_, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads the whole file again each round. Once the program has ended, one more read catches text
// written between the last read and the Running check.
bool ChildProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Output().find(text) == std::string::npos) {
    // A program that ended writes nothing more.
    if (!Running()) return Output().find(text) != std::string::npos;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string RunAndCapture(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                          int timeoutMs) {
  char path[] = "/tmp/tzb-test-capture-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return "";
  ::close(fd);
  std::string output;
  {
    // The inner scope ends the child before the file is unlinked. The captured text includes
    // standard error, which the constructor sends to the same file.
    ChildProcess child(argv, environment, path);
    if (child.Wait(timeoutMs) == 0) output = child.Output();
  }
  ::unlink(path);
  return output;
}

bool RunProgram(const std::vector<std::string>& argv, const std::string& outputFile, int seconds) {
  ChildProcess child(argv, {}, outputFile);
  // After a timeout Wait gives -1, so the result is false and the child's destructor ends the
  // program.
  return child.Started() && child.Wait(seconds * 1000) == 0;
}

bool ProgramAvailable(const std::string& program) {
  const char* pathVar = std::getenv("PATH");
  std::stringstream folders(pathVar ? pathVar : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace test_support
