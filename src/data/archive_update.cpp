#include "data/archive_update.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "data/resource_archive.h"
#include "data/streams.h"
#include "platform/sys/paths.h"

namespace {

// The file opened under its exclusive lock, as the path names it now. Another writer may hold the
// lock for the moment of its own change: this one waits for it, up to two seconds. A writer that
// replaced the file meanwhile leaves the lock of the old one to this: it opens the new one.
std::unique_ptr<TFileStream> OpenLocked(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (true) {
    try {
      auto file = std::make_unique<TFileStream>(path, fmOpenReadWrite);
      if (file->StillNamedBy(path)) return file;
      if (std::chrono::steady_clock::now() >= deadline) throw EFOpenError("\"" + path + "\" keeps changing");
    } catch (const EFOpenError&) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(path, ec) || std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool UpdateArchiveFile(const std::string& path, const std::function<bool(TGPResource&)>& change) {
  try {
    // The exclusive open keeps a second writer out while this one reads, changes and replaces.
    const std::unique_ptr<TFileStream> locked = OpenLocked(path);
    TFileStream& original = *locked;
    auto memory = std::make_unique<TMemoryStream>(original.ReadBytes(static_cast<size_t>(original.Size())));
    TMemoryStream* bytes = memory.get();
    TGPResource archive(std::move(memory), path);
    if (archive.Status != TGPResource::kStatusOpen || !change(archive)) return false;
    return platform::WriteFileDurably(path, bytes->Data().data(), bytes->Data().size());
  } catch (const std::runtime_error&) {
    // A file that cannot be opened or locked, or a write past an entry's end.
    return false;
  }
}
