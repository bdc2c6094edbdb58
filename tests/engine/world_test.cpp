/*
 * Checks that game state belongs to a world and not to the program. Accessors such as GameValues
 * and BatState work on the current world, which a kernel brings with it and takes away when it
 * ends. Spoil changes values in several parts of that state, and ExpectUntouched then looks for
 * traces of them in a newer world.
 */
#include "engine/world.h"

#include <gtest/gtest.h>

namespace {

// What one game leaves in the world that the next one must not see.
void Spoil() {
  GameValues().BatLine = 123;
  BatState().StunCounter = 9;
  PrizeRules().BonusLives = 2;
  PointerPosition() = TPointerPosition{5, 6};
  CollisionRules().Mutual = [](const TGPObject&) { return true; };
  OrderTypes()[0].Setup = [](TGPObject&, TOrder&, int32_t, int32_t) {};
}

void ExpectUntouched() {
  // Compared with a newly made TGameValues, so the test stays right when the default bat line
  // changes.
  EXPECT_EQ(GameValues().BatLine, TGameValues{}.BatLine);
  EXPECT_EQ(BatState().StunCounter, 0);
  EXPECT_EQ(PrizeRules().BonusLives, 0);
  EXPECT_EQ(PointerPosition().X, 0);
  EXPECT_EQ(CollisionRules().Mutual, nullptr);
  EXPECT_EQ(OrderTypes()[0].Setup, nullptr);
  EXPECT_EQ(ObjectPool().Count(), 0);
  EXPECT_EQ(PhantomPool().Count(), 0);
  EXPECT_EQ(WeaponPool().Count(), 0);
}

// Needs a start without a living world, so a kernel left over from another test would fail the
// first check.
TEST(World, EachKernelStartsAFreshWorldWithItsPoolsInPlace) {
  EXPECT_EQ(CurrentWorld(), nullptr);
  EXPECT_EQ(StructurePool(pkObject), nullptr) << "no world, no pool";
  {
    TGPKernel first(nullptr, nullptr, nullptr);
    // Spoils the first kernel's world just before it ends; anything that survives would show up in
    // the second one.
    Spoil();
  }
  EXPECT_EQ(CurrentWorld(), nullptr);
  TGPKernel second(nullptr, nullptr, nullptr);
  EXPECT_EQ(CurrentKernel(), &second);
  // Every pool is there before anything asks for one.
  EXPECT_EQ(StructurePool(pkPhantom), &World().Phantoms);
  EXPECT_EQ(StructurePool(pkObject), &World().Objects);
  EXPECT_EQ(StructurePool(pkWeapon), &World().Weapons);
  ExpectUntouched();
}

// Worlds nest like a stack: the newest is the current one, and its end restores the one before.
// They must therefore end in the reverse order of their making.
TEST(World, AWorldMadeInsideAnotherGivesItBackWhenItEnds) {
  TGPWorld outer;
  Spoil();
  {
    TGPWorld inner;
    EXPECT_EQ(&World(), &inner);
    ExpectUntouched();
  }
  EXPECT_EQ(&World(), &outer);
  // The outer world was only set aside, so its changed value is still there.
  EXPECT_EQ(GameValues().BatLine, 123);
}

}  // namespace
