#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/streams.h"
#include "levels/level_records.h"
#include "levels/stream_header.h"

// A subject's level stream: header, game record, identification record and level table are
// read when the stream is opened; a level record is read on demand by its number.
class TLevelStream {
 public:
  static constexpr int32_t kStatusOpen = 0;
  static constexpr int32_t kStatusBad = -1;  // a wrong signature or version

  // Reads the stream that begins at the current position of `stream`, which the caller keeps
  // alive and open (a subject archive positioned at "Subjects"/"Subject"). Level offsets count
  // from the start of `stream`. `header` carries the expected signature in and the file's
  // header out.
  TLevelStream(std::string fileName, TStream& stream, TStreamHeader& header);
  // Opens a plain level file with a file-open code; an unopenable file throws EFOpenError.
  TLevelStream(std::string fileName, TStreamHeader& header, uint16_t mode = fmOpenReadShared);

  int32_t LevelCount() const { return static_cast<int32_t>(Index.Entries.size()); }
  // Throws EListError "List index out of bounds (n)" for a number outside the table.
  std::unique_ptr<TStructureOfLevel_1> LoadLevel(int32_t number);
  // Closes a plain file; the next LoadLevel opens it again. An archive stays open.
  void ReleaseStream();

  TStream* Stream = nullptr;
  TRecordInterfaceGame Game;
  TTableIndex Index;
  TIdentification Identification;
  std::string FileName;
  uint16_t Mode = fmOpenReadShared;
  int32_t Version = 0;
  int32_t Status = kStatusOpen;
  TStreamHeader Header{};

 private:
  void Open(TStreamHeader& header);
  std::unique_ptr<TStream> owned_;
};

// Everything a level stream holds, as a writer takes it.
struct TLevelFile {
  struct Level {
    int32_t Key = 0;
    int32_t Attribute = 0;
    TStructureOfLevel_1 Record;
  };
  TStreamHeader Header = MakeStreamHeader(kLevelStreamVersion);
  TRecordInterfaceGame Game;
  TIdentification Identification;
  std::vector<Level> Levels;
};

// Writes a level stream whose first byte will lie at `base` in its file (the entry's offset in
// a subject archive, 0 for a plain file): the table's offsets are absolute.
std::vector<uint8_t> WriteLevelStream(const TLevelFile& file, int64_t base);
// Reads a whole stream (levels in table order); throws when the stream is refused.
TLevelFile ReadLevelFile(const std::string& fileName, TStream& stream);
