#include "platform/sys/paths.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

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
  const std::string wanted(name);
  for (std::filesystem::directory_iterator it(std::string(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (::strcasecmp(entry.c_str(), wanted.c_str()) == 0) return JoinPath(folder, entry);
  }
  return exact;
}

}  // namespace platform
