/*
 * Builds, reads and takes apart the fixed 136-byte header. Numbers go in and out low byte first
 * through shifts, so the result does not depend on the byte order of the machine.
 */
#include "levels/stream_header.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kPictureSetOffset = 72;
constexpr size_t kPictureSetMax = 63;

void PutU32(TStreamHeader& h, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

TStreamHeader MakeStreamHeader(int32_t version, std::string_view pictureSet) {
  TStreamHeader h{};
  h[0] = 3;
  h[1] = 'K';
  h[2] = 'L';
  h[3] = 'A';
  PutU32(h, 4, kStreamHeaderSize);
  PutU32(h, 8, static_cast<uint32_t>(version));
  // A longer name is cut: 70 characters give a length byte of 63 and fill bytes 73 to 135, the
  // last of the header.
  size_t len = std::min(pictureSet.size(), kPictureSetMax);
  h[kPictureSetOffset] = static_cast<uint8_t>(len);
  if (len) std::memcpy(h.data() + kPictureSetOffset + 1, pictureSet.data(), len);
  return h;
}

bool HeaderSignatureMatches(const TStreamHeader& header, const TStreamHeader& expected) {
  return std::equal(header.begin(), header.begin() + 4, expected.begin());
}

int32_t HeaderVersion(const TStreamHeader& header) {
  uint32_t v = 0;
  // Starts at the highest byte, offset 11, so the bytes 0B 00 00 00 give 11.
  for (int i = 3; i >= 0; --i) v = (v << 8) | header[8 + i];
  return static_cast<int32_t>(v);
}

std::string HeaderPictureSet(const TStreamHeader& header) {
  // The length byte may claim more than the 63 places the field has; never read past them.
  size_t len = std::min<size_t>(header[kPictureSetOffset], kPictureSetMax);
  return std::string(reinterpret_cast<const char*>(header.data() + kPictureSetOffset + 1), len);
}

TStreamHeader ReadStreamHeader(TStream& in) {
  TStreamHeader h{};
  in.ReadBuffer(h.data(), h.size());
  return h;
}
