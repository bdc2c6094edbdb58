#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/resource_archive.h"

// A failure the data tool reports as one line on standard error, exiting with status 1.
class EGprError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file read whole into memory; unreadable files raise EGprError.
std::vector<uint8_t> LoadFileBytes(const std::string& path);
// True when bytes 4 to 7 carry the archive signature 03 "GPR".
bool HasArchiveSignature(const std::vector<uint8_t>& bytes);
// An archive over bytes in memory (Status tells whether it is usable).
std::unique_ptr<TGPResource> ArchiveOver(std::vector<uint8_t> bytes, const std::string& name);
// Opens an archive file and raises EGprError unless its Status is 0.
std::unique_ptr<TGPResource> OpenArchive(const std::string& path);

// One entry of a section as it lies in the archive.
struct TArchiveEntry {
  std::string Name;
  int32_t Offset = 0;
  // Bytes up to the next thing stored in the file (entries lie back to back), inside the
  // buffer given to ListArchive.
  std::span<const uint8_t> Bytes;
};
struct TArchiveSection {
  std::string Name;
  int32_t Offset = 0;
  std::vector<TArchiveEntry> Entries;
};
// The sections in directory order, each with its entries in its own directory's order. The
// archive keeps no entry lengths, so an entry's bytes run to the next offset in the file.
std::vector<TArchiveSection> ListArchive(TGPResource& archive, const std::vector<uint8_t>& bytes);

// Positions the archive at an entry; raises EGprError naming what is missing.
void LocateEntry(TGPResource& archive, const std::string& section, const std::string& entry);
