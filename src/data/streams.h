#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/byte_stream.h"

// Positioned byte streams: the file stream behind every archive and the memory stream that
// tests, the data tool and in-memory readers use. Reads never go past the end of the data;
// the checked forms (ReadBuffer and the typed reads) throw EReadError instead.

class EWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be opened with the asked mode.
class EFOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// File-open codes as the data and the callers pass them.
inline constexpr uint16_t fmOpenRead = 16;        // read, exclusive
inline constexpr uint16_t fmOpenReadWrite = 18;   // read and write, exclusive
inline constexpr uint16_t fmOpenReadShared = 64;  // read, others may read and write
inline constexpr uint16_t fmCreate = 65535;       // create or truncate, exclusive

class TStream {
 public:
  virtual ~TStream() = default;

  // Unchecked forms: they return how many bytes were moved.
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual int64_t Size() const = 0;
  int64_t Position() const { return position_; }
  // Any non-negative position is allowed; reads there return nothing.
  void Seek(int64_t position);
  int64_t Remaining() const { return position_ < Size() ? Size() - position_ : 0; }

  // Checked forms.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
  uint8_t ReadU8();
  uint16_t ReadU16();
  int32_t ReadI32();
  uint32_t ReadU32() { return static_cast<uint32_t>(ReadI32()); }
  double ReadF64();
  // Reads `count` bytes; the count is checked against what remains before anything is allocated.
  std::vector<uint8_t> ReadBytes(size_t count);
  std::string ReadFixedString(size_t count);
  void WriteI32(int32_t value);
  void WriteBytes(const std::vector<uint8_t>& bytes) { WriteBuffer(bytes.data(), bytes.size()); }

 protected:
  int64_t position_ = 0;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  TMemoryStream(const void* data, size_t size);

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// A file opened with one of the file-open codes. "Exclusive" is an advisory flock: a second
// exclusive opener of the same file (in this or another process) fails. Reads go through a
// small buffer because directory loading reads many 4-byte fields.
class TFileStream : public TStream {
 public:
  // Throws EFOpenError when the file cannot be opened or locked.
  TFileStream(const std::string& file_name, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Size() const override { return size_; }
  // True while `file_name` still names the file this stream opened: a writer that replaces files
  // by renaming may have put another in its place since.
  bool StillNamedBy(const std::string& file_name) const;

 private:
  int fd_ = -1;
  int64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  int64_t buffer_start_ = 0;
  size_t buffer_length_ = 0;
};

// Reads a whole file into memory; throws EFOpenError when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& file_name);
// Writes a whole file through a temporary file and a rename, so a reader never sees half of it.
void WriteWholeFile(const std::string& file_name, const std::vector<uint8_t>& bytes);
