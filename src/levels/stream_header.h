#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/streams.h"

// The 136-byte header that heads both the level stream and the layout stream: a 3-character
// signature "KLA" with its length byte, the header size, the format version, 60 bytes nobody
// interprets and, at offset 72, a short string (length byte + at most 63 characters) naming a
// picture-set file.
using TStreamHeader = std::array<uint8_t, 136>;

inline constexpr size_t kStreamHeaderSize = 136;
inline constexpr int32_t kLevelStreamVersion = 11;
inline constexpr int32_t kLayoutStreamVersion = 1;

// A header as a writer or a reader's caller fills it: signature and header size always, the
// version and picture-set name when given.
TStreamHeader MakeStreamHeader(int32_t version = 0, std::string_view pictureSet = {});

// Signature bytes 03 4B 4C 41 at offset 0.
bool HeaderSignatureMatches(const TStreamHeader& header, const TStreamHeader& expected);
int32_t HeaderVersion(const TStreamHeader& header);
std::string HeaderPictureSet(const TStreamHeader& header);

TStreamHeader ReadStreamHeader(TStream& in);
