#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Little-endian reading and writing of the binary formats. The reader never reads past its
// buffer: any read beyond the end throws EReadError, whatever the bytes say.

class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes) : data_(bytes) {}
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) {}

  size_t Size() const { return data_.size(); }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }
  void Seek(size_t pos);
  void Skip(size_t count);

  uint8_t U8();
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64();
  int64_t I64() { return static_cast<int64_t>(U64()); }
  float F32();
  double F64();
  // Copies `count` bytes out; throws when fewer remain.
  void Bytes(void* out, size_t count);
  std::span<const uint8_t> View(size_t count);
  // Long string: 4-byte signed length, then that many 8-bit characters, no terminator.
  // A negative length reads as empty; a length past the end throws.
  std::string LongString();
  std::string FixedString(size_t count);

 private:
  void Need(size_t count) const;
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

class ByteWriter {
 public:
  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t> Take() { return std::move(data_); }
  size_t Size() const { return data_.size(); }

  void U8(uint8_t v) { data_.push_back(v); }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void U16(uint16_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  void F32(float v);
  void F64(double v);
  void Bytes(const void* data, size_t count);
  void Bytes(std::span<const uint8_t> bytes) { Bytes(bytes.data(), bytes.size()); }
  void Zeros(size_t count) { data_.insert(data_.end(), count, 0); }
  void LongString(std::string_view s);
  // Overwrites bytes already written (for sizes and offsets known only later).
  void PatchU32(size_t pos, uint32_t v);

 private:
  std::vector<uint8_t> data_;
};
