/*
 * Follows effect phantoms from the pool to an owner and back. AcquirePhantom hangs one on the
 * kernel or on an object, NextFrame advances it, and it returns to PhantomPool when its lifetime
 * ends, when SetCarrion is called or when its owner is released. A pooled phantom is not
 * destroyed, which is why the tests go on reading the same reference.
 */
#include <gtest/gtest.h>

#include "anim/class_tables.h"
#include "anim/image_registry.h"
#include "platform/headless/headless_display.h"
#include "support/engine_world.h"

namespace {

class Phantoms : public OrdersWorld {
 protected:
  // An effect class of `columns` frames advancing on every call.
  TOneEffects& Effect(int32_t id, TStyleImposition style, uint8_t timeLifes, int32_t columns = 4) {
    auto effect = std::make_unique<TOneEffects>();
    effect->IDName = id;
    effect->PatternWidth = 8;
    effect->PatternHeight = 8;
    effect->LinesWidth = columns;
    effect->LinesHeight = 1;
    effect->HTicksPerChange = 1;
    // 0 stands for no time limit; such a phantom stays until something releases it.
    effect->TimeLifes = timeLifes;
    effect->StyleImposition = style;
    TOneEffects& kept = *effect;
    AddEffectClass(std::move(effect));
    return kept;
  }

  // Without an owner the phantom hangs on the kernel, which OnKernel then finds among its
  // children.
  TGPPhantom& Take(int32_t id, TGPStructure* owner = nullptr) {
    TGPPhantom* phantom = AcquirePhantom(owner != nullptr ? owner : kernel.get(), id);
    EXPECT_NE(phantom, nullptr);
    return *phantom;
  }

  bool OnKernel(const TGPPhantom& phantom) const { return kernel->Children->IndexOf(&phantom) >= 0; }
};

TEST_F(Phantoms, AStandardPhantomEndsAfterItsLifetimeAndReturnsToThePool) {
  Effect(3, siStandart, 3, 2);
  TGPPhantom& phantom = Take(3);
  EXPECT_TRUE(OnKernel(phantom));
  // A lifetime of 3 covers three calls, more than the two frames; the fourth call ends it.
  for (int call = 0; call < 3; ++call) phantom.NextFrame();
  EXPECT_FALSE(phantom.InPool());
  phantom.NextFrame();
  EXPECT_TRUE(phantom.InPool());
  EXPECT_FALSE(OnKernel(phantom));
  // The flag is off again in the pool, so the phantom can be handed out as new.
  EXPECT_FALSE(phantom.Carrion);

  // The next request for the class takes the same phantom again, fresh.
  TGPPhantom& again = Take(3);
  EXPECT_EQ(&again, &phantom);
  EXPECT_TRUE(OnKernel(again));
  EXPECT_EQ(again.Frame, 0);
}

TEST_F(Phantoms, APhantomWithoutLifetimeLivesUntilReleased) {
  Effect(5, siOffset, 0);
  TGPPhantom& phantom = Take(5);
  for (int call = 0; call < 1000; ++call) phantom.NextFrame();
  EXPECT_FALSE(phantom.InPool());
  phantom.SetCarrion(true);
  EXPECT_TRUE(phantom.InPool());
}

TEST_F(Phantoms, SettingCarrionTwiceReleasesOnce) {
  Effect(5, siOffset, 0);
  TGPPhantom& phantom = Take(5);
  int32_t pushed = 0;
  kernel->OnPUSH = TNotifyEvent([&](TObject*) { ++pushed; });
  phantom.SetCarrion(true);
  // A second entry in the pool would let one phantom be given to two owners.
  phantom.SetCarrion(true);
  EXPECT_EQ(PhantomPool().Count(), 1);
  EXPECT_TRUE(phantom.InPool());
}

TEST_F(Phantoms, ShowingAPooledPhantomTakesItBackFromFrameZero) {
  Effect(5, siOffset, 0);
  TGPPhantom& phantom = Take(5);
  phantom.NextFrame();
  phantom.NextFrame();
  EXPECT_EQ(phantom.Frame, 2);
  phantom.SetCarrion(true);
  // Making it visible is enough: it leaves the pool, hangs on the kernel again and restarts its
  // frames.
  phantom.SetParameter(phVisible, 1);
  EXPECT_FALSE(phantom.InPool());
  EXPECT_EQ(PhantomPool().Count(), 0);
  EXPECT_TRUE(OnKernel(phantom));
  EXPECT_EQ(phantom.Frame, 0);
}

TEST_F(Phantoms, GlueOverABatShowsTheBatsSizeColumn) {
  DefineClass(1, 96, 16, 3, 8);
  TGPObject& bat = Place(1, 100, 400);
  bat.SetColumn(2);
  Effect(8, siScaling, 0, 3);
  TGPPhantom& glue = Take(8, &bat);
  EXPECT_EQ(bat.Children->IndexOf(&glue), 0);
  // The frame is the bat's column, 2, already on the first call; advancing by calls would give 1.
  EXPECT_EQ(glue.NextFrame(), 2);
}

TEST_F(Phantoms, PlacedOnTheirTargetByAttachMode) {
  DefineClass(12, 64, 32);
  TGPObject& brick = Place(12, 100, 200);
  Effect(5, siStandart, 0);
  TGPPhantom& phantom = Take(5);
  // Mode 3 centres the 8 x 8 phantom on the 64 x 32 brick, at 128 and 212. Mode 4 rests it on the
  // brick's lower edge, with Y at 224.
  phantom.SetAttachMode(&brick, 3);
  EXPECT_EQ(phantom.X, 100 + 32 - 4);
  EXPECT_EQ(phantom.Y, 200 + 16 - 4);
  phantom.SetAttachMode(&brick, 4);
  EXPECT_EQ(phantom.Y, 200 + 32 - 8);
}

TEST_F(Phantoms, ReleasingTheOwnerReturnsItsPhantoms) {
  DefineClass(12, 64, 32);
  TGPObject& brick = Place(12, 100, 200);
  Effect(5, siOffset, 0);
  TGPPhantom& phantom = Take(5, &brick);
  kernel->ReleaseObject(pkObject, &brick);
  EXPECT_TRUE(phantom.InPool());
  EXPECT_EQ(brick.Children->Count(), 0);
}

// A spark placed by its offset from the object it hangs on has no place before it hangs on one:
// it is not drawn at the screen's corner.
TEST_F(Phantoms, AnOffsetPhantomWithoutItsObjectIsNotDrawn) {
  platform::HeadlessDisplay display("test", 800, 600, "");
  // The display is local to this test while the kernel lives until the fixture goes, so the
  // pointer is cleared at the end.
  kernel->Display = &display;
  TOneEffects& spark = Effect(10, siOffset, 0, 1);
  // The name ties the effect to the picture added under it below.
  spark.IDClasse = "Spark";
  platform::Surface picture(8, 8);
  picture.Fill(0x07E0);
  kernel->EffectImages->Add("Spark", std::move(picture), 8, 8, false, 0);
  // A cleared surface, so that a corner pixel other than 0 would show that something was drawn.
  display.GetSurface().Fill(0);
  Take(10).DrawEffect(kernel.get());
  EXPECT_EQ(display.GetSurface().Row(0)[0], 0);

  DefineClass(12, 64, 32);
  TGPObject& brick = Place(12, 100, 200);
  Take(10, &brick).DrawEffect(&brick);
  const TRect field = map->FieldOnScreen();
  // The brick's position is in field coordinates, so the field's place on the screen is added.
  EXPECT_EQ(display.GetSurface().Row(field.Top + 200)[field.Left + 100], 0x07E0);
  kernel->Display = nullptr;
}

}  // namespace
