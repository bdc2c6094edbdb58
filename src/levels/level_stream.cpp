/*
 * Opens a level stream, loads its levels by number, and writes or reads a whole stream at once.
 * Open() checks the header, then reads the game record, the identification record and the table in
 * the order in which WriteLevelStream() lays them down. LoadLevel() later finds a record through
 * its table offset and reopens a plain file that ReleaseStream() has closed. owned_ tells the two
 * cases apart: it is set for a file opened here and empty for a caller's stream.
 */
#include "levels/level_stream.h"

#include "data/errors.h"
#include "data/resource_archive.h"

namespace {
std::string HeaderErrorMessage(const std::string& fileName) {
  return "Ошибка заголовка файла " + fileName + ".";
}
}  // namespace

TLevelStream::TLevelStream(std::string fileName, TStream& stream, TStreamHeader& header)
    : Stream(&stream), FileName(std::move(fileName)) {
  Open(header);
}

TLevelStream::TLevelStream(std::string fileName, TStreamHeader& header, uint16_t mode)
    : FileName(std::move(fileName)), Mode(mode) {
  owned_ = std::make_unique<TMissionStream>(std::make_unique<TFileStream>(FileName, Mode));
  Stream = owned_.get();
  Open(header);
}

void TLevelStream::Open(TStreamHeader& header) {
  Header = ReadStreamHeader(*Stream);
  // With fmCreate the test is skipped. The refusal itself throws nothing and leaves the caller's
  // header as it was, so Status has to be checked after construction.
  if (Mode != fmCreate) {
    if (!HeaderSignatureMatches(Header, header) || HeaderVersion(Header) != kLevelStreamVersion) {
      Status = kStatusBad;
      owned_.reset();
      Stream = nullptr;
      return;
    }
  }
  header = Header;
  Version = HeaderVersion(Header);
  // Both versions are set before the game record is read through this stream.
  if (auto* mission = dynamic_cast<TMissionStream*>(Stream)) mission->Version = Version;
  Game.Version = Version;
  Game.ReadFrom(*Stream);
  if (Game.PictureSetName.empty()) throw EFLReadTextures(HeaderErrorMessage(FileName));
  Identification.ReadFrom(*Stream);
  Index.ReadFrom(*Stream);
}

std::unique_ptr<TStructureOfLevel_1> TLevelStream::LoadLevel(int32_t number) {
  if (!Stream) {
    owned_ = std::make_unique<TMissionStream>(std::make_unique<TFileStream>(FileName, Mode));
    // Reopening does not read the header again, so the version kept by Open() is handed on.
    static_cast<TMissionStream*>(owned_.get())->Version = Version;
    Stream = owned_.get();
  }
  if (number < 0 || number >= LevelCount()) throw EListError(number);
  const TTableEntry& entry = Index.Entries[static_cast<size_t>(number)];
  // An offset outside the file would leave the reader at its end: the first read then throws.
  Stream->Seek(static_cast<uint32_t>(entry.Offset));
  auto level = std::make_unique<TStructureOfLevel_1>();
  level->ReadFrom(*Stream);
  level->Attribute = static_cast<uint8_t>(entry.Attribute);
  return level;
}

void TLevelStream::ReleaseStream() {
  if (owned_) {
    owned_.reset();
    Stream = nullptr;
  }
}

std::vector<uint8_t> WriteLevelStream(const TLevelFile& file, int64_t base) {
  ByteWriter out;
  out.Bytes(file.Header.data(), file.Header.size());
  TRecordInterfaceGame game = file.Game;
  game.Version = HeaderVersion(file.Header);
  game.WriteTo(out);
  file.Identification.WriteTo(out);
  out.I32(static_cast<int32_t>(file.Levels.size()));
  size_t tableAt = out.Size();
  for (const auto& level : file.Levels) {
    out.I32(level.Key);
    out.I32(level.Attribute);
    out.I32(0);  // offset, patched below
    out.I32(0);
  }
  for (size_t i = 0; i < file.Levels.size(); ++i) {
    // The size of the output at this moment is where record i begins. An entry takes 16 bytes with
    // its offset at byte 8, so for i = 1 the patch goes to tableAt + 24.
    out.PatchU32(tableAt + 16 * i + 8, static_cast<uint32_t>(base + static_cast<int64_t>(out.Size())));
    file.Levels[i].Record.WriteTo(out);
  }
  return out.Take();
}

TLevelFile ReadLevelFile(const std::string& fileName, TStream& stream) {
  TLevelFile file;
  // The version may stay 0: Open() compares the stream's own version with kLevelStreamVersion, not
  // with this header.
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels(fileName, stream, header);
  if (levels.Status != TLevelStream::kStatusOpen) throw EReadError("Level stream refused: " + fileName);
  file.Header = levels.Header;
  file.Game = levels.Game;
  file.Identification = levels.Identification;
  for (int32_t i = 0; i < levels.LevelCount(); ++i) {
    const TTableEntry& entry = levels.Index.Entries[static_cast<size_t>(i)];
    file.Levels.push_back({entry.Key, entry.Attribute, std::move(*levels.LoadLevel(i))});
  }
  return file;
}
