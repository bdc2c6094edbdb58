#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anim/formats/picture_set.h"
#include "data/published.h"
#include "data/streams.h"
#include "platform/sys/geometry.h"

// The class descriptions that data files give every drawable thing, and the class records of
// objects and weapons: components whose published properties are read from component streams.
// Each constructor sets the defaults a stream does not mention.

enum TStyleAniSprite : uint8_t { swNo, swDirection, swSize, swAll, swOnce };
enum TStyleWTicks : uint8_t { sw_No };
enum TStyleHTicks : uint8_t { sh_Satdart, sh_RandomAnimation };
enum TStyleImposition : uint8_t { siNo, siScaling, siStandart, siOffset };

// Condition names by index 1..7; the empty string outside.
std::string_view ConditionName(int32_t index);

// One condition of a moving-object class, or a map-element class.
class TOneSlide : public TComponent {
 public:
  std::string IDSlide = "No";
  int32_t IDName = 1;
  int32_t IDCondition = 1;
  int32_t IDWav = -1;
  int32_t PatternWidth = 0;
  int32_t PatternHeight = 0;
  int32_t LinesWidth = 0;
  int32_t LinesHeight = 0;
  int32_t BaseLeft = 0;
  int32_t BaseTop = 0;
  int32_t BaseRight = 0;
  int32_t BaseBottom = 0;
  uint8_t WTicksPerChange = 0;
  uint8_t HTicksPerChange = 0;
  TStyleWTicks StyleWTicks = sw_No;
  TStyleHTicks StyleHTicks = sh_Satdart;
  int32_t Velocity = 0;
  int32_t Cursor = 0;
  int32_t Ord_Default = 0;
  int32_t Type_Ord_Default = 0;
  uint8_t AnimationSprite = 0;
  TStyleAniSprite StyleAniSprite = swNo;
  uint8_t IncSize = 0;
  uint8_t IncSizeH = 0;
  uint8_t DefaultAniSprite = 0;
  // Not published: the ball's curve word, written during play by spins and deflectors.
  int32_t CurveWord = 0;

  // The base rectangle of an object at size step `sizeStep`: the plain base rectangle unless
  // the description grows with the size step.
  TRect BaseRect(int32_t sizeStep) const;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

class TOneCursor : public TComponent {
 public:
  std::string IDClasse = "No";
  int32_t IDName = 1;
  int32_t IDWav = -1;
  int32_t PatternWidth = 0;
  int32_t PatternHeight = 0;
  int32_t LinesWidth = 0;
  int32_t LinesHeight = 0;
  uint8_t WTicksPerChange = 0;
  uint8_t HTicksPerChange = 0;
  uint8_t TimeLifes = 0;
  int32_t RetIDName = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

class TOneEffects : public TComponent {
 public:
  std::string IDClasse = "No";
  int32_t IDName = 1;
  int32_t IDWav = -1;
  int32_t PatternWidth = 0;
  int32_t PatternHeight = 0;
  int32_t LinesWidth = 0;
  int32_t LinesHeight = 0;
  uint8_t WTicksPerChange = 0;
  uint8_t HTicksPerChange = 0;
  uint8_t TimeLifes = 0;
  int32_t RetIDName = 0;
  double fiReal = 0;
  int32_t fiInteger = 0;
  uint8_t VisibleForCursor = 0;
  uint8_t SystemCoordinate = 0;
  TStyleImposition StyleImposition = siNo;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

// A picture-based gauge of the game screen.
class TOneInterface : public TOneEffects {
 public:
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Position = 0;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

inline constexpr size_t kMaxWeapons = 256;

// The tunable values of one object class.
class TGPGeneralObject : public TComponent {
 public:
  uint8_t Media = 0;
  uint8_t CPBMoving = 0;
  uint8_t TicksPerRotate = 0;
  bool ProcessingEvents = false;
  std::string MDName;
  int32_t MinSpeed = 0;
  int32_t MaxSpeed = 0;
  double MaxSpeedUp = 0;
  bool ConnectWeapon = false;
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
  // Not published.
  int32_t ClassNumber = 0;
  std::array<int32_t, kMaxWeapons> Weapons{};

  // Applies the weapon text: SizeWeapon := its number of lines, Weapons := the number on each
  // line (at most 256, the rest zero; a line that is not a number counts as 0).
  void ApplyWeaponText();

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

// A weapon class record.
class TGPWeaponStructure : public TComponent {
 public:
  uint8_t MinDamage = 0;
  uint8_t MaxDamage = 0;
  bool RamdomDamage = false;
  int32_t SoundID = 0;
  uint8_t IDFlyType = 0;
  int32_t IDFlyClass = 0;
  uint8_t FlyTimeLifes = 0;
  uint8_t IDActionType = 0;
  int32_t IDActionClass = 0;
  int32_t IDEffectsClass = 0;
  bool FlagEffectClass = false;
  uint8_t ActionTimeLifes = 0;
  uint8_t Direction = 0;
  int32_t OffX = 0;
  int32_t OffY = 0;
  int32_t VelX = 0;
  int32_t VelY = 0;
  int16_t TimeOfDelays = 0;
  bool Recoil = false;
  int32_t ShareOfRecoil = 0;
  uint8_t NumberOfStems = 0;
  uint8_t AreaForStem = 0;
  uint8_t IDSkinType = 0;
  int32_t IDSkinClass = 0;
  int32_t SkinOffX = 0;
  int32_t SkinOffY = 0;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

// Weapon class names by class number 1..8 (entries of "Classes_Weapons", files "<name>.wp").
std::string_view WeaponClassName(int32_t classNumber);

// A fresh instance, defaults set, of a class that data files describe; nullptr for other names.
std::unique_ptr<TComponent> CreateDescription(std::string_view className);

// Where the descriptions of one class kind come from.
struct TClassSource {
  std::string_view Section;    // in the subject archive (cursors: the main archive)
  TPictureList NameList;       // the picture-set list naming the entries
  int32_t MaxIndex;            // indexes run from 1
  int32_t Components;          // components per entry
  std::string_view Extension;  // of the folder file when no archive is open
};
inline constexpr TClassSource kObjectClasses{"Classes_Unit", plUnit, 156, 7, ".ss"};
inline constexpr TClassSource kElementClasses{"Classes_MapElement", plMapElement, 11, 1, ".se"};
inline constexpr TClassSource kCursorClasses{"Cursors", plCursor, 20, 1, ".cr"};
inline constexpr TClassSource kEffectClasses{"Classes_Effects", plEffects, 30, 1, ".ef"};
inline constexpr TClassSource kInterfaceClasses{"Classes_Interface", plInterface, 120, 1, ".si"};

// Reads `count` components in a row into fresh instances (defaults first). A stream that ends
// early, or names a property the class does not publish, raises EReadError.
template <class T>
std::vector<std::unique_ptr<T>> ReadDescriptions(TStream& stream, int32_t count);
