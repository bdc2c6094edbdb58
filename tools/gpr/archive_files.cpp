#include "archive_files.h"

#include <algorithm>
#include <set>

#include "data/byte_stream.h"

std::vector<uint8_t> LoadFileBytes(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const std::exception& e) {
    throw EGprError(e.what());
  }
}

bool HasArchiveSignature(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 8 && bytes[4] == 3 && bytes[5] == 'G' && bytes[6] == 'P' && bytes[7] == 'R';
}

std::unique_ptr<TGPResource> ArchiveOver(std::vector<uint8_t> bytes, const std::string& name) {
  return std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(std::move(bytes)), name);
}

std::unique_ptr<TGPResource> OpenArchive(const std::string& path) {
  auto archive = ArchiveOver(LoadFileBytes(path), path);
  if (archive->Status != 0)
    throw EGprError(path + ": not a usable archive (Status " + std::to_string(archive->Status) + ")");
  return archive;
}

namespace {

// The top-level directory holds each section followed by copies of its entries; only the
// records themselves are sections. Reads stop quietly where the directory breaks off.
std::vector<std::pair<std::string, int32_t>> TopLevelSections(const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<std::string, int32_t>> sections;
  try {
    ByteReader in(bytes);
    in.Seek(16);
    int32_t count = in.I32();
    for (int32_t i = 0; i < count && !in.AtEnd(); ++i) {
      std::string name = in.LongString();
      int32_t offset = in.I32();
      int32_t children = in.I32();
      sections.emplace_back(name, offset);
      if (children > 65535) break;
      for (int32_t k = 0; k < children && !in.AtEnd(); ++k) {
        in.LongString();
        in.Skip(8);
      }
    }
  } catch (const EReadError&) {
  }
  return sections;
}

}  // namespace

std::vector<TArchiveSection> ListArchive(TGPResource& archive, const std::vector<uint8_t>& bytes) {
  std::vector<TArchiveSection> sections;
  for (const auto& [name, offset] : TopLevelSections(bytes)) {
    TArchiveSection& section = sections.emplace_back();
    section.Name = name;
    section.Offset = offset;
    TGPHashCollection* directory = archive.GetSection(name);
    if (!directory) continue;
    for (int32_t i = 0; i < directory->ItemCount(); ++i) {
      const TGPHashCollectionItem* item = directory->Item(i);
      section.Entries.push_back({item->Name(), item->Offset, {}});
    }
  }
  // Everything stored at a known offset bounds the entry before it.
  std::set<int64_t> starts = {static_cast<int64_t>(bytes.size())};
  for (const auto& s : sections) {
    starts.insert(s.Offset);
    for (const auto& e : s.Entries) starts.insert(e.Offset);
  }
  for (auto& s : sections) {
    for (auto& e : s.Entries) {
      if (e.Offset < 0 || static_cast<size_t>(e.Offset) >= bytes.size()) continue;
      int64_t end = *starts.upper_bound(e.Offset);
      e.Bytes = std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(e.Offset),
                                                         static_cast<size_t>(end - e.Offset));
    }
  }
  return sections;
}

void LocateEntry(TGPResource& archive, const std::string& section, const std::string& entry) {
  if (!archive.GetSection(section)) throw EGprError(archive.FileName + ": no section \"" + section + "\"");
  if (!archive.Locate(section, entry))
    throw EGprError(archive.FileName + ": no entry \"" + entry + "\" in section \"" + section + "\"");
}
