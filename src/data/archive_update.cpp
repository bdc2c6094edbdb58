#include "data/archive_update.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "data/resource_archive.h"
#include "data/streams.h"
#include "platform/sys/paths.h"

bool UpdateArchiveFile(const std::string& path, const std::function<bool(TGPResource&)>& change) {
  try {
    // The exclusive open keeps a second writer out while this one reads, changes and replaces.
    TFileStream original(path, fmOpenReadWrite);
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
