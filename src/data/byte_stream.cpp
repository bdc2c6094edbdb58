/*
 * Assembles and splits little-endian values byte by byte, so the result does not depend on the
 * machine's byte order. Each read passes through Need before touching the buffer and then advances
 * the position, and wider types are built from narrower ones. The writer appends to a growing
 * vector, with PatchU32 for going back.
 */
#include "data/byte_stream.h"

#include <bit>
#include <cstring>

void ByteReader::Need(size_t count) const {
  // The position never exceeds the size, so this subtraction cannot wrap, whereas position plus a
  // huge count could.
  if (count > data_.size() - pos_) throw EReadError("Stream read error");
}

void ByteReader::Seek(size_t pos) {
  // Seeking to exactly the end is allowed; the next read of a byte then throws.
  if (pos > data_.size()) throw EReadError("Stream read error");
  pos_ = pos;
}

void ByteReader::Skip(size_t count) {
  Need(count);
  pos_ += count;
}

uint8_t ByteReader::U8() {
  Need(1);
  return data_[pos_++];
}

uint16_t ByteReader::U16() {
  Need(2);
  uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t ByteReader::U32() {
  Need(4);
  uint32_t v = 0;
  // Goes from the highest byte down: 78 56 34 12 gives 0x12345678.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

uint64_t ByteReader::U64() {
  // Separate statements fix the order, low half first; in a single expression the two calls could
  // run either way round.
  uint64_t lo = U32();
  uint64_t hi = U32();
  return lo | (hi << 32);
}

float ByteReader::F32() { return std::bit_cast<float>(U32()); }
double ByteReader::F64() { return std::bit_cast<double>(U64()); }

void ByteReader::Bytes(void* out, size_t count) {
  Need(count);
  // An empty buffer may have a null pointer, which memcpy must not get even for zero bytes.
  if (count) std::memcpy(out, data_.data() + pos_, count);
  pos_ += count;
}

// The view points into the caller's buffer without copying, so it is valid only as long as that
// buffer.
std::span<const uint8_t> ByteReader::View(size_t count) {
  Need(count);
  auto v = data_.subspan(pos_, count);
  pos_ += count;
  return v;
}

std::string ByteReader::LongString() {
  int32_t len = I32();
  if (len <= 0) return {};
  return FixedString(static_cast<size_t>(len));
}

std::string ByteReader::FixedString(size_t count) {
  auto v = View(count);
  return std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

void ByteWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U64(uint64_t v) {
  U32(static_cast<uint32_t>(v));
  U32(static_cast<uint32_t>(v >> 32));
}

void ByteWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
void ByteWriter::F64(double v) { U64(std::bit_cast<uint64_t>(v)); }

void ByteWriter::Bytes(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  data_.insert(data_.end(), p, p + count);
}

void ByteWriter::LongString(std::string_view s) {
  I32(static_cast<int32_t>(s.size()));
  Bytes(s.data(), s.size());
}

void ByteWriter::PatchU32(size_t pos, uint32_t v) {
  // A position past the end makes at() throw std::out_of_range; patching never grows the data.
  for (int i = 0; i < 4; ++i) data_.at(pos + i) = static_cast<uint8_t>(v >> (8 * i));
}
