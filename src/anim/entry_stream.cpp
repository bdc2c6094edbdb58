/*
 * Turns a section and entry name into a readable stream: the open archive itself once it has
 * located the entry, or a folder file that the returned object owns. Both failure paths end in an
 * empty stream and one trace, keyed by section and entry.
 */
#include "anim/entry_stream.h"

#include <string>

#include "data/resource_archive.h"
#include "data/streams.h"
#include "platform/sys/paths.h"
#include "platform/sys/trace.h"

TEntryStream::TEntryStream() = default;
TEntryStream::TEntryStream(TStream& archive) : stream_(&archive) {}
// stream_ is declared before file_, so it takes the raw pointer before the move empties the
// parameter; with the members swapped it would be null.
TEntryStream::TEntryStream(std::unique_ptr<TStream> file) : stream_(file.get()), file_(std::move(file)) {}
TEntryStream::TEntryStream(TEntryStream&&) noexcept = default;
TEntryStream& TEntryStream::operator=(TEntryStream&&) noexcept = default;
TEntryStream::~TEntryStream() = default;

std::string ResourceFolder() { return platform::JoinPath(platform::ProgramFolder(), "Resource/"); }

void ReportEntryFailure(std::string_view section, std::string_view entry, std::string_view why) {
  std::string key(section);
  key += '/';
  key += entry;
  platform::TraceOnce(key, "\"" + key + "\": " + std::string(why));
}

TEntryStream OpenEntry(TGPResource* archive, std::string_view section, std::string_view entry,
                       std::string_view extension, std::string_view folder) {
  if (entry.empty()) return {};
  if (archive != nullptr) {
    if (archive->Locate(section, entry)) return TEntryStream(*archive);
    ReportEntryFailure(section, entry, "not in the archive " + archive->FileName);
    return {};
  }
  const std::string searched = folder.empty() ? ResourceFolder() : std::string(folder);
  const std::string path =
      platform::FindFileIgnoringCase(searched, std::string(entry) + std::string(extension));
  try {
    // A file that cannot be opened throws here, and the catch turns that into an empty stream.
    return TEntryStream(std::make_unique<TFileStream>(path, fmOpenReadShared));
  } catch (const std::exception& e) {
    ReportEntryFailure(section, entry, e.what());
    return {};
  }
}
