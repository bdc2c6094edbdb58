/*
 * Reads and writes the records of a level as a plain run of untagged fields, so a WriteTo must
 * keep the field order of its ReadFrom. Lists are stored as a 32-bit count followed by their
 * items. TStructureOfLevel_1 contains the nations and these contain the objects; reading, writing
 * and sizing pass down that chain, and the object's own fields come from the one table in
 * ObjectFields.
 */
#include "levels/level_records.h"

#include "data/resource_archive.h"

namespace {

// Panel records nest; a stream that nests deeper than any screen could is refused instead of
// recursing until the stack runs out.
constexpr int kMaxPanelDepth = 64;

// The low half comes first in the stream. Both halves are widened to 64 bits before the shift: lo
// 1 and hi 2 give 8589934593.
int64_t ReadI64(TStream& in) {
  uint64_t lo = in.ReadU32();
  uint64_t hi = in.ReadU32();
  return static_cast<int64_t>(lo | (hi << 32));
}

// A count read from the stream; negative counts hold nothing.
int32_t ReadCount(TStream& in) { return in.ReadI32(); }

void ReadPanel(TStream& in, THierarchyOfInterface& panel, int depth) {
  // Top panels have depth 1, so 64 levels pass and a 65th raises EReadError.
  if (depth > kMaxPanelDepth) throw EReadError("Panel records nested too deep");
  panel.ClassID = in.ReadI32();
  for (auto& v : panel.Unused) v = in.ReadI32();
  panel.Text = ReadLongString(in);
  int32_t count = ReadCount(in);
  for (int32_t i = 0; i < count; ++i) ReadPanel(in, panel.Children.emplace_back(), depth + 1);
}

void WritePanel(ByteWriter& out, const THierarchyOfInterface& panel) {
  out.I32(panel.ClassID);
  for (int32_t v : panel.Unused) out.I32(v);
  out.LongString(panel.Text);
  out.I32(static_cast<int32_t>(panel.Children.size()));
  for (const auto& child : panel.Children) WritePanel(out, child);
}

}  // namespace

// Version is not part of the data read here; it must be set beforehand, because it decides whether
// ExtraStrings follow the panels.
void TRecordInterfaceGame::ReadFrom(TStream& in) {
  PictureSetName = ReadLongString(in);
  PanelScripts = in.ReadU8();
  Unused1 = in.ReadU8();
  ViewLeft = in.ReadI32();
  ViewTop = in.ReadI32();
  FieldWidth = in.ReadI32();
  FieldHeight = in.ReadI32();
  Unused2 = in.ReadI32();
  Panels.clear();
  int32_t count = ReadCount(in);
  for (int32_t i = 0; i < count; ++i) ReadPanel(in, Panels.emplace_back(), 1);
  // Cleared for every version, so a record reused for a version 9 stream keeps no strings from an
  // earlier read.
  ExtraStrings.clear();
  if (Version >= 10) ReadStringList(in, ExtraStrings);
}

void TRecordInterfaceGame::WriteTo(ByteWriter& out) const {
  out.LongString(PictureSetName);
  out.U8(PanelScripts);
  out.U8(Unused1);
  out.I32(ViewLeft);
  out.I32(ViewTop);
  out.I32(FieldWidth);
  out.I32(FieldHeight);
  out.I32(Unused2);
  out.I32(static_cast<int32_t>(Panels.size()));
  for (const auto& panel : Panels) WritePanel(out, panel);
  // Must be the same test as in ReadFrom: strings written for a reader with Version 9 would be
  // taken for the start of whatever comes next.
  if (Version >= 10) {
    out.I32(static_cast<int32_t>(ExtraStrings.size()));
    for (const auto& s : ExtraStrings) out.LongString(s);
  }
}

void TIdentification::ReadFrom(TStream& in) {
  Text1 = ReadLongString(in);
  Value1 = in.ReadI32();
  Value2 = ReadI64(in);
  Text2 = ReadLongString(in);
  Value3 = in.ReadI32();
  Value4 = ReadI64(in);
}

void TIdentification::WriteTo(ByteWriter& out) const {
  out.LongString(Text1);
  out.I32(Value1);
  out.I64(Value2);
  out.LongString(Text2);
  out.I32(Value3);
  out.I64(Value4);
}

void TTableIndex::ReadFrom(TStream& in) {
  Entries.clear();
  // Both are emptied together, because places_ holds indexes into Entries.
  places_.clear();
  int32_t count = ReadCount(in);
  for (int32_t i = 0; i < count; ++i) {
    TTableEntry e;
    e.Key = in.ReadI32();
    e.Attribute = in.ReadI32();
    e.Offset = in.ReadI32();
    e.Unused = in.ReadI32();
    Merge(e);
  }
}

// Adds an entry, or overwrites the one with the same key where it stands. Merging keys 5, 7, 5
// leaves two entries, the third one at index 0 and 7 at index 1, so a table can end shorter than
// its stored count.
void TTableIndex::Merge(const TTableEntry& entry) {
  auto [it, added] = places_.try_emplace(entry.Key, Entries.size());
  if (added)
    Entries.push_back(entry);
  else
    Entries[it->second] = entry;
}

// The order here is the stream order of an object, and each member's type sets its width, so a
// change alters the format and the size in StreamSize. Reading and writing ignore the flag, so the
// fields marked false are still carried through.
const std::vector<TObjectField>& ObjectFields() {
  using O = TGPGObj_1;
  static const std::vector<TObjectField> fields = {
      {"ClassID", &O::ClassID, true},
      {"Media", &O::Media, true},
      {"CPBMoving", &O::CPBMoving, true},
      {"TicksPerRotate", &O::TicksPerRotate, true},
      {"Unused1", &O::Unused1, false},
      {"UnusedText", &O::UnusedText, false},
      {"MaxSpeed", &O::MaxSpeed, true},
      {"MaxSpeedUp", &O::MaxSpeedUp, true},
      {"ConnectWeapon", &O::ConnectWeapon, true},
      {"CurrentWeapon", &O::CurrentWeapon, true},
      {"SizeWeapon", &O::SizeWeapon, true},
      {"IDWeapon", &O::IDWeapon, true},
      {"DefaultSlide", &O::DefaultSlide, true},
      {"Toughness", &O::Toughness, true},
      {"Rotate", &O::Rotate, true},
      {"PriceForDeath", &O::PriceForDeath, true},
      {"MinDamage", &O::MinDamage, true},
      {"MaxDamage", &O::MaxDamage, true},
      {"AddParamInt1", &O::AddParamInt1, true},
      {"AddParamInt2", &O::AddParamInt2, true},
      {"AddParamInt3", &O::AddParamInt3, true},
      {"X", &O::X, true},
      {"Y", &O::Y, true},
      {"Unused2", &O::Unused2, false},
      {"Unused3", &O::Unused3, false},
      {"SizeStep", &O::SizeStep, true},
      {"StartPhase", &O::StartPhase, true},
      {"Unused4", &O::Unused4, false},
      {"Unused5", &O::Unused5, false},
      {"AnimationValue", &O::AnimationValue, true},
      {"Weight", &O::Weight, true},
      {"Active", &O::Active, true},
      {"MinSpeed", &O::MinSpeed, true},
  };
  return fields;
}

void TGPGObj_1::ReadFrom(TStream& in) {
  for (const auto& f : ObjectFields()) {
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(this->*member)>;
          if constexpr (std::is_same_v<T, uint8_t>)
            this->*member = in.ReadU8();
          else if constexpr (std::is_same_v<T, int32_t>)
            this->*member = in.ReadI32();
          else if constexpr (std::is_same_v<T, double>)
            this->*member = in.ReadF64();
          else
            this->*member = ReadLongString(in);
        },
        f.Member);
  }
}

void TGPGObj_1::WriteTo(ByteWriter& out) const {
  for (const auto& f : ObjectFields()) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(this->*member)>;
          // The const has to be stripped as well as the reference: in this const method the
          // member's type is const and would match none of the tests below.
          if constexpr (std::is_same_v<T, uint8_t>)
            out.U8(this->*member);
          else if constexpr (std::is_same_v<T, int32_t>)
            out.I32(this->*member);
          else if constexpr (std::is_same_v<T, double>)
            out.F64(this->*member);
          else
            out.LongString(this->*member);
        },
        f.Member);
  }
}

// Gives the size without writing: a fixed 112 plus the bytes of two texts, so lengths 3 and 4 make
// 119. A change in ObjectFields must be followed here.
int32_t TGPGObj_1::StreamSize() const {
  return 107 + 5 + static_cast<int32_t>(UnusedText.size() + IDWeapon.size());
}

// Looking up an unknown id is not a pure query: it appends an empty nation, which WriteTo then
// stores. With repeated ids the first one answers.
TStructurNation_1& TNationalStructures_1::GetNation(int32_t id) {
  for (auto& n : Nations)
    if (n.Id == id) return n;
  Nations.push_back({id, {}});
  return Nations.back();
}

void TNationalStructures_1::ReadFrom(TStream& in) {
  Nations.clear();
  int32_t count = ReadCount(in);
  for (int32_t i = 0; i < count; ++i) {
    // Nations are kept as stored, without merging equal ids. The reference holds through the inner
    // loop, as Nations does not grow until the next pass.
    auto& nation = Nations.emplace_back();
    nation.Id = in.ReadI32();
    int32_t objects = ReadCount(in);
    for (int32_t k = 0; k < objects; ++k) nation.Objects.emplace_back().ReadFrom(in);
  }
}

void TNationalStructures_1::WriteTo(ByteWriter& out) const {
  out.I32(static_cast<int32_t>(Nations.size()));
  for (const auto& nation : Nations) {
    out.I32(nation.Id);
    out.I32(static_cast<int32_t>(nation.Objects.size()));
    for (const auto& obj : nation.Objects) obj.WriteTo(out);
  }
}

void TStructureOfLevel_1::ReadFrom(TStream& in) {
  Unused1 = in.ReadI32();
  // No count is stored for these, so the dimensions of DifficultyPairs are part of the format.
  for (auto& pair : DifficultyPairs)
    for (auto& v : pair) v = in.ReadI32();
  Unused2 = in.ReadI32();
  PercentA = in.ReadI32();
  PercentB = in.ReadI32();
  PerDifficulty = in.ReadI32();
  Nations.ReadFrom(in);
  LevelName = ReadLongString(in);
  UnusedText = ReadLongString(in);
  MusicName = ReadLongString(in);
  Elements.clear();
  int32_t count = ReadCount(in);
  for (int32_t i = 0; i < count; ++i) {
    TElement e;
    e.A = in.ReadI32();
    e.B = in.ReadI32();
    Elements.push_back(e);
  }
  BaseCount = in.ReadI32();
  BatY = in.ReadI32();
  Nation5Value = in.ReadI32();
  LevelValueA = in.ReadI32();
  LevelValueB = in.ReadI32();
  GaugeMaximum = in.ReadI32();
}

void TStructureOfLevel_1::WriteTo(ByteWriter& out) const {
  out.I32(Unused1);
  for (const auto& pair : DifficultyPairs)
    for (int32_t v : pair) out.I32(v);
  out.I32(Unused2);
  out.I32(PercentA);
  out.I32(PercentB);
  out.I32(PerDifficulty);
  Nations.WriteTo(out);
  out.LongString(LevelName);
  out.LongString(UnusedText);
  out.LongString(MusicName);
  out.I32(static_cast<int32_t>(Elements.size()));
  for (const auto& e : Elements) {
    out.I32(e.A);
    out.I32(e.B);
  }
  out.I32(BaseCount);
  out.I32(BatY);
  out.I32(Nation5Value);
  out.I32(LevelValueA);
  out.I32(LevelValueB);
  out.I32(GaugeMaximum);
}

// Must follow WriteTo: a fixed 112 (84, 24 and 4), the three texts, 8 bytes per nation for its id
// and object count, the objects, and 8 bytes per element. Texts of 10 bytes in all, one nation
// without objects and two elements give 112 + 10 + 8 + 16 = 146.
int32_t TStructureOfLevel_1::StreamSize() const {
  int32_t size = 84 + 24 + static_cast<int32_t>(LevelName.size() + UnusedText.size() + MusicName.size());
  size += 4;
  for (const auto& nation : Nations.Nations) {
    size += 8;
    for (const auto& obj : nation.Objects) size += obj.StreamSize();
  }
  return size + 8 * static_cast<int32_t>(Elements.size());
}
