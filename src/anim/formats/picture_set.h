#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/streams.h"

// The picture set: five lists of class names that turn a class index into archive entry and
// file names. Every archive carries one in "Strings"/"PixSetGP".

enum TPictureList { plUnit, plMapElement, plCursor, plEffects, plInterface };
inline constexpr size_t kPictureListCount = 5;
inline constexpr std::array<size_t, kPictureListCount> kPictureListCapacity = {156, 11, 20, 30, 120};
inline constexpr int32_t kPictureListEnd = 7777;

class EPixSetError : public std::runtime_error {
 public:
  EPixSetError() : std::runtime_error("LoadPixSetGP - Error") {}
};

struct TPictureSet {
  // The names read, in index order (index 1 first); items of length 0 or less take no place.
  std::array<std::vector<std::string>, kPictureListCount> Lists;
};

// Reads a picture set at the stream's position. A wrong signature or version, or more names
// than a list holds, raise EPixSetError; a stream that ends early raises EReadError.
TPictureSet ReadPictureSet(TStream& stream);
std::vector<uint8_t> WritePictureSet(const TPictureSet& set);

// The process-wide name lists, 1-based.
class TPictureNames {
 public:
  static TPictureNames& Global();
  // Replaces names from index 1 up to the number of names in each list; later names stay.
  void Apply(const TPictureSet& set);
  // The empty string for an index outside the list or a place never filled.
  const std::string& Name(TPictureList list, int32_t index) const;
  void Clear();

 private:
  std::array<std::vector<std::string>, kPictureListCount> lists_ = MakeEmpty();
  static std::array<std::vector<std::string>, kPictureListCount> MakeEmpty();
};

// Reads a picture set from `stream` at its position, or, when `stream` is null, from the file
// `fileName`, into the global name lists. Returns 0; failures raise (see ReadPictureSet).
int32_t LoadPictureSet(const std::string& fileName, TStream* stream);
