// The Testfield subject as the build packs it: its classes, class records and level are read
// from the archive, the level's objects are placed, and a bat steered after the lowest ball keeps
// the balls in play and knocks them into the bricks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "anim/picture_loading.h"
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

// Every condition of every class the level places must have its drawn picture, frames of the
// slide's size and see-through corners; a missing one would leave the object invisible.
TEST_F(Testfield, EverySlideOfThePlacedClassesHasItsPicture) {
  LoadFirstLevel();
  if (HasFatalFailure()) return;
  int32_t checked = 0;
  for (TGPNation* nation : kernel->Nations) {
    for (TGPStructure* item : nation->Objects) {
      TStructureSlide* slides = GetObjectClass(kernel.get(), item->IDClass);
      ASSERT_NE(slides, nullptr) << "class " << item->IDClass;
      for (const auto& slide : slides->Slides) {
        TPictureItem* picture = GetUnitPicture(*nation->AnimationImages, kernel.get(), slide.get());
        ASSERT_NE(picture, nullptr) << slide->IDSlide;
        EXPECT_EQ(picture->PatternCount(), slide->LinesWidth * slide->LinesHeight) << slide->IDSlide;
        EXPECT_EQ(picture->Picture.Width(), slide->PatternWidth * slide->LinesWidth) << slide->IDSlide;
        EXPECT_EQ(picture->Picture.Height(), slide->PatternHeight * slide->LinesHeight) << slide->IDSlide;
        EXPECT_EQ(picture->Picture.Row(0)[0], kTransparentColor) << slide->IDSlide;
        const platform::Color565 centre =
            picture->Picture.Row(picture->Picture.Height() / 2)[picture->Picture.Width() / 2];
        EXPECT_NE(centre, kTransparentColor) << slide->IDSlide;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
