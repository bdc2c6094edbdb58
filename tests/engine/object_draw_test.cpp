#include <gtest/gtest.h>

#include "anim/picture_loading.h"
#include "platform/headless/headless_display.h"
#include "support/engine_world.h"

namespace {

constexpr platform::Color565 kInk = 0x07E0;
constexpr platform::Color565 kPaper = 0x0011;

// Objects drawn through a memory display: a 10 x 10 picture whose top-left pixel is see-through.
class ObjectDrawTest : public WorldTest {
 protected:
  void SetUp() override {
    kernel->Display = &display;
    display.GetSurface().Fill(kPaper);
  }

  TGPObject* PlaceWithPicture(int32_t x, int32_t y, int32_t condition, TRect box) {
    DefineClass(30, SlideSpec{.width = 10, .height = 10, .box = box, .condition = condition});
    TGPObject* o = Place(x, y, 30);
    platform::Surface picture(10, 10);
    picture.Fill(kInk);
    picture.PutPixel(0, 0, kTransparentColor);
    nation->AnimationImages->Add(o->Slide->IDSlide, std::move(picture), 10, 10, true, kTransparentColor);
    return o;
  }

  // The top-left corner of the ink on the screen.
  TPoint InkCorner() {
    const platform::Surface& s = display.GetSurface();
    for (int32_t y = 0; y < s.Height(); ++y) {
      for (int32_t x = 0; x < s.Width(); ++x) {
        if (s.Row(y)[x] == kInk) return TPoint{x - 1, y};  // pixel (0, 0) is see-through
      }
    }
    return TPoint{-1, -1};
  }

  platform::HeadlessDisplay display{"test", 800, 600, ""};
};

TEST_F(ObjectDrawTest, TheFieldCornerIsDrawnAtTheViewOrigin) {
  TGPObject* o = PlaceWithPicture(0, 0, 2, TRect{0, 0, 10, 10});
  o->Draw();
  EXPECT_EQ(InkCorner(), (TPoint{34, 48}));
  EXPECT_EQ(display.GetSurface().Row(48)[34], kPaper);  // the see-through pixel
}

TEST_F(ObjectDrawTest, ShakeOffsetsAndCentringMoveThePicture) {
  struct Case {
    const char* name;
    int32_t condition;
    TRect box;
    int32_t shakeX;
    int32_t mapShakeY;
    TPoint corner;
  };
  const Case cases[] = {
      {"own shake", 2, TRect{0, 0, 10, 10}, 3, 0, TPoint{100 + 34 + 3, 50 + 48}},
      {"field shake", 2, TRect{0, 0, 10, 10}, 0, -2, TPoint{100 + 34, 50 + 48 + 2}},
      // Births and moves are centred on the box: a 30 x 20 box puts the 10 x 10 picture at +10, +5.
      {"centred on the box", 1, TRect{0, 0, 30, 20}, 0, 0, TPoint{100 + 34 + 10, 50 + 48 + 5}},
  };
  for (const Case& c : cases) {
    display.GetSurface().Fill(kPaper);
    TGPObject* o = PlaceWithPicture(100, 50, c.condition, c.box);
    o->Vibration.ShakeX = c.shakeX;
    map->Vibration.ShakeY = c.mapShakeY;
    o->Draw();
    EXPECT_EQ(InkCorner(), c.corner) << c.name;
    map->Vibration.ShakeY = 0;
    kernel->ReleaseObject(pkObject, o);
    ObjectPool().Clear();
    ClearGameClasses();
    nation->Clear();
  }
}

TEST_F(ObjectDrawTest, HiddenObjectsAndObjectsWithoutPictureDrawNothing) {
  TGPObject* o = PlaceWithPicture(0, 0, 2, TRect{0, 0, 10, 10});
  o->SetKind(kdHidden);
  o->Draw();
  EXPECT_EQ(InkCorner(), (TPoint{-1, -1}));
  o->SetKind(-kdHidden);
  nation->AnimationImages->Clear();
  o->Draw();  // the registry looks for the picture, finds no archive entry and draws nothing
  EXPECT_EQ(InkCorner(), (TPoint{-1, -1}));
}

// Five eighths of the paper colour, as a shadow leaves it.
platform::Color565 Shaded(platform::Color565 c) {
  return static_cast<platform::Color565>(((c >> 1) & 0x7BEF) + ((c >> 3) & 0x18E3));
}

TEST_F(ObjectDrawTest, AShadowDarkensWhatLiesUnderTheShapeDownAndToTheRight) {
  TGPObject* o = PlaceWithPicture(0, 0, 2, TRect{0, 0, 10, 10});
  o->DrawShadow();
  const platform::Surface& s = display.GetSurface();
  // The picture lies at (34, 48); its shadow 3 right and 4 down, without the see-through pixel.
  EXPECT_EQ(s.Row(48 + 4)[34 + 3], kPaper);
  EXPECT_EQ(s.Row(48 + 4)[34 + 4], Shaded(kPaper));
  EXPECT_EQ(s.Row(48 + 13)[34 + 12], Shaded(kPaper));
  EXPECT_EQ(s.Row(48 + 14)[34 + 12], kPaper);
  EXPECT_EQ(InkCorner(), (TPoint{-1, -1}));  // a shadow draws no ink
}

TEST_F(ObjectDrawTest, NothingOfTheFieldIsDrawnOutsideItsFrameWhateverShakes) {
  kernel->RunInBackground = true;
  kernel->SetCondition(ck_Play);
  TGPObject* o = PlaceWithPicture(-6, 100, 2, TRect{0, 0, 10, 10});
  map->Vibration.ShakeX = -3;
  o->Vibration.ShakeY = 2;
  kernel->Draw();
  const platform::Surface& s = display.GetSurface();
  const TRect field = map->FieldOnScreen();
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < field.Left - 4; ++x) ASSERT_NE(s.Row(y)[x], kInk) << x << ", " << y;
  // The object's part inside the field shows, right at its edge; the frame lies around it.
  EXPECT_EQ(s.Row(148 + 3)[field.Left], kInk);
  EXPECT_NE(s.Row(148 + 3)[field.Left - 1], kInk);
  EXPECT_NE(s.Row(field.Top - 2)[field.Left + 10], kPaper);
  map->Vibration.ShakeX = 0;
}

}  // namespace
