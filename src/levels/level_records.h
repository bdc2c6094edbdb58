#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "data/byte_stream.h"
#include "data/streams.h"

// The records of a level stream: the game record with its panel tree, the identification
// record, the level table and the level records with their nations and object records.
// Fields the game never uses are kept so that a record read and written again is unchanged.

// One side panel, nested.
struct THierarchyOfInterface {
  int32_t ClassID = 0;
  std::array<int32_t, 6> Unused{};
  std::string Text;
  std::vector<THierarchyOfInterface> Children;
};

struct TRecordInterfaceGame {
  int32_t Version = 11;
  std::string PictureSetName;
  uint8_t PanelScripts = 0;
  uint8_t Unused1 = 0;
  int32_t ViewLeft = 0;
  int32_t ViewTop = 0;
  int32_t FieldWidth = 0;
  int32_t FieldHeight = 0;
  int32_t Unused2 = 0;
  std::vector<THierarchyOfInterface> Panels;
  std::vector<std::string> ExtraStrings;  // present from format version 10 on

  void ReadFrom(TStream& in);
  void WriteTo(ByteWriter& out) const;
};

// Read and thrown away by the game; kept for a faithful copy.
struct TIdentification {
  std::string Text1;
  int32_t Value1 = 0;
  int64_t Value2 = 0;
  std::string Text2;
  int32_t Value3 = 0;
  int64_t Value4 = 0;

  void ReadFrom(TStream& in);
  void WriteTo(ByteWriter& out) const;
};

struct TTableEntry {
  int32_t Key = 0;
  int32_t Attribute = 0;
  int32_t Offset = 0;
  int32_t Unused = 0;
};

// The level table after merging: an entry whose key repeats an earlier one replaces it in place.
struct TTableIndex {
  std::vector<TTableEntry> Entries;

  void ReadFrom(TStream& in);
  void Merge(const TTableEntry& entry);

 private:
  // Key -> place in Entries, so that a long table merges in linear time.
  std::unordered_map<int32_t, size_t> places_;
};

// One object record of a nation. `Active` and `MinSpeed` are the additions of the newer form.
struct TGPGObj_1 {
  int32_t ClassID = 0;
  uint8_t Media = 0;
  uint8_t CPBMoving = 0;
  uint8_t TicksPerRotate = 0;
  uint8_t Unused1 = 0;
  std::string UnusedText;
  int32_t MaxSpeed = 0;
  double MaxSpeedUp = 0;
  uint8_t ConnectWeapon = 0;
  int32_t CurrentWeapon = 0;
  int32_t SizeWeapon = 0;
  std::string IDWeapon;
  uint8_t DefaultSlide = 0;
  int32_t Toughness = 0;
  uint8_t Rotate = 0;
  int32_t PriceForDeath = 0;
  int32_t MinDamage = 0;
  int32_t MaxDamage = 0;
  int32_t AddParamInt1 = 0;
  int32_t AddParamInt2 = 0;
  int32_t AddParamInt3 = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Unused2 = 0;
  int32_t Unused3 = 0;
  int32_t SizeStep = 0;
  int32_t StartPhase = 0;
  int32_t Unused4 = 0;
  int32_t Unused5 = 0;
  int32_t AnimationValue = 0;
  int32_t Weight = 0;
  uint8_t Active = 1;
  int32_t MinSpeed = 0;

  void ReadFrom(TStream& in);
  void WriteTo(ByteWriter& out) const;
  // Bytes the record takes in a stream: 107 + the two string lengths, + 5 for the newer form.
  int32_t StreamSize() const;
  bool operator==(const TGPGObj_1&) const = default;
};

// The object record's fields in stream order, by name: one table for the reader, the writer,
// the data tool's JSON and the level text form.
struct TObjectField {
  using Ref =
      std::variant<uint8_t TGPGObj_1::*, int32_t TGPGObj_1::*, double TGPGObj_1::*, std::string TGPGObj_1::*>;
  const char* Name;
  Ref Member;
  bool Used;  // false for the fields the game never reads
};
const std::vector<TObjectField>& ObjectFields();

struct TStructurNation_1 {
  int32_t Id = 0;
  std::vector<TGPGObj_1> Objects;
};

struct TNationalStructures_1 {
  std::vector<TStructurNation_1> Nations;

  // The nation with that identifier, created and appended when absent.
  TStructurNation_1& GetNation(int32_t id);
  void ReadFrom(TStream& in);
  void WriteTo(ByteWriter& out) const;
};

struct TElement {
  int32_t A = 0;
  int32_t B = 0;
};

struct TStructureOfLevel_1 {
  int32_t Unused1 = 0;
  std::array<std::array<int32_t, 2>, 6> DifficultyPairs{};
  int32_t Unused2 = 0;
  int32_t PercentA = 0;
  int32_t PercentB = 0;
  int32_t PerDifficulty = 0;
  TNationalStructures_1 Nations;
  std::string LevelName;
  std::string UnusedText;
  std::string MusicName;
  std::vector<TElement> Elements;
  int32_t BaseCount = 0;
  int32_t BatY = 490;
  int32_t Nation5Value = 0;
  int32_t LevelValueA = 0;
  int32_t LevelValueB = 0;
  int32_t GaugeMaximum = 0;
  // Low byte of the table entry's attribute, set after reading.
  uint8_t Attribute = 0;

  void ReadFrom(TStream& in);
  void WriteTo(ByteWriter& out) const;
  int32_t StreamSize() const;
};
