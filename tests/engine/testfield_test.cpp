// The Testfield subject as the build packs it: its classes, class records and level are read
// from the archive, the level's objects are placed, and a bat steered after the lowest ball keeps
// the balls in play and knocks them into the bricks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "anim/formats/picture_set.h"
#include "data/resource_archive.h"
#include "levels/level_stream.h"
#include "orders_world.h"

namespace {

constexpr uint16_t kReadOnly = 16;

class Testfield : public OrdersWorld {
 protected:
  // Opens the packed subject and places its first level; false (with a failure) when it cannot.
  void LoadFirstLevel() {
    const std::string path = std::string(TZB_BIN_DIR) + "/Resource/Testfield.ig";
    kernel->LevelResource = std::make_unique<TGPResource>(path, kReadOnly);
    TGPResource& archive = *kernel->LevelResource;
    ASSERT_EQ(archive.Status, TGPResource::kStatusOpen) << path << " (the build packs it)";
    ASSERT_TRUE(archive.Locate("Strings", "PixSetGP"));
    LoadPictureSet("PixSetGP", &archive);
    ASSERT_TRUE(archive.Locate("Subjects", "Subject"));
    const TLevelFile file = ReadLevelFile("Subject", archive);
    ASSERT_FALSE(file.Levels.empty());
    const TStructureOfLevel_1& level = file.Levels.front().Record;
    GameValues().BatLine = level.BatY;
    GameValues().LevelValueA = level.LevelValueA;
    for (const TStructurNation_1& nation : level.Nations.Nations) {
      for (const TGPGObj_1& record : nation.Objects) {
        TGPObject* object = kernel->GetNation(nation.Id)->PlaceObject(record.X, record.Y, false, record.ClassID);
        ASSERT_NE(object, nullptr) << "class " << record.ClassID;
        object->Strength = record.Toughness;
        object->SetDGCMaxSpeed(record.MaxSpeed);
        object->SetDGCMinSpeed(record.MinSpeed);
        object->SetAcceleration(record.MaxSpeedUp);
        object->SetDGCSpeed(record.MinSpeed);
        if (object->ClassInfo != nullptr) {
          object->ClassInfo->Toughness = record.Toughness;
          object->ClassInfo->PriceForDeath = record.PriceForDeath;
        }
      }
    }
  }

  TGPObject* LowestBall() const {
    TGPObject* lowest = nullptr;
    for (TGPStructure* item : kernel->GetNation(nnBalls)->Objects) {
      auto* ball = static_cast<TGPObject*>(item);
      if (lowest == nullptr || ball->GetY() > lowest->GetY()) lowest = ball;
    }
    return lowest;
  }
};

TEST_F(Testfield, TheBatKnocksTheBallsIntoTheBricks) {
  LoadFirstLevel();
  if (HasFatalFailure()) return;
  TGPObject* bat = kernel->GetNation(nnBat)->FindObject(1);
  ASSERT_NE(bat, nullptr);
  EXPECT_EQ(kernel->GetNation(nnBalls)->Objects.Count(), 4);
  for (TGPStructure* ball : kernel->GetNation(nnBalls)->Objects)
    static_cast<TGPObject*>(ball)->SetDGCDirection(200 + Random(48));

  int32_t bricksHit = 0;
  kernel->GetNation(nnBricks)->AddBinding(bkObjects, 0, TNotifyEvent([&](TObject*) { ++bricksHit; }),
                                          bsEveryClass, beBeginVibration);
  for (TGPStructure* brick : kernel->GetNation(nnBricks)->Objects)
    kernel->GetNation(nnBricks)->ApplyBindings(bkObjects, brick);

  for (int32_t tick = 0; tick < 3000 && kernel->GetNation(nnBalls)->Objects.Count() > 0; ++tick) {
    if (TGPObject* ball = LowestBall()) {
      const int32_t aim = ball->GetX() + ball->PatternWidth / 2 - (bat->GetX() + bat->PatternWidth / 2);
      if (std::abs(aim) > 4) bat->Order(okBat, 255, 128, 0, aim > 0 ? 1 : 0xFFFF);
    }
    Tick();
  }
  EXPECT_GT(BatState().BounceCount, 0) << "the bat hit a ball";
  EXPECT_GT(bricksHit, 0);
}

}  // namespace
