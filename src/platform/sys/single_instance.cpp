#include "platform/sys/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sys/paths.h"

namespace platform {
namespace {

// False when the path and its closing zero do not fit sun_path: with Linux's 108 bytes, 107
// characters pass and 108 do not. The memset supplies that zero.
bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

SingleInstance::SingleInstance(std::string name, std::string folder, std::string lockFolder)
    : name_(std::move(name)), folder_(folder.empty() ? RuntimeFolder(name_) : std::move(folder)) {
  if (!lockFolder.empty()) {
    lockPath_ = lockFolder + "/running.lock";
    lockFolder_ = std::move(lockFolder);
  } else if (!folder_.empty())
    lockPath_ = folder_ + "/" + name_ + ".lock";
}

SingleInstance::~SingleInstance() {
  if (socketFd_ >= 0) {
    ::close(socketFd_);
    ::unlink(SocketPath().c_str());
  }
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

std::string SingleInstance::RuntimeFolder(const std::string& name) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
  // /tmp is shared by every user: use a folder of our own, and only when it really is ours.
  const std::string folder = "/tmp/" + name + "-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  // lstat does not follow a symbolic link, so a link under this name fails the directory test. The
  // empty result makes BecomeFirst report failure.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return "";
  return folder;
}

std::string SingleInstance::NameForFolder(const std::string& name, const std::string& folder) {
  if (folder.empty()) return name;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  std::string key = path.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  // A short fixed-width digest keeps the socket's path within the address limit whatever the
  // folder's length (FNV-1a, 64 bits).
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return name + "-" + digits;
}

std::string SingleInstance::MessageName(const std::string& name, Message message) {
  return name + (message == Message::Restore ? "_Restore" : "_Terminate");
}

bool SingleInstance::BecomeFirst() {
  failed_ = false;
  if (lockPath_.empty()) {
    failed_ = true;
    return true;
  }
  std::error_code ec;
  if (!lockFolder_.empty()) std::filesystem::create_directories(lockFolder_, ec);
  lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) {
    failed_ = true;
    return true;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(lockFd_);
    lockFd_ = -1;
    failed_ = !taken;
    return !taken;
  }
  // We hold the folder: a temporary file in it belongs to a write that was cut short.
  if (!lockFolder_.empty()) RemoveInterruptedWrites(lockFolder_);
  // What the lock file said belongs to a copy that has ended, and so does a socket file left behind.
  if (::ftruncate(lockFd_, 0) != 0) return true;
  std::string listening = "-";  // no socket: a later copy need not wait for one
  sockaddr_un addr;
  const std::string socketPath = folder_.empty() ? "" : SocketPath();
  if (!socketPath.empty() && MakeAddress(socketPath, addr)) {
    ::unlink(socketPath.c_str());
    socketFd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socketFd_ >= 0) {
      const mode_t old = ::umask(0077);
      const int bound = ::bind(socketFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
      ::umask(old);
      if (bound == 0) {
        listening = socketPath;
      } else {
        ::close(socketFd_);
        socketFd_ = -1;
      }
    }
  }
  listening += '\n';
  // Without it a later copy finds no socket named and falls back to the runtime folder's.
  [[maybe_unused]] const ssize_t written = ::pwrite(lockFd_, listening.data(), listening.size(), 0);
  return true;
}

bool SingleInstance::SendTo(const std::string& socketPath, Message message) const {
  sockaddr_un addr;
  if (!MakeAddress(socketPath, addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const std::string text = MessageName(name_, message);
  const ssize_t sent = ::sendto(fd, text.data(), text.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::close(fd);
  return sent == static_cast<ssize_t>(text.size());
}

bool SingleInstance::Signal(Message message) const {
  // The lock file names the socket of the copy that holds it. That copy may have taken the lock a
  // moment ago and not yet opened its socket: it is given two seconds to.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (true) {
    std::string socketPath;
    if (!lockPath_.empty()) {
      std::ifstream lock(lockPath_);
      std::getline(lock, socketPath);
    }
    if (socketPath == "-") return false;
    if (socketPath.empty() && !folder_.empty()) socketPath = SocketPath();
    if (!socketPath.empty() && SendTo(socketPath, message)) return true;
    if (!Held() || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool SingleInstance::Held() const {
  if (lockPath_.empty()) return false;
  const int fd = ::open(lockPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

std::optional<SingleInstance::Message> SingleInstance::Receive() {
  if (socketFd_ < 0) return std::nullopt;
  char buffer[128];
  for (;;) {
    const ssize_t got = ::recv(socketFd_, buffer, sizeof buffer, 0);
    if (got < 0) return std::nullopt;  // nothing waiting
    const std::string text(buffer, static_cast<size_t>(got));
    if (text == MessageName(name_, Message::Restore)) return Message::Restore;
    if (text == MessageName(name_, Message::Terminate)) return Message::Terminate;
    // Anything else is not ours: skip it.
  }
}

}  // namespace platform
