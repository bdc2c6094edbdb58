/*
 * Turns a weapon class and its firing object into projectiles and muzzle effects, and keeps unused
 * weapons for reuse. Fire checks the delay since the last shot, then sends either a volley spread
 * across the owner's width or one projectile that takes on the owner's motion. Projectiles come
 * from the kernel's object pool and point back to the weapon that fired them. TStackWeapon owns
 * weapons while they are pooled; Acquire and Release keep the object's Weapon link and the skin
 * phantom in step with that.
 */
#include "engine/weapon.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>

#include "anim/entry_stream.h"
#include "data/component_stream.h"
#include "data/errors.h"
#include "data/numbers.h"
#include "data/random.h"
#include "data/streams.h"
#include "data/utilities.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "engine/phantom.h"

namespace {

// Projectiles of a volley fly in the nation of other objects.
constexpr int32_t kVolleyNation = nnOther;
// Projectiles show themselves as flying objects.
constexpr uint8_t kProjectileMedia = 4;
// The tick counter of an object runs 0..65534 and then restarts.
constexpr int32_t kTickPeriod = 65535;

int16_t CheckedPosition(int64_t value) {
  if (value < INT16_MIN || value > INT16_MAX) throw ERangeError();
  return static_cast<int16_t>(value);
}

// Reads the weapon class from the subject archive, or from its ".wp" file when no archive is
// open. A missing or damaged class leaves the defaults: such a weapon does no harm.
void ReadWeaponClass(TGPKernel* kernel, int32_t idClass, TGPWeaponStructure& into) {
  const std::string name(WeaponClassName(idClass));
  if (name.empty()) return;
  const bool read = ReadEntry(SubjectArchive(kernel), "Classes_Weapons", name, ".wp", [&](TStream& stream) {
                      ReadComponent(stream, into);
                      return true;
                    }).has_value();
  if (!read) into = TGPWeaponStructure{};
}

}  // namespace

TGPWeapon::TGPWeapon(TGPStructure* owner, int32_t idClass)
    : TGPStructure(owner, idClass), Structure(std::make_unique<TGPWeaponStructure>()) {
  ReadWeaponClass(Kernel, idClass, *Structure);
  // An object passes its nation on. An owner that is neither object nor nation throws, null
  // included, so the later owner->Is needs no null test.
  if (owner != nullptr && owner->Is("TGPObject")) {
    Nation = owner->Nation;
  } else if (owner == nullptr || !owner->Is("TGPNation")) {
    throw std::logic_error("A weapon needs an object or a nation as its owner");
  }
  Valid = true;
  if (Structure->IDSkinType == 1 && owner->Is("TGPObject")) {
    Skin = AcquirePhantom(owner, Structure->IDSkinClass);
    if (Skin != nullptr) {
      Skin->SetAttachMode(owner, 5);
      Skin->SetParameter(phVisible, 1);
    }
  }
}

TGPWeapon::~TGPWeapon() = default;

// Null for a weapon whose parent is a nation, which is why Fire does nothing for one.
TGPObject* TGPWeapon::Owner() const { return dynamic_cast<TGPObject*>(Parent); }

int32_t TGPWeapon::Damage() const {
  if (!Structure->RamdomDamage) return Structure->MaxDamage;
  // With 10 and 15 the result is 10 to 14, since Random draws below its argument.
  return Structure->MinDamage + Random(Structure->MaxDamage - Structure->MinDamage);
}

void TGPWeapon::LaySkin(TGPObject& owner) {
  if (Structure->IDSkinType != 1) return;
  Skin = AcquirePhantom(&owner, Structure->IDSkinClass);
  if (Skin == nullptr) return;
  Skin->SetParameter(phVisible, 1);
  Skin->SetParameter(phOffX, Structure->SkinOffX);
  Skin->SetParameter(phOffY, Structure->SkinOffY);
}

void TGPWeapon::Fire() {
  TGPObject* owner = Owner();
  if (owner == nullptr) return;
  // The owner's tick counter restarts after 65534, so the time since the last shot is taken
  // round that period; otherwise a weapon would stay silent for a whole period after a restart.
  int32_t since = owner->TickCounter - LastShot;
  // TickCounter 10 after a shot at 65530 gives -65520, and adding 65535 makes it 15.
  if (since < 0) since += kTickPeriod;
  if (since < Structure->TimeOfDelays) return;
  // Noted before anything is acquired, so the delay runs even when no projectile can be had.
  LastShot = owner->TickCounter;

  const TGPWeaponStructure& s = *Structure;
  if (s.IDActionType == 1 && s.NumberOfStems < 2) {
    if (TGPPhantom* muzzle = AcquirePhantom(owner, s.IDActionClass)) {
      muzzle->SetParameter(phAngle, s.Direction);
      muzzle->SetParameter(phRadiusX, s.OffX);
      muzzle->SetParameter(phRadiusY, s.OffY);
      muzzle->SetParameter(phVisible, 1);
      muzzle->SetParameter(phRepeat, s.ActionTimeLifes);
    }
  }
  if (s.IDFlyType != 0) return;
  if (s.NumberOfStems > 1) {
    FireVolley(*owner);
  } else {
    FireSingle(*owner);
  }
}

void TGPWeapon::FireVolley(TGPObject& owner) {
  const TGPWeaponStructure& s = *Structure;
  TGPKernel* kernel = owner.Kernel;
  const int32_t width = owner.Box.Width();
  int32_t count = s.NumberOfStems;
  int32_t step = width / (count + 1);
  // Too narrow a step lowers the count: width 100 with 9 stems gives step 10; if AreaForStem is
  // 20, 5 shots at step 16 remain. With AreaForStem 0 and a step of 0 or more, the division is not
  // reached.
  if (step < s.AreaForStem) {
    count = width / s.AreaForStem;
    step = width / (count + 1);
  }
  TGPNation* nation = kernel->GetNation(kVolleyNation);
  std::bitset<256> taken;
  int32_t made = 0;
  for (int32_t i = 0; i < count; ++i) {
    auto* shot = static_cast<TGPObject*>(kernel->AcquireObject(pkObject, nation, true, s.IDFlyClass));
    if (shot == nullptr) continue;
    shot->Media = kProjectileMedia;
    shot->Weapon = this;
    shot->Parent = &owner;
    shot->SetDGCDirection(192);
    shot->SetDGCSpeed(Random(
        static_cast<int32_t>(Round(FixedToDouble(shot->MinSpeed)) + Round(FixedToDouble(shot->MaxSpeed)))));
    // The slots of a volley are taken in random order.
    int32_t pick = Random(count - made);
    int32_t slot = 1;
    for (;; ++slot) {
      if (taken[static_cast<size_t>(slot)]) continue;
      if (pick-- == 0) break;
    }
    taken.set(static_cast<size_t>(slot));
    ++made;
    // Subtracting half the width centres the shot on its slot: step 16, slot 3 and width 8 put it
    // 44 to the right of the box's left edge.
    shot->SetX(owner.GetX() + owner.Box.Left + step * slot - shot->PatternWidth / 2);
    shot->SetY(owner.GetY() - shot->PatternHeight / 2);
    shot->RunHook(hkOnBirth);
    if (TGPPhantom* muzzle = AcquirePhantom(&owner, s.IDActionClass)) {
      muzzle->SetParameter(phVisible, 1);
      muzzle->SetParameter(phRepeat, s.ActionTimeLifes);
      muzzle->SetParameter(phOffX, step * slot - muzzle->PatternWidth / 2);
      muzzle->SetParameter(phOffY, -muzzle->PatternHeight / 2);
    }
    if (kernel->Map != nullptr) kernel->Map->EnterCells(shot, nullptr);
  }
  // One sound serves the whole volley, and none is queued when no shot was made.
  if (made > 0 && s.SoundID != -1) {
    kernel->CommandLine.QueueSound(static_cast<uint16_t>(s.SoundID), &owner, 1, 0, 0,
                                   static_cast<int16_t>(owner.GetY() + owner.PatternHeight / 2),
                                   static_cast<int16_t>(owner.GetX() + owner.PatternWidth / 2));
  }
}

void TGPWeapon::FireSingle(TGPObject& owner) {
  const TGPWeaponStructure& s = *Structure;
  TGPKernel* kernel = owner.Kernel;
  auto* shot = static_cast<TGPObject*>(kernel->AcquireObject(pkObject, &owner, true, s.IDFlyClass));
  if (shot == nullptr) return;
  shot->Media = kProjectileMedia;
  shot->Weapon = this;
  shot->Parent = &owner;
  shot->Facing = owner.Column * owner.DirectionStep;
  const int32_t a = shot->Facing - 32;
  // Rounded before the division, so the weapon's share of the speed comes in steps of 1/300: 450
  // gives 1.5, to which the owner's own motion is added.
  const double rx = static_cast<double>(Round(s.VelX * (Sin256(a) - Cos256(a))));
  const double ry = static_cast<double>(Round(-s.VelY * (Sin256(a) + Cos256(a))));
  shot->Spin1 = rx / 300 + owner.Spin1;
  shot->Spin2 = ry / 300 + owner.Spin2;
  // The shot's speed is settled first, so it takes the owner's motion from before the recoil. The
  // zero test guards the division.
  if (s.Recoil && s.ShareOfRecoil != 0) {
    owner.Spin1 -= shot->Spin1 / s.ShareOfRecoil;
    owner.Spin2 -= shot->Spin2 / s.ShareOfRecoil;
  }
  const int32_t b = owner.Facing + s.Direction - 32;
  shot->SetX(CheckedPosition(owner.GetX() + Round(s.OffX * (Sin256(b) - Cos256(b))) + owner.PatternWidth / 2 -
                             shot->PatternWidth / 2));
  shot->SetY(CheckedPosition(owner.GetY() + Round(-s.OffY * (Sin256(b) + Cos256(b))) +
                             owner.PatternHeight / 2 - shot->PatternHeight / 2));
  shot->RunHook(hkOnBirth);
  if (kernel->Map != nullptr) kernel->Map->EnterCells(shot, nullptr);
}

TStackWeapon::~TStackWeapon() { Clear(); }

// The limit flag is ignored: without a pooled weapon of exactly this class, a new one is made.
TGPStructure* TStackWeapon::Acquire(TGPStructure* owner, bool, int32_t idClass) {
  auto it = std::find_if(weapons_.begin(), weapons_.end(),
                         [idClass](const TGPWeapon* w) { return w->IDClass == idClass; });
  TGPWeapon* weapon;
  if (it == weapons_.end()) {
    weapon = new TGPWeapon(owner, idClass);
  } else {
    weapon = *it;
    weapons_.erase(it);
    weapon->inPool_ = false;
    weapon->SetParent(owner);
    if (auto* object = dynamic_cast<TGPObject*>(owner)) {
      weapon->Nation = object->Nation;
      // Release dropped the old skin, so a reused weapon needs another; a new weapon gets its skin
      // in the constructor.
      weapon->LaySkin(*object);
    }
  }
  if (auto* object = dynamic_cast<TGPObject*>(owner)) object->Weapon = weapon;
  return weapon;
}

void TStackWeapon::Release(TGPStructure* structure) {
  auto* weapon = dynamic_cast<TGPWeapon*>(structure);
  // A second release would list the weapon twice, and Clear would then delete it twice.
  if (weapon == nullptr || weapon->inPool_) return;
  weapons_.push_back(weapon);
  weapon->inPool_ = true;
  if (TGPObject* owner = weapon->Owner()) {
    // The owner may hold another weapon by now; its link is then left alone.
    if (owner->Weapon == weapon) owner->Weapon = nullptr;
    if (weapon->Skin != nullptr) weapon->Skin->SetCarrion(true);
  }
  weapon->Skin = nullptr;
}

void TStackWeapon::Clear() {
  std::vector<TGPWeapon*> pooled;
  pooled.swap(weapons_);
  for (TGPWeapon* weapon : pooled) delete weapon;
}
