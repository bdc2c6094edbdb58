// The kind bits of the game rules as the moving object takes them: riding on a carrier, the
// bat's weapon and marks, super speed, and the prizes a breaking object drops.
#include <cmath>

#include "anim/formats/class_descriptions.h"
#include "data/numbers.h"
#include "data/random.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/prizes.h"

namespace {

// Effect classes of the bat's marks.
constexpr int32_t kFreeBatEffect = 4;
constexpr int32_t kGlueEffect = 8;
constexpr int32_t kSlowBatEffect = 9;
// The special weapon never comes from the weapon list.
constexpr int32_t kSpecialWeaponClass = 8;
// The free bat shows its second look.
constexpr uint8_t kFreeBatMedia = 2;

// The weapon class after the current one in the class's list (no wrap), or the first.
int32_t NextWeaponClass(const TGPGeneralObject& record, const TGPStructure* weapon) {
  // The count is capped by the table's capacity, so an oversized SizeWeapon can't index past
  // Weapons. An empty list gives -1, which SetKind rejects with its next > 0 test.
  const int32_t size = std::min<int32_t>(record.SizeWeapon, static_cast<int32_t>(kMaxWeapons));
  if (size <= 0) return -1;
  if (weapon == nullptr) return record.Weapons[0];
  for (int32_t i = 0; i < size; ++i) {
    // Stopping at the last entry returns the current class itself: with weapons {3, 5}, 3 leads to
    // 5 and 5 leads to 5, which SetKind takes as no change.
    if (record.Weapons[static_cast<size_t>(i)] == weapon->IDClass)
      return record.Weapons[static_cast<size_t>(std::min(i + 1, size - 1))];
  }
  // A current weapon that isn't in the list starts the sequence from the beginning.
  return record.Weapons[0];
}

}  // namespace

void TGPObject::SetKindBits(int32_t value) { Kinds |= value; }

void TGPObject::ClearKindBits(int32_t bits) {
  Kinds = static_cast<int32_t>(static_cast<uint32_t>(Kinds) & ~static_cast<uint32_t>(bits));
}

// When no phantom is available nothing is shown, but SetKind still records the kind bit.
void TGPObject::AttachEffect(int32_t effectClass, int32_t mode) {
  TGPPhantom* effect = AcquirePhantom(this, effectClass);
  if (effect == nullptr) return;
  effect->SetAttachMode(this, mode);
  effect->SetParameter(phVisible, 1);
}

// A positive value adds its bits and a negative one removes the bits of its magnitude. Within each
// half only the first matching branch acts, yet the bits are updated for the whole value.
void TGPObject::SetKind(int32_t value) {
  auto* carrier = dynamic_cast<TGPObject*>(Parent);
  if (value > 0) {
    if ((value & kdCarried) != 0 && carrier != nullptr) {
      if (Kernel != nullptr && Kernel->Map) Kernel->Map->LeaveCells(this);
      // With the carrier at Y 400, Box.Top 4 and a picture 16 high, Y becomes 388. If the empty
      // margin below the box is also 4, the box ends exactly at 400.
      SetY(carrier->GetY() + Box.Top - PatternHeight);
      carrier->Carry(this);
    } else if ((value & kdRandomPlace) != 0 && carrier != nullptr) {
      const TRect p = carrier->GetRect();
      if (Kernel != nullptr && Kernel->Map) Kernel->Map->LeaveCells(this);
      // For a carrier spanning 100 to 164 the centre is 132 and the shake gets 24, half the width
      // after taking off 16.
      SetX((p.Left + p.Right) / 2 + static_cast<int32_t>(Round(RandomShake((p.Right - (p.Left + 16)) / 2))));
      if (GameValues().MirrorMode) {
        // Mirrored play puts the object on the carrier's lower side: 400 + 16 - 4 = 412.
        SetY(carrier->GetY() + carrier->PatternHeight - Box.Top);
      } else {
        SetY(carrier->GetY() + Box.Top - PatternHeight);
      }
      carrier->Carry(this);
    } else if ((value & kdSuperSpeed) != 0) {
      // Every call speeds up again; the velocity check keeps it within reason.
      SetDGCSpeed(DGCSpeed() * GameValues().SuperSpeedupNow());
    } else if (IsBatClass(IDClass)) {
      if ((value & kdWeapon) != 0 && ClassInfo != nullptr && Kernel != nullptr) {
        const int32_t next = NextWeaponClass(*ClassInfo, Weapon);
        // Keeping an unchanged weapon avoids releasing and reacquiring the same class.
        if (next > 0 && (Weapon == nullptr || next != Weapon->IDClass) && next != kSpecialWeaponClass) {
          if (Weapon != nullptr) Kernel->ReleaseObject(pkWeapon, Weapon);
          Kernel->AcquireObject(pkWeapon, this, true, next);
        }
      }
      // These tests compare with the kinds held before the call, so a repeated mark attaches no
      // second effect. They rely on SetKindBits running last.
      if ((value & kdFreeBat) != 0 && (Kinds & kdFreeBat) == 0) {
        if (ClassInfo != nullptr) ClassInfo->Media = kFreeBatMedia;
        AttachEffect(kFreeBatEffect, 3);
      }
      if ((value & kdGlue) != 0 && (Kinds & kdGlue) == 0) AttachEffect(kGlueEffect, 5);
      if ((value & kdSlowBat) != 0 && (Kinds & kdSlowBat) == 0) AttachEffect(kSlowBatEffect, 5);
      if ((value & kdStunned) != 0 && (Kinds & kdStunned) == 0) BatState().StunCounter = 0;
    }
    SetKindBits(value);
    return;
  }

  // The magnitude of the most negative value does not fit; its bit pattern is the same.
  const auto bits = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
  // A reset bypasses both carrying branches, so it sets nothing down; a bat still reaches its own
  // cleanup.
  const bool reset = value == kdResetAll;
  if ((bits & kdCarrier) != 0 && !reset) {
    ReleaseCarried(*this);
  } else if ((bits & (kdCarried | kdRandomPlace)) != 0 && !reset) {
    if (carrier != nullptr) {
      carrier->Drop(this);
      SetState(ClassInfo != nullptr ? ClassInfo->DefaultSlide : 1);
      if (LevelRecord != nullptr && LevelRecordApplier() != nullptr) LevelRecordApplier()(*this);
      // Either bit means riding, so both go even if the caller named just one.
      ClearKindBits(kdCarried | kdRandomPlace);
    }
  } else if (IsBatClass(IDClass)) {
    // The reset takes everything off the bat.
    const int32_t off = reset ? ~0 : bits;
    if ((off & kdWeapon) != 0 && Weapon != nullptr && Kernel != nullptr)
      Kernel->ReleaseObject(pkWeapon, Weapon);
    if ((off & kdFreeBat) != 0) {
      if (ClassInfo != nullptr) ClassInfo->Media = 0;
      ReleaseChildrenOfClass(kFreeBatEffect);
    }
    if ((off & kdGlue) != 0) ReleaseChildrenOfClass(kGlueEffect);
    if ((off & kdSlowBat) != 0) ReleaseChildrenOfClass(kSlowBatEffect);
  }
  if (reset) {
    Kinds = 0;
  } else {
    ClearKindBits(bits);
  }
}

// Despite the names, idKinds holds the class ids and idClasses the pool kinds. Surplus entries in
// the longer span are ignored.
void TGPObject::Splinter(std::span<const int32_t> idKinds, std::span<const int32_t> idClasses) {
  if (Kernel == nullptr) return;
  TGPNation* prizes = Kernel->GetNation(nnPrizes);
  const size_t count = std::min(idKinds.size(), idClasses.size());
  for (size_t i = 0; i < count; ++i) {
    const int32_t c = idKinds[i];
    if (c == -1 || idClasses[i] != pkObject || !IsPrizeClass(c) || prizes->FindObject(c) != nullptr) continue;
    auto* prize = static_cast<TGPObject*>(Kernel->AcquireObject(pkObject, prizes, true, c));
    if (prize == nullptr) continue;
    // Centres the prize by box widths: X 200 with widths 60 and 30 gives 215.
    prize->SetX(GetX() + Box.Width() / 2 - prize->Box.Width() / 2);
    prize->SetY(GetY() + Box.Height() + 2);
    prize->RunHook(hkOnBirth);
    prize->Spin1 = 0;
    // Set after the birth hook, so these values replace any spin the script chose. A MinSpeed of
    // 2.5 passes 25 to Random, giving steps of 0.1.
    prize->Spin2 = Random(static_cast<int32_t>(std::trunc(FixedToDouble(prize->MinSpeed) * 10))) / 10.0;
    // The cells are entered only once the prize has its final position.
    if (Kernel->Map) Kernel->Map->EnterCells(prize, nullptr);
  }
}

void TGPObject::RaiseSplinter(TObject* source, std::span<const int32_t> idKinds,
                              std::span<const int32_t> idClasses) {
  OnGPSplinterEvent(source, this, idKinds, idClasses);
}
