/*
 * Turns the state of the game being played into a fixed block of bytes and back. CaptureGameState
 * reads the shared data fields into a TGameRecord, and Pack lays that record out at fixed offsets.
 * Unpack and RestoreGameState go the other way. The offsets and the widths used with them are the
 * stored format, so moving one makes records already stored unreadable.
 */
#include "app/game_record.h"

#include <bitset>
#include <cstring>

#include "engine/data_fields.h"

namespace {

// Each offset is the previous one plus the width of its item: texts and lists take 21 bytes,
// integers 4, the speed factor 8. So the texts start at 1, 22 and 43, and 43 + 21 gives 64 for the
// level number.
constexpr size_t kPlayerName = 1;
constexpr size_t kSubjectFile = 22;
constexpr size_t kSubjectTitle = 43;
constexpr size_t kLevelNumber = 64;
constexpr size_t kLives = 68;
constexpr size_t kScore = 72;
constexpr size_t kDifficulty = 76;
constexpr size_t kSpeedFactor = 80;
constexpr size_t kRank = 88;
constexpr size_t kMedalList = 92;
constexpr size_t kPrizeList = 113;
constexpr int32_t kMarkerCount = 11;  // markers 0..10

// Copies at most 20 bytes and writes no terminator. The end of a text is the zero already in the
// buffer, so the caller must pass a zeroed one.
void PutText(std::array<uint8_t, TGameRecord::kSize>& out, size_t at, const std::string& text) {
  const size_t n = std::min(text.size(), TGameRecord::kTextSize - 1);
  std::memcpy(out.data() + at, text.data(), n);
}

std::string GetText(const std::array<uint8_t, TGameRecord::kSize>& in, size_t at) {
  size_t n = 0;
  while (n < TGameRecord::kTextSize - 1 && in[at + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(in.data() + at), n);
}

template <typename T>
void Put(std::array<uint8_t, TGameRecord::kSize>& out, size_t at, T value) {
  // T must be trivially copyable and no wider than the 8 bytes of `bits`. An int32_t of 258 is
  // stored as 2, 1, 0, 0.
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  // Little-endian whatever the machine.
  uint64_t bits = 0;
  std::memcpy(&bits, bytes, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) out[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <typename T>
T Get(const std::array<uint8_t, TGameRecord::kSize>& in, size_t at) {
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(in[at + i]) << (8 * i);
  T value;
  // Copying the bit pattern brings back negative integers and floating-point values exactly, which
  // a numeric conversion from `bits` would not.
  std::memcpy(&value, &bits, sizeof(T));
  return value;
}

// The members 0..10 of a set field in ascending order, packed from the start.
std::array<uint8_t, TGameRecord::kTextSize> PackMarkers(TGPField* field) {
  std::array<uint8_t, TGameRecord::kTextSize> list = TGameRecord::UnusedList();
  std::bitset<256> members;
  GetFieldMembers(field, members);
  size_t at = 0;
  // Members 2 and 5 give 2, 5 and then nineteen bytes of 30. At most 11 markers are written, so
  // `at` stays inside the 21 bytes.
  for (int32_t m = 0; m < kMarkerCount; ++m)
    if (members.test(static_cast<size_t>(m))) list[at++] = static_cast<uint8_t>(m);
  return list;
}

void UnpackMarkers(TGPField* field, const std::array<uint8_t, TGameRecord::kTextSize>& list) {
  if (field == nullptr) return;
  ClearField(field);
  std::bitset<256> added;
  for (uint8_t m : list) {
    // Unused bytes are passed over rather than ending the loop, and a marker listed twice is set
    // only once.
    if (m == TGameRecord::kUnusedMarker || added.test(m)) continue;
    added.set(m);
    SetFieldValue(field, static_cast<int32_t>(m));
  }
}

}  // namespace

std::array<uint8_t, TGameRecord::kSize> TGameRecord::Pack() const {
  // The zero fill ends the texts and clears the bytes that nothing below writes.
  std::array<uint8_t, kSize> out{};
  out[0] = Alive ? 1 : 0;
  PutText(out, kPlayerName, PlayerName);
  PutText(out, kSubjectFile, SubjectFile);
  PutText(out, kSubjectTitle, SubjectTitle);
  Put(out, kLevelNumber, LevelNumber);
  Put(out, kLives, Lives);
  Put(out, kScore, Score);
  Put(out, kDifficulty, Difficulty);
  Put(out, kSpeedFactor, SpeedFactor);
  Put(out, kRank, Rank);
  std::memcpy(out.data() + kMedalList, MedalList.data(), kTextSize);
  std::memcpy(out.data() + kPrizeList, PrizeList.data(), kTextSize);
  return out;
}

TGameRecord TGameRecord::Unpack(const std::array<uint8_t, kSize>& in) {
  TGameRecord r;
  r.Alive = in[0] != 0;
  r.PlayerName = GetText(in, kPlayerName);
  r.SubjectFile = GetText(in, kSubjectFile);
  r.SubjectTitle = GetText(in, kSubjectTitle);
  r.LevelNumber = Get<int32_t>(in, kLevelNumber);
  r.Lives = Get<int32_t>(in, kLives);
  r.Score = Get<int32_t>(in, kScore);
  r.Difficulty = Get<uint32_t>(in, kDifficulty);
  r.SpeedFactor = Get<double>(in, kSpeedFactor);
  r.Rank = Get<int32_t>(in, kRank);
  std::memcpy(r.MedalList.data(), in.data() + kMedalList, kTextSize);
  std::memcpy(r.PrizeList.data(), in.data() + kPrizeList, kTextSize);
  return r;
}

void CaptureGameState(TGameRecord& r) {
  const TGameFields& f = GameFields();
  r.Score = IntegerOf(f.ScoreField);
  // The field counts levels from 0 and the record from 1: field value 4 is recorded as 5.
  r.LevelNumber = IntegerOf(f.LevelField) + 1;
  r.Lives = IntegerOf(f.LivesField);
  r.Difficulty = static_cast<uint32_t>(IntegerOf(f.DifficultyField));
  r.Rank = IntegerOf(f.RankField);
  // Taken from the lives just read, so it must come after them.
  r.Alive = r.Lives != 0;
  r.PrizeList = PackMarkers(f.PrizesField);
  r.MedalList = PackMarkers(f.MedalsField);
}

void RestoreGameState(const TGameRecord& r) {
  const TGameFields& f = GameFields();
  SetFieldValue(f.ScoreField, r.Score);
  SetFieldValue(f.LevelField, r.LevelNumber);
  SetFieldValue(f.LivesField, r.Lives);
  SetFieldValue(f.DifficultyField, static_cast<int32_t>(r.Difficulty));
  SetFieldValue(f.RankField, r.Rank);
  UnpackMarkers(f.PrizesField, r.PrizeList);
  UnpackMarkers(f.MedalsField, r.MedalList);
}
