/*
 * Describes the game's data classes to the component reader: each class has a table pairing the
 * property names of a stream with its fields, linked to the table of its parent class.
 * ReadDescriptions makes empty objects of a type known at compile time and has ReadComponent fill
 * them in stream order, while CreateDescription makes one from a class name. The tables are built
 * on first use and shared from then on. A TGPGeneralObject needs one more step after reading,
 * ApplyWeaponText, before its weapon numbers can be used.
 */
#include "anim/formats/class_descriptions.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "data/component_stream.h"
#include "data/resource_archive.h"

namespace {
// The tables hand these lists to EnumProperty as the names of the style values, so a changed
// spelling or order changes what the tables offer. They are built at program start while the
// tables are built on first call, so a Table() call from another file's static initialiser could
// come before them.
const std::vector<std::string> kStyleAniSprite = {"swNo", "swDirection", "swSize", "swAll", "swOnce"};
const std::vector<std::string> kStyleWTicks = {"sw_No"};
const std::vector<std::string> kStyleHTicks = {"sh_Satdart", "sh_RandomAnimation"};
const std::vector<std::string> kStyleImposition = {"siNo", "siScaling", "siStandart", "siOffset"};

// Position gives the number: Birth is 1 and Sail is 7. Inserting a name anywhere but at the end
// renumbers those after it.
constexpr std::array<std::string_view, 7> kConditionNames = {"Birth",  "Quietness", "Work", "Move",
                                                             "Attack", "Death",     "Sail"};
// Numbered from 1 in the same way, so Missile_noway is 1 and Fire_Alt is 8.
constexpr std::array<std::string_view, 8> kWeaponNames = {"Missile_noway", "Fire_Bal",   "Fire_Bal_1",
                                                          "Fire_Bal_2",    "Fire_Bal_3", "Fire_Bal_4",
                                                          "Fire_Bal_5",    "Fire_Alt"};
}  // namespace

// Takes a number counted from 1, so 4 reads element 3 and gives "Move". Zero, negative numbers and
// 8 or more give an empty view. The names are literals, so the view stays valid for the whole run.
std::string_view ConditionName(int32_t index) {
  if (index < 1 || index > static_cast<int32_t>(kConditionNames.size())) return {};
  return kConditionNames[static_cast<size_t>(index) - 1];
}

std::string_view WeaponClassName(int32_t classNumber) {
  // The range is tested while the number is still signed; after the cast to size_t a negative one
  // would be a huge index. For example 2 gives "Fire_Bal" and 9 gives an empty view.
  if (classNumber < 1 || classNumber > static_cast<int32_t>(kWeaponNames.size())) return {};
  return kWeaponNames[static_cast<size_t>(classNumber) - 1];
}

// The base rectangle after s growth steps. Each step moves the left and right edges outwards by
// IncSize and the top and bottom edges by IncSizeH, so the width changes by twice s * IncSize.
TRect TOneSlide::BaseRect(int32_t s) const {
  // With swSize the rectangle grows whatever the line counts are. With another style it grows only
  // when LinesWidth is at least 2 and LinesHeight is not 1: 4 by 2 lines grow, 4 by 1 lines keep
  // the plain base and s is ignored.
  if (StyleAniSprite != swSize && (LinesWidth < 2 || LinesHeight == 1))
    return {BaseLeft, BaseTop, BaseRight, BaseBottom};
  // With base 0, 0, 10, 10, IncSize 2, IncSizeH 1 and s = 3 this gives -6, -3, 16, 13. An s of 0
  // gives the base itself.
  return {BaseLeft - s * IncSize, BaseTop - s * IncSizeH, BaseRight + s * IncSize, BaseBottom + s * IncSizeH};
}

const TPropertyTable& TOneSlide::Table() {
  using C = TOneSlide;
  // The string is the name used in the data and the member pointer is where the value goes. A
  // field can be renamed in code as long as its string stays the same.
  static const TPropertyTable table("TOneSlide", &TComponent::Table(),
                                    {StringProperty("IDSlide", &C::IDSlide),
                                     IntProperty("IDName", &C::IDName),
                                     IntProperty("IDCondition", &C::IDCondition),
                                     IntProperty("IDWav", &C::IDWav),
                                     IntProperty("PatternWidth", &C::PatternWidth),
                                     IntProperty("PatternHeight", &C::PatternHeight),
                                     IntProperty("LinesWidth", &C::LinesWidth),
                                     IntProperty("LinesHeight", &C::LinesHeight),
                                     IntProperty("BaseLeft", &C::BaseLeft),
                                     IntProperty("BaseTop", &C::BaseTop),
                                     IntProperty("BaseRight", &C::BaseRight),
                                     IntProperty("BaseBottom", &C::BaseBottom),
                                     IntProperty("WTicksPerChange", &C::WTicksPerChange),
                                     IntProperty("HTicksPerChange", &C::HTicksPerChange),
                                     EnumProperty("StyleWTicks", &C::StyleWTicks, kStyleWTicks),
                                     EnumProperty("StyleHTicks", &C::StyleHTicks, kStyleHTicks),
                                     IntProperty("Velocity", &C::Velocity),
                                     IntProperty("Cursor", &C::Cursor),
                                     IntProperty("Ord_Default", &C::Ord_Default),
                                     IntProperty("Type_Ord_Default", &C::Type_Ord_Default),
                                     IntProperty("AnimationSprite", &C::AnimationSprite),
                                     EnumProperty("StyleAniSprite", &C::StyleAniSprite, kStyleAniSprite),
                                     IntProperty("IncSize", &C::IncSize),
                                     IntProperty("IncSizeH", &C::IncSizeH),
                                     IntProperty("DefaultAniSprite", &C::DefaultAniSprite)});
  return table;
}

// Stands beside the effect table rather than under it: many names are the same, but OffsetX and
// OffsetY are found only here, so a property added to one table does not reach the other. IDName
// is the key by which the cursor list finds a loaded class.
const TPropertyTable& TOneCursor::Table() {
  using C = TOneCursor;
  static const TPropertyTable table(
      "TOneCursor", &TComponent::Table(),
      {StringProperty("IDClasse", &C::IDClasse), IntProperty("IDName", &C::IDName),
       IntProperty("IDWav", &C::IDWav), IntProperty("PatternWidth", &C::PatternWidth),
       IntProperty("PatternHeight", &C::PatternHeight), IntProperty("LinesWidth", &C::LinesWidth),
       IntProperty("LinesHeight", &C::LinesHeight), IntProperty("WTicksPerChange", &C::WTicksPerChange),
       IntProperty("HTicksPerChange", &C::HTicksPerChange), IntProperty("TimeLifes", &C::TimeLifes),
       IntProperty("RetIDName", &C::RetIDName), IntProperty("OffsetX", &C::OffsetX),
       IntProperty("OffsetY", &C::OffsetY)});
  return table;
}

// Also the parent of the TOneInterface table, so a property added or removed here changes what
// gauge records can hold as well.
const TPropertyTable& TOneEffects::Table() {
  using C = TOneEffects;
  static const TPropertyTable table(
      "TOneEffects", &TComponent::Table(),
      {StringProperty("IDClasse", &C::IDClasse), IntProperty("IDName", &C::IDName),
       IntProperty("IDWav", &C::IDWav), IntProperty("PatternWidth", &C::PatternWidth),
       IntProperty("PatternHeight", &C::PatternHeight), IntProperty("LinesWidth", &C::LinesWidth),
       IntProperty("LinesHeight", &C::LinesHeight), IntProperty("WTicksPerChange", &C::WTicksPerChange),
       IntProperty("HTicksPerChange", &C::HTicksPerChange), IntProperty("TimeLifes", &C::TimeLifes),
       IntProperty("RetIDName", &C::RetIDName), FloatProperty("fiReal", &C::fiReal),
       IntProperty("fiInteger", &C::fiInteger), IntProperty("VisibleForCursor", &C::VisibleForCursor),
       IntProperty("SystemCoordinate", &C::SystemCoordinate),
       EnumProperty("StyleImposition", &C::StyleImposition, kStyleImposition)});
  return table;
}

const TPropertyTable& TOneInterface::Table() {
  using C = TOneInterface;
  // The parent is the effect table, not that of TComponent, so a gauge record can carry the effect
  // properties besides these three. Evaluating this argument also builds the parent table first.
  static const TPropertyTable table(
      "TOneInterface", &TOneEffects::Table(),
      {IntProperty("Left", &C::Left), IntProperty("Top", &C::Top), IntProperty("Position", &C::Position)});
  return table;
}

// Weapons and ClassNumber have no entry here: the first is derived from IDWeapon by
// ApplyWeaponText, the second is set by LoadClassRecord from the index it was asked for.
const TPropertyTable& TGPGeneralObject::Table() {
  using C = TGPGeneralObject;
  static const TPropertyTable table("TGPGeneralObject", &TComponent::Table(),
                                    {IntProperty("Media", &C::Media),
                                     IntProperty("CPBMoving", &C::CPBMoving),
                                     IntProperty("TicksPerRotate", &C::TicksPerRotate),
                                     BoolProperty("ProcessingEvents", &C::ProcessingEvents),
                                     StringProperty("MDName", &C::MDName),
                                     IntProperty("MinSpeed", &C::MinSpeed),
                                     IntProperty("MaxSpeed", &C::MaxSpeed),
                                     FloatProperty("MaxSpeedUp", &C::MaxSpeedUp),
                                     BoolProperty("ConnectWeapon", &C::ConnectWeapon),
                                     IntProperty("CurrentWeapon", &C::CurrentWeapon),
                                     IntProperty("SizeWeapon", &C::SizeWeapon),
                                     StringProperty("IDWeapon", &C::IDWeapon),
                                     IntProperty("DefaultSlide", &C::DefaultSlide),
                                     IntProperty("Toughness", &C::Toughness),
                                     IntProperty("Rotate", &C::Rotate),
                                     IntProperty("PriceForDeath", &C::PriceForDeath),
                                     IntProperty("MinDamage", &C::MinDamage),
                                     IntProperty("MaxDamage", &C::MaxDamage),
                                     IntProperty("AddParamInt1", &C::AddParamInt1),
                                     IntProperty("AddParamInt2", &C::AddParamInt2),
                                     IntProperty("AddParamInt3", &C::AddParamInt3)});
  return table;
}

// Turns the text in IDWeapon, one number to a line, into the Weapons array. Three lines holding 3,
// 0 and 5 give SizeWeapon 3 and Weapons 3, 0, 5 followed by zeros. A change to IDWeapon shows in
// the array only after another call.
void TGPGeneralObject::ApplyWeaponText() {
  std::vector<std::string> lines = SplitLines(IDWeapon);
  // Replaces the SizeWeapon value read from the stream. It counts every line, while the loop below
  // stores no more than kMaxWeapons numbers.
  SizeWeapon = static_cast<int32_t>(lines.size());
  // Clears the whole array first, so a second call with a shorter text leaves no numbers from the
  // longer one.
  Weapons.fill(0);
  for (size_t i = 0; i < lines.size() && i < kMaxWeapons; ++i) {
    const std::string& line = lines[i];
    int32_t v = 0;
    // from_chars does not throw and leaves v at 0 when the line does not start with a number or
    // the number does not fit. It stops at the first character that is not a digit, so "12x" gives
    // 12, but it skips no leading space, so " 7" gives 0.
    std::from_chars(line.data(), line.data() + line.size(), v);
    Weapons[i] = v;
  }
}

// The strings must match the data letter for letter, RamdomDamage included, whatever the fields
// are called.
const TPropertyTable& TGPWeaponStructure::Table() {
  using C = TGPWeaponStructure;
  static const TPropertyTable table("TGPWeaponStructure", &TComponent::Table(),
                                    {IntProperty("MinDamage", &C::MinDamage),
                                     IntProperty("MaxDamage", &C::MaxDamage),
                                     BoolProperty("RamdomDamage", &C::RamdomDamage),
                                     IntProperty("SoundID", &C::SoundID),
                                     IntProperty("IDFlyType", &C::IDFlyType),
                                     IntProperty("IDFlyClass", &C::IDFlyClass),
                                     IntProperty("FlyTimeLifes", &C::FlyTimeLifes),
                                     IntProperty("IDActionType", &C::IDActionType),
                                     IntProperty("IDActionClass", &C::IDActionClass),
                                     IntProperty("IDEffectsClass", &C::IDEffectsClass),
                                     BoolProperty("FlagEffectClass", &C::FlagEffectClass),
                                     IntProperty("ActionTimeLifes", &C::ActionTimeLifes),
                                     IntProperty("Direction", &C::Direction),
                                     IntProperty("OffX", &C::OffX),
                                     IntProperty("OffY", &C::OffY),
                                     IntProperty("VelX", &C::VelX),
                                     IntProperty("VelY", &C::VelY),
                                     IntProperty("TimeOfDelays", &C::TimeOfDelays),
                                     BoolProperty("Recoil", &C::Recoil),
                                     IntProperty("ShareOfRecoil", &C::ShareOfRecoil),
                                     IntProperty("NumberOfStems", &C::NumberOfStems),
                                     IntProperty("AreaForStem", &C::AreaForStem),
                                     IntProperty("IDSkinType", &C::IDSkinType),
                                     IntProperty("IDSkinClass", &C::IDSkinClass),
                                     IntProperty("SkinOffX", &C::SkinOffX),
                                     IntProperty("SkinOffY", &C::SkinOffY)});
  return table;
}

// Names are compared exactly, including case, and an unknown one gives nullptr, which the caller
// has to check. A new description class needs a line here to be made by name.
std::unique_ptr<TComponent> CreateDescription(std::string_view className) {
  if (className == "TOneSlide") return std::make_unique<TOneSlide>();
  if (className == "TOneCursor") return std::make_unique<TOneCursor>();
  if (className == "TOneEffects") return std::make_unique<TOneEffects>();
  if (className == "TOneInterface") return std::make_unique<TOneInterface>();
  if (className == "TGPGeneralObject") return std::make_unique<TGPGeneralObject>();
  if (className == "TGPWeaponStructure") return std::make_unique<TGPWeaponStructure>();
  return nullptr;
}

// Reads count components one after another from the stream's current position. A count of zero or
// less reads nothing and gives an empty list. If ReadComponent throws, the items read so far are
// freed and the caller gets no partial list.
template <class T>
std::vector<std::unique_ptr<T>> ReadDescriptions(TStream& stream, int32_t count) {
  std::vector<std::unique_ptr<T>> items;
  for (int32_t i = 0; i < count; ++i) {
    // A new object for each record, so no value carries over from the one before.
    auto item = std::make_unique<T>();
    ReadComponent(stream, *item);
    items.push_back(std::move(item));
  }
  return items;
}

// The template body is visible only in this file, so each type that other files read needs its
// instantiation here; without it their calls would compile but fail to link.
template std::vector<std::unique_ptr<TOneSlide>> ReadDescriptions(TStream&, int32_t);
template std::vector<std::unique_ptr<TOneCursor>> ReadDescriptions(TStream&, int32_t);
template std::vector<std::unique_ptr<TOneEffects>> ReadDescriptions(TStream&, int32_t);
template std::vector<std::unique_ptr<TOneInterface>> ReadDescriptions(TStream&, int32_t);
template std::vector<std::unique_ptr<TGPGeneralObject>> ReadDescriptions(TStream&, int32_t);
template std::vector<std::unique_ptr<TGPWeaponStructure>> ReadDescriptions(TStream&, int32_t);
