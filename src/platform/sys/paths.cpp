#include "platform/sys/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/sys/text.h"

namespace platform {

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder adds no "/", so a bare name stays relative instead of pointing at the root.
  if (!path.empty() && path.back() != '/' && !name.empty() && name.front() != '/') path += '/';
  path += name;
  return path;
}

std::string FindFileIgnoringCase(std::string_view folder, std::string_view name) {
  const std::string exact = JoinPath(folder, name);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  for (std::filesystem::directory_iterator it(std::string(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameTextAscii(entry, name)) return JoinPath(folder, entry);
  }
  return exact;
}

std::string UserDataFolder() {
  std::string folder;
  if (const char* data = std::getenv("TEZBROLIN_DATA"); data && *data) {
    folder = data;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base-directory rules ask.
    folder = JoinPath(xdg, "tezbrolin");
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = JoinPath(home, ".local/share/tezbrolin");
  } else {
    return "";
  }
  if (folder.back() != '/') folder += '/';
  return folder;
}

namespace {

// write() may take fewer bytes than offered, so the rest is offered again until none is left.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Best effort: the rename has already happened, so a failure here does not change the caller's
// result.
void SyncFolder(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A temporary file of a write in progress carries an exclusive lock for as long as its writer
// works on it: one that can be locked, and is not brand new (the writer locks it right after
// making it), was left by a writer that ended halfway.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

int MakeLockedTemporary(std::string& temporary) {
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

// Moves `from` to `to` only when `to` does not exist (EEXIST otherwise), in one step: a rename
// that never replaces, or a link where the file system has no such rename.
bool PlaceNewFile(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return ::link(from.c_str(), to.c_str()) == 0;
}

// "<name>." and the six characters mkstemp puts in place of "XXXXXX".
bool HasTemporaryName(const std::string& name) {
  const size_t dot = name.size() - kTemporarySuffix.size();
  if (name.size() <= kTemporarySuffix.size() || name[dot] != '.') return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool IsLeftoverTemporary(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool leftover = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::time(nullptr) - st.st_mtime >= 2)
    leftover = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return leftover;
}

}  // namespace

std::string SetAsideName(const std::string& path) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string name = path + ".damaged-" + stamp;
  std::error_code ec;
  for (int i = 2; std::filesystem::exists(name, ec); ++i)
    name = path + ".damaged-" + stamp + "-" + std::to_string(i);
  return name;
}

std::string WriteFailureText(int error) {
  if (error == ENOSPC || error == EDQUOT) return "the disk is full";
  if (error == EACCES || error == EPERM || error == EROFS) return "the folder may not be written";
  return error != 0 ? std::strerror(error) : "the file cannot be written";
}

int RemoveInterruptedWrites(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (HasTemporaryName(it->path().filename().string()) && IsLeftoverTemporary(it->path()) &&
        std::filesystem::remove(it->path(), ignored))
      ++removed;
  }
  return removed;
}

bool WriteFileDurably(const std::string& path, const void* bytes, size_t size) {
  std::string temporary = path + std::string(kTemporarySuffix);
  const int fd = MakeLockedTemporary(temporary);
  if (fd < 0) return false;
  // The copy gets the original's permission bits; a new file gets the usual 0644 under the umask.
  struct stat original {};
  if (::stat(path.c_str(), &original) == 0) {
    ::fchmod(fd, original.st_mode & 07777);
  } else {
    ::fchmod(fd, 0666 & ~CurrentUmask());
  }
  const bool written = WriteAll(fd, static_cast<const uint8_t*>(bytes), size) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(path);
  return true;
}

std::string UserDataFile(std::string_view name, std::string_view shippedFolder) {
  const std::string shipped = FindFileIgnoringCase(shippedFolder, name);
  const std::string folder = UserDataFolder();
  if (folder.empty()) return shipped;
  const std::string copy = JoinPath(folder, name);
  std::error_code ec;
  if (std::filesystem::exists(copy, ec)) return copy;
  std::filesystem::create_directories(folder, ec);
  std::ifstream in(shipped, std::ios::binary);
  if (!in) return shipped;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return shipped;
  // Several programs may make the first copy at once, and one of them may already have written
  // into its copy: the copy is linked into place, which never replaces a file that is there.
  std::string temporary = copy + std::string(kTemporarySuffix);
  const int fd = MakeLockedTemporary(temporary);
  if (fd < 0) return shipped;
  const bool written = WriteAll(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) &&
                       ::fchmod(fd, 0666 & ~CurrentUmask()) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  const bool placed = written && closed && PlaceNewFile(temporary, copy);
  const bool taken = placed || (written && closed && errno == EEXIST);
  ::unlink(temporary.c_str());
  if (!taken) return shipped;
  SyncFolder(copy);
  return copy;
}

}  // namespace platform
