#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "data/saved_game_sizes.h"

// The game being played as one fixed record: what a saved game stores and what the top lists
// are told. Text fields hold at most 20 bytes; the medal and prize lists hold marker numbers
// 0..10 packed from the start, the unused bytes 30.
struct TGameRecord {
  static constexpr size_t kSize = kGameRecordSize;
  static constexpr size_t kTextSize = 21;
  static constexpr uint8_t kUnusedMarker = 30;

  bool Alive = false;
  std::string PlayerName;
  std::string SubjectFile;
  std::string SubjectTitle;
  int32_t LevelNumber = 0;  // the level being played, plus 1
  int32_t Lives = 0;
  int32_t Score = 0;
  uint32_t Difficulty = 1;
  double SpeedFactor = 1.0;
  int32_t Rank = 1;
  std::array<uint8_t, kTextSize> MedalList = UnusedList();
  std::array<uint8_t, kTextSize> PrizeList = UnusedList();
  // The subject entry chosen on the new-game screen; only meaningful while the program runs,
  // stored as zero.
  const void* SelectedSubject = nullptr;

  // The record's bytes, little-endian; longer texts are cut to 20 bytes.
  std::array<uint8_t, kSize> Pack() const;
  // Reads the bytes back; texts end at their first zero byte or after 20 bytes.
  static TGameRecord Unpack(const std::array<uint8_t, kSize>& bytes);

  static std::array<uint8_t, kTextSize> UnusedList() {
    std::array<uint8_t, kTextSize> list;
    list.fill(kUnusedMarker);
    return list;
  }
};

// Copies the game's data fields into the record, and back.
void CaptureGameState(TGameRecord& record);
void RestoreGameState(const TGameRecord& record);
