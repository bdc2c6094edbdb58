// The Testfield subject as the build packs it: its classes, class records and level are read
// from the archive, the level's objects are placed, and a bat steered after the lowest ball keeps
// the balls in play and knocks them into the bricks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/level_start.h"
#include "orders_world.h"

namespace {

class Testfield : public OrdersWorld {
 protected:
  // Opens the packed subject and places its first level as the program's level start does.
  void LoadFirstLevel() {
    const std::string path = std::string(TZB_BIN_DIR) + "/Resource/Testfield.ig";
    TLevelFile file;
    ASSERT_NO_THROW(file = OpenSubjectArchive(*kernel, path)) << path << " (the build packs it)";
    ASSERT_FALSE(file.Levels.empty());
    ASSERT_NO_THROW(PlaceLevelObjects(*kernel, file.Levels.front().Record));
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
