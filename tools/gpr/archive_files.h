#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/resource_archive.h"

// A failure the data tool reports as one line on standard error, exiting with status 1.
class EGprError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A plain data file read whole into memory; a file that cannot be read (missing, a folder, a
// pipe or device) raises EGprError saying why.
std::vector<uint8_t> LoadFileBytes(const std::string& path);
// True when the file's bytes 4 to 7 carry the archive signature 03 "GPR" (only those are read).
bool IsArchiveFile(const std::string& path);
// An archive read from its file where its entries lie, never loaded whole; a file that cannot
// be opened raises EGprError saying why. Status tells whether it is usable.
std::unique_ptr<TGPResource> OpenArchiveFile(const std::string& path);
// An archive over bytes in memory (Status tells whether it is usable).
std::unique_ptr<TGPResource> ArchiveOver(std::vector<uint8_t> bytes, const std::string& name);
// As OpenArchiveFile, and raises EGprError unless its Status is 0.
std::unique_ptr<TGPResource> OpenArchive(const std::string& path);

// One entry of a section as it lies in the archive.
struct TArchiveEntry {
  std::string Name;
  int32_t Offset = 0;
  // The archive keeps no entry lengths: an entry runs up to the next thing stored in the file
  // (entries lie back to back), never past the file's end.
  int64_t Length = 0;
  bool InsideFile = true;  // false when Offset lies before the header or past the file's end
};
struct TArchiveSection {
  std::string Name;
  int32_t Offset = 0;
  bool InsideFile = true;
  std::vector<TArchiveEntry> Entries;
};
// The sections in directory order, each with its entries in its own directory's order.
std::vector<TArchiveSection> ListArchive(TGPResource& archive);
// The entry's bytes, read from the archive; empty for an entry outside the file.
std::vector<uint8_t> EntryBytes(TGPResource& archive, const TArchiveEntry& entry);

// Where a failure happened, for people: the file, and the section, entry and offset when given.
std::string Place(const std::string& file, const std::string& section = "", const std::string& entry = "",
                  int64_t offset = -1);
// Runs `read` and puts `place` in front of any failure it raises that does not name its place.
void WithPlace(const std::string& place, const std::function<void()>& read);

// Positions the archive at an entry; raises EGprError naming what is missing.
void LocateEntry(TGPResource& archive, const std::string& section, const std::string& entry);
