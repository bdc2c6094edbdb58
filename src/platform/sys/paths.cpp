#include "platform/sys/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

void SyncFolder(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileDurably(const std::string& path, const void* bytes, size_t size) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The copy gets the original's permission bits; a new file gets the usual 0644 under the umask.
  struct stat original {};
  if (::stat(path.c_str(), &original) == 0) {
    ::fchmod(fd, original.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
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
  if (in.bad() || !WriteFileDurably(copy, bytes.data(), bytes.size())) return shipped;
  return copy;
}

}  // namespace platform
