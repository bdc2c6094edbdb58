/*
 * Opens archives and plain data files for the tool's commands, lists what an archive holds, and
 * turns failures into EGprError messages that name the place. ListArchive takes names and offsets
 * from TopLevelSections, asks the archive for each section's directory, and derives lengths once
 * all offsets are known. LocateEntry and EntryBytes move the archive's one shared read position,
 * so a caller of LocateEntry has to read before anything else seeks.
 */
#include "archive_files.h"

#include <algorithm>
#include <set>

namespace {

// Opening the file as a stream says why it cannot be read (a folder, a pipe or device).
void CheckReadable(const std::string& path) {
  try {
    TFileStream probe(path, fmOpenReadShared);
  } catch (const std::exception& e) {
    throw EGprError(e.what());
  }
}

// An offset equal to the size still counts as inside: that is where an empty entry at the very end
// lies. Offsets below 16 would point into the header.
bool Inside(int64_t offset, int64_t size) { return offset >= 16 && offset <= size; }

// The top-level directory holds each section followed by copies of its entries; only the
// records themselves are sections. Reads stop quietly where the directory breaks off.
std::vector<std::pair<std::string, int32_t>> TopLevelSections(TGPResource& archive) {
  std::vector<std::pair<std::string, int32_t>> sections;
  try {
    archive.Seek(16);
    int32_t count = archive.ReadI32();
    // The count comes from the file, so the loop also stops when the data runs out; a negative
    // count lists nothing.
    for (int32_t i = 0; i < count && archive.Remaining() > 0; ++i) {
      std::string name = ReadLongString(archive);
      int32_t offset = archive.ReadI32();
      int32_t children = archive.ReadI32();
      sections.emplace_back(name, offset);
      // The section itself is already recorded, but its copies are not stepped over, so the next
      // record cannot be found and the list ends here.
      if (children > 65535) break;
      for (int32_t k = 0; k < children && archive.Remaining() > 0; ++k) {
        ReadLongString(archive);
        // Steps over the 8 bytes after a copied name, so the next read starts at the next name.
        archive.Seek(archive.Position() + 8);
      }
    }
  } catch (const EReadError&) {
  }
  return sections;
}

}  // namespace

std::vector<uint8_t> LoadFileBytes(const std::string& path) {
  CheckReadable(path);
  try {
    return ReadWholeFile(path);
  } catch (const std::exception& e) {
    throw EGprError(e.what());
  }
}

bool IsArchiveFile(const std::string& path) {
  CheckReadable(path);
  TFileStream file(path, fmOpenReadShared);
  uint8_t head[8] = {};
  // The length is tested first, so a file shorter than 8 bytes is no archive.
  return file.Read(head, sizeof head) == sizeof head && head[4] == 3 && head[5] == 'G' && head[6] == 'P' &&
         head[7] == 'R';
}

std::unique_ptr<TGPResource> OpenArchiveFile(const std::string& path) {
  CheckReadable(path);
  return std::make_unique<TGPResource>(path, fmOpenReadShared);
}

std::unique_ptr<TGPResource> ArchiveOver(std::vector<uint8_t> bytes, const std::string& name) {
  return std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(std::move(bytes)), name);
}

std::unique_ptr<TGPResource> OpenArchive(const std::string& path) {
  auto archive = OpenArchiveFile(path);
  if (archive->Status != TGPResource::kStatusOpen)
    throw EGprError(Place(path) + ": not a usable archive (Status " + std::to_string(archive->Status) + ")");
  return archive;
}

std::vector<TArchiveSection> ListArchive(TGPResource& archive) {
  const int64_t size = archive.Size();
  std::vector<TArchiveSection> sections;
  for (const auto& [name, offset] : TopLevelSections(archive)) {
    TArchiveSection& section = sections.emplace_back();
    section.Name = name;
    section.Offset = offset;
    section.InsideFile = Inside(offset, size);
    TGPHashCollection* directory = archive.GetSection(name);
    if (!directory) continue;
    for (int32_t i = 0; i < directory->ItemCount(); ++i) {
      const TGPHashCollectionItem* item = directory->Item(i);
      section.Entries.push_back({item->Name(), item->Offset, 0, Inside(item->Offset, size)});
    }
  }
  // Everything stored at a known offset bounds the entry before it.
  std::set<int64_t> starts = {size};
  // All offsets are gathered before any length is worked out, because the thing stored after an
  // entry may belong to a later section.
  for (const auto& s : sections) {
    if (s.InsideFile) starts.insert(s.Offset);
    for (const auto& e : s.Entries)
      if (e.InsideFile) starts.insert(e.Offset);
  }
  // With starts at 40 and 60 and a size of 100, the entry at 40 gets 20 bytes and the one at 60
  // gets 40. Two entries sharing offset 40 both get 20, since upper_bound looks for a strictly
  // greater start. The test against size guarantees that it finds one.
  for (auto& s : sections)
    for (auto& e : s.Entries)
      if (e.InsideFile && e.Offset < size) e.Length = *starts.upper_bound(e.Offset) - e.Offset;
  return sections;
}

std::vector<uint8_t> EntryBytes(TGPResource& archive, const TArchiveEntry& entry) {
  if (!entry.InsideFile || entry.Length <= 0) return {};
  archive.Seek(entry.Offset);
  return archive.ReadBytes(static_cast<size_t>(entry.Length));
}

// Place("a.gpr", "Forms", "Main", 64) gives: a.gpr: section "Forms", entry "Main" at offset 64.
std::string Place(const std::string& file, const std::string& section, const std::string& entry,
                  int64_t offset) {
  std::string place = file;
  if (!section.empty()) place += ": section \"" + section + "\"";
  if (!entry.empty()) place += ", entry \"" + entry + "\"";
  if (offset >= 0) place += " at offset " + std::to_string(offset);
  return place;
}

void WithPlace(const std::string& place, const std::function<void()>& read) {
  try {
    read();
  } catch (const EGprError&) {
    // This handler must stand before the general one, as EGprError is a std::exception too and
    // would get a second place in front.
    throw;
  } catch (const std::exception& e) {
    throw EGprError(place + ": " + e.what());
  }
}

void LocateEntry(TGPResource& archive, const std::string& section, const std::string& entry) {
  TGPHashCollection* directory = archive.GetSection(section);
  if (!directory) throw EGprError(Place(archive.FileName) + ": no section \"" + section + "\"");
  const int32_t offset = directory->OffsetOf(entry);
  if (offset == -1) throw EGprError(Place(archive.FileName, section) + ": no entry \"" + entry + "\"");
  if (!directory->Locate(entry, archive))
    throw EGprError(Place(archive.FileName, section, entry, offset) + ": the offset lies outside the file (" +
                    std::to_string(archive.Size()) + " bytes)");
}
