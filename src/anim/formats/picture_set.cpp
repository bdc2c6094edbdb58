/*
 * Converts the picture-name lists to and from their stored form and holds the process-wide copy
 * that lookups by class index read. Loading parses a complete set before applying it, so a stream
 * that fails part way leaves the global names untouched.
 */
#include "anim/formats/picture_set.h"

#include <cstring>

#include "data/byte_stream.h"

namespace {
constexpr char kSignature[5] = {'G', 'P', '_', 'R', '\0'};
constexpr double kVersion = 1.1;
}  // namespace

TPictureSet ReadPictureSet(TStream& stream) {
  char signature[5];
  stream.ReadBuffer(signature, sizeof signature);
  if (std::memcmp(signature, kSignature, sizeof signature) != 0) throw EPixSetError();
  if (stream.ReadF64() != kVersion) throw EPixSetError();
  TPictureSet set;
  for (size_t list = 0; list < kPictureListCount; ++list) {
    auto& names = set.Lists[list];
    // The end mark shares the length field, so a name of exactly 7777 bytes cannot be stored.
    for (int32_t length = stream.ReadI32(); length != kPictureListEnd; length = stream.ReadI32()) {
      // No bytes follow such a length and no index is used up: lengths 3, 0, 4 give the names at
      // indexes 1 and 2.
      if (length <= 0) continue;
      // Apply writes by position without a check of its own and relies on this limit, as the
      // global lists have the same capacities.
      if (names.size() == kPictureListCapacity[list]) throw EPixSetError();
      names.push_back(stream.ReadFixedString(static_cast<size_t>(length)));
    }
  }
  return set;
}

std::vector<uint8_t> WritePictureSet(const TPictureSet& set) {
  ByteWriter out;
  out.Bytes(kSignature, sizeof kSignature);
  out.F64(kVersion);
  for (const auto& names : set.Lists) {
    for (const auto& name : names) out.LongString(name);
    out.I32(kPictureListEnd);
  }
  return out.Take();
}

TPictureNames& TPictureNames::Global() {
  static TPictureNames names;
  return names;
}

std::array<std::vector<std::string>, kPictureListCount> TPictureNames::MakeEmpty() {
  std::array<std::vector<std::string>, kPictureListCount> lists;
  // Every place exists from the start, so Apply can assign by position and Name finds an empty
  // string where nothing was loaded.
  for (size_t i = 0; i < kPictureListCount; ++i) lists[i].resize(kPictureListCapacity[i]);
  return lists;
}

void TPictureNames::Apply(const TPictureSet& set) {
  for (size_t list = 0; list < kPictureListCount; ++list)
    for (size_t i = 0; i < set.Lists[list].size(); ++i) lists_[list][i] = set.Lists[list][i];
}

const std::string& TPictureNames::Name(TPictureList list, int32_t index) const {
  static const std::string empty;
  const auto& names = lists_[static_cast<size_t>(list)];
  // Index 0 must be refused here, since the subtraction below would wrap around for it.
  if (index < 1 || static_cast<size_t>(index) > names.size()) return empty;
  return names[static_cast<size_t>(index) - 1];
}

void TPictureNames::Clear() { lists_ = MakeEmpty(); }

int32_t LoadPictureSet(const std::string& fileName, TStream* stream) {
  if (stream) {
    TPictureNames::Global().Apply(ReadPictureSet(*stream));
  } else {
    TFileStream file(fileName, fmOpenReadShared);
    TPictureNames::Global().Apply(ReadPictureSet(file));
  }
  return 0;
}
