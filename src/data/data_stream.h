#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/streams.h"

class TGPResource;

// The record stream: a 16-byte stream header, then records, each a 24-byte record header
// followed by its data bytes, optionally checked with GPChecksum. Once anything fails the
// stream stays failed: every later read returns -1 and every write is skipped.

struct TDataStreamHeader {
  std::array<uint8_t, 16> Bytes{};
  // Header size 16, the length-prefixed signature "KLA", eight zero bytes.
  static TDataStreamHeader Standard();
};

struct TRecordHeader {
  static constexpr int32_t kSize = 24;
  int32_t HeaderSize = kSize;
  int32_t DeclaredSize = 0;
  int32_t DataLength = 0;
  uint8_t ChecksumFlag = 0;
  uint32_t Checksum = 0;

  // A header for a record of `length` bytes, checked.
  static TRecordHeader ForRecord(int32_t length);
  std::array<uint8_t, kSize> Encode() const;
  static TRecordHeader Decode(const uint8_t* bytes);
};

class TDataStream {
 public:
  static constexpr uint16_t kWriteMode = fmCreate;

  // With a null stream it opens its own file on `file_name` with `mode`; otherwise it works on
  // `stream` at its current position (never owning it). Write mode (65535) writes the stream
  // header; other modes read 16 bytes and compare their header-size field with the given one.
  TDataStream(std::string file_name, TStream* stream, const TDataStreamHeader& header, uint16_t mode);

  // -1 when failed; otherwise keeps the header as Current and returns its declared size.
  int32_t ReadRecordHeader(TRecordHeader& header);
  // Reads Current's data into a buffer of `capacity` bytes; -1 when failed, when the data is
  // longer than the buffer, short, or fails its checksum; otherwise the data length.
  int32_t ReadRecordData(void* buffer, size_t capacity);
  // Writes header (size field 24, checksum computed when flagged) and data; skipped when
  // failed, and a write error fails the stream. Always -1, as callers ignore the result.
  int32_t WriteRecord(const void* data, TRecordHeader header);

  TStream* Stream = nullptr;
  int32_t Failed = 0;
  std::string FileName;
  uint16_t Mode = 0;
  TRecordHeader Current;

 private:
  std::unique_ptr<TStream> owned_;
};

// ---- The settings records of section "Cfg" ----

inline constexpr int kInputStates = 36;
inline constexpr int kKeysPerState = 3;

struct TGPCfg {
  static constexpr int32_t kSize = 40;
  uint8_t KeyboardEnabled = 1;
  uint8_t GlobalOption = 0;
  uint8_t JoystickEnabled = 0;
  uint8_t CommandLineFlagsClear = 1;  // 1: neither command-line flag 0x20 nor 0x40 is set
  int32_t WaveVolume = 0;
  uint8_t MusicSetting = 0;
  int32_t MusicVolume = 0;

  std::array<uint8_t, kSize> Encode() const;
  static TGPCfg Decode(const uint8_t* bytes);
};

using TKeyAssignList = std::array<std::array<int32_t, kKeysPerState>, kInputStates>;
using TKeyChange = std::array<uint8_t, kInputStates>;

// What was read; an empty record (missing, or failed with the records after it) takes the
// caller's defaults.
struct TSettingsRecords {
  std::optional<TGPCfg> GPCfg;
  std::optional<TKeyAssignList> KeyAssignList;
  std::optional<TKeyChange> KeyChange_Mouse;
  std::optional<TKeyChange> KeyChange_Joystick;
  bool StreamFailed = false;
};

struct TSettingsValues {
  TGPCfg GPCfg;
  TKeyAssignList KeyAssignList{};
  TKeyChange KeyChange_Mouse{};  // nothing uses it: written as zeros
  TKeyChange KeyChange_Joystick{};
};

TSettingsRecords ReadSettingsRecords(TGPResource& archive);
// Overwrites the records in place in an archive already open for writing; false when the
// section or the "DataStream" entry is missing.
bool WriteSettingsRecords(TGPResource& archive, const TSettingsValues& values);
// Writes the records into an archive file all or nothing (UpdateArchiveFile): a crash while
// writing leaves the old settings or the new ones, never a torn record.
bool WriteSettingsRecords(const std::string& archive_file, const TSettingsValues& values);
// Lays out the "Cfg" entries of a new archive (for the data tool).
class TArchiveWriter;
void AddSettingsSection(TArchiveWriter& writer, const TSettingsValues& values);
