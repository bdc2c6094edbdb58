/*
 * Tests how a weapon fires, how much damage it does and how it is attached to its owner. The
 * fixture places one bat, and Arm takes a weapon for it from the kernel and sets the values of its
 * structure. Fire reads the bat's TickCounter to decide whether a shot is due, then puts the shots
 * into a nation, where the tests count and measure them.
 */
#include <gtest/gtest.h>

#include <set>

#include "anim/class_tables.h"
#include "support/engine_world.h"

namespace {

constexpr int32_t kShotClass = 70;  // belongs to no group: projectiles fly in the others' nation

class Weapons : public OrdersWorld {
 protected:
  Weapons() {
    // The bat is 60 wide and 16 high, a shot 4 by 8. The expected positions below are computed
    // from these sizes.
    DefineClass(1, 60, 16);
    DefineClass(kShotClass, 4, 8);
    bat = &Place(1, 200, GameValues().BatLine);
    // The tests move this counter by hand to let time pass for the weapon.
    bat->TickCounter = 1000;
  }

  TGPWeapon& Arm(int32_t stems, int32_t area) {
    auto* weapon = static_cast<TGPWeapon*>(kernel->AcquireObject(pkWeapon, bat, true, 2));
    TGPWeaponStructure& s = *weapon->Structure;
    s.NumberOfStems = static_cast<uint8_t>(stems);
    s.AreaForStem = static_cast<uint8_t>(area);
    s.IDFlyClass = kShotClass;
    s.SoundID = -1;
    return *weapon;
  }

  // Offsets of the volley's shot centres from the bat box's left edge.
  std::multiset<int32_t> ShotOffsets() {
    std::multiset<int32_t> offsets;
    for (TGPStructure* item : kernel->GetNation(nnOther)->Objects) {
      auto* shot = static_cast<TGPObject*>(item);
      offsets.insert(shot->GetX() + shot->PatternWidth / 2 - (bat->GetX() + bat->Box.Left));
      EXPECT_EQ(shot->DGCDirection, 192);
      // The shots fly in another nation, but their Parent is still the bat that fired them.
      EXPECT_EQ(shot->Parent, bat);
    }
    return offsets;
  }

  TGPObject* bat = nullptr;
};

TEST_F(Weapons, AVolleySpreadsItsShotsOverTheBat) {
  struct Case {
    int32_t stems, area;
    std::multiset<int32_t> offsets;
  } cases[] = {
      {2, 10, {20, 40}},  // 60 / 3 = 20 pixels apart
      {2, 40, {30}},      // too close: 60 div 40 = 1 shot in the middle
      {3, 10, {15, 30, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stems * 100 + c.area);
    TGPWeapon& weapon = Arm(c.stems, c.area);
    // Moves time on so that the delay since an earlier shot cannot hold this volley back.
    bat->TickCounter += 100;
    weapon.Fire();
    EXPECT_EQ(ShotOffsets(), c.offsets);
    // Removes the shots of this case, since ShotOffsets measures all objects in the nation.
    kernel->GetNation(nnOther)->ReleaseChildren();
    kernel->ReleaseObject(pkWeapon, &weapon);
  }
}

TEST_F(Weapons, ShotsComeNoFasterThanTheDelayAcrossTheTickCounterRestart) {
  TGPWeapon& weapon = Arm(2, 10);
  weapon.Structure->TimeOfDelays = 10;
  TGPNation& others = *kernel->GetNation(nnOther);
  weapon.Fire();
  EXPECT_EQ(others.Objects.Count(), 2);
  bat->TickCounter += 9;
  // Nine ticks are too few for a delay of 10. The refused attempt does not restart the wait, so
  // one more tick is enough below.
  weapon.Fire();
  EXPECT_EQ(others.Objects.Count(), 2);
  bat->TickCounter += 1;
  weapon.Fire();
  EXPECT_EQ(others.Objects.Count(), 4);

  // The counter restarts after 65534: 11 ticks later is still 11 ticks later.
  weapon.LastShot = 65530;
  // From 65530 it is 4 ticks to 65534, 1 to the restart at 0 and 6 more, 11 in all. A plain
  // subtraction would give a negative number.
  bat->TickCounter = 6;
  weapon.Fire();
  EXPECT_EQ(others.Objects.Count(), 6);
}

TEST_F(Weapons, AFullNationGivesFewerShots) {
  TGPWeapon& weapon = Arm(3, 10);
  kernel->GetNation(nnOther)->MaxObjects = 1;
  weapon.Fire();
  // The nation accepts one of the three shots; Fire goes on without an error when there is no room
  // for the others.
  EXPECT_EQ(kernel->GetNation(nnOther)->Objects.Count(), 1);
}

TEST_F(Weapons, ASingleShotStartsAtTheMuzzleInTheOwnersNation) {
  TGPWeapon& weapon = Arm(1, 0);
  weapon.Structure->Direction = 64;
  weapon.Structure->OffY = 10;
  weapon.Fire();
  TGPNation& bats = *kernel->GetNation(nnBat);
  // The bat is the first object and the shot the second: a weapon with one stem fires into its
  // owner's nation, not into the one used by volleys.
  ASSERT_EQ(bats.Objects.Count(), 2);
  auto& shot = static_cast<TGPObject&>(*bats.Objects[1]);
  EXPECT_EQ(shot.IDClass, kShotClass);
  EXPECT_EQ(shot.Weapon, &weapon);
  // Centred on the bat, then 10 * sqrt(2) up along the facing.
  EXPECT_EQ(shot.GetX(), 200 + 30 - 2);
  // Half the bat's height is 8, half the shot's is 4, and 10 * sqrt(2) = 14.14 is cut to 14.
  EXPECT_EQ(shot.GetY(), GameValues().BatLine + 8 - 4 - 14);
}

TEST_F(Weapons, DamageIsTheMaximumUnlessRandom) {
  TGPWeapon& weapon = Arm(1, 0);
  weapon.Structure->MinDamage = 3;
  weapon.Structure->MaxDamage = 7;
  EXPECT_EQ(weapon.Damage(), 7);
  weapon.Structure->RamdomDamage = true;
  for (int i = 0; i < 50; ++i) {
    const int32_t damage = weapon.Damage();
    EXPECT_GE(damage, 3);
    // The random draw leaves out the maximum, so 3 and 7 give 3 to 6, while fixed damage gives the
    // full 7.
    EXPECT_LT(damage, 7);
  }
}

TEST_F(Weapons, ReleasingAWeaponDisarmsItsOwnerAndTakesTheSkinAway) {
  auto skin = std::make_unique<TOneEffects>();
  skin->IDName = 6;
  skin->LinesWidth = 1;
  AddEffectClass(std::move(skin));
  TGPWeapon& weapon = Arm(1, 0);
  // Set after the weapon was acquired, so the skin appears only when it is acquired again. The
  // class number 6 matches the IDName of the effect added above.
  weapon.Structure->IDSkinType = 1;
  weapon.Structure->IDSkinClass = 6;
  kernel->ReleaseObject(pkWeapon, &weapon);
  EXPECT_EQ(bat->Weapon, nullptr);

  // Taken again by the bat: the same weapon, with its skin laid on the bat.
  auto* again = static_cast<TGPWeapon*>(kernel->AcquireObject(pkWeapon, bat, true, 2));
  EXPECT_EQ(again, &weapon);
  EXPECT_EQ(bat->Weapon, &weapon);
  ASSERT_NE(again->Skin, nullptr);
  EXPECT_EQ(bat->Children->IndexOf(again->Skin), 0);

  kernel->ReleaseObject(pkWeapon, again);
  EXPECT_EQ(bat->Children->Count(), 0);
  // The pool still holds a single weapon, because the second acquire reused the released one.
  EXPECT_EQ(WeaponPool().Count(), 1);
}

}  // namespace
