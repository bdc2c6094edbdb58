/*
 * Checks how long a cursor shape lives, which frame it shows, where it is drawn and what showing
 * and hiding reset. The cursor classes sit in a table outside the fixture, so the table is cleared
 * before and after each test. Shape 1 is the one the mouse starts with.
 */
#include "engine/mouse.h"

#include <gtest/gtest.h>

#include <memory>

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "anim/image_registry.h"
#include "engine/kernel.h"
#include "platform/display.h"

namespace {

constexpr platform::Color565 kRed = platform::Rgb565(255, 0, 0);

class Pointer : public ::testing::Test {
 protected:
  Pointer() {
    ClearCursorClasses();
    display = platform::CreateDisplay("pointer test");
    kernel = std::make_unique<TGPKernel>(display.get(), nullptr, nullptr);
    Shape(1, 0, 0);
    Shape(2, 3, 1);
    mouse = std::make_unique<TGPMouse>(kernel.get(), 1);
  }
  ~Pointer() override { ClearCursorClasses(); }

  // A cursor class of four 8 x 8 frames advancing on every call, with its hot spot at (2, 3).
  void Shape(int32_t id, uint8_t timeLifes, int32_t next) {
    auto cursor = std::make_unique<TOneCursor>();
    cursor->IDName = id;
    cursor->IDClasse = "Cursor" + std::to_string(id);
    cursor->PatternWidth = 8;
    cursor->PatternHeight = 8;
    cursor->LinesWidth = 4;
    cursor->LinesHeight = 1;
    cursor->TimeLifes = timeLifes;
    cursor->RetIDName = next;
    cursor->OffsetX = 2;
    cursor->OffsetY = 3;
    AddCursorClass(std::move(cursor));
  }

  // Declared in order of dependence: members are destroyed in reverse, so the mouse goes before
  // the kernel it was given, and the kernel before its display.
  std::unique_ptr<platform::Display> display;
  std::unique_ptr<TGPKernel> kernel;
  std::unique_ptr<TGPMouse> mouse;
};

TEST_F(Pointer, AShapeWithALifetimeTurnsIntoItsFollowerAfterItsAdvances) {
  mouse->SetIDClass(2);
  for (int call = 0; call < 3; ++call) {
    mouse->NextFrame();
    EXPECT_EQ(mouse->IDClass, 2);
  }
  // A lifetime of 3 covers three advances; the fourth brings in RetIDName, here 1.
  mouse->NextFrame();
  EXPECT_EQ(mouse->IDClass, 1);
}

TEST_F(Pointer, AskingForTheCurrentShapeRestartsItsLifeButNotItsAnimation) {
  mouse->SetIDClass(2);
  mouse->NextFrame();
  mouse->NextFrame();
  // Two of the three advances are used up here; without the restart, the second call of the loop
  // below would already switch to shape 1.
  mouse->SetIDClass(2);
  EXPECT_EQ(mouse->Life, 0);
  EXPECT_EQ(mouse->Frame, 2);
  for (int call = 0; call < 3; ++call) mouse->NextFrame();
  EXPECT_EQ(mouse->IDClass, 2) << "three more advances are allowed";
}

TEST_F(Pointer, DrawnAtTheHotSpotUnlessHidden) {
  ASSERT_NE(display, nullptr);
  platform::Surface picture(32, 8);
  picture.Fill(kRed);
  mouse->CursorImages->Add("Cursor1", std::move(picture), 8, 8, true, 0);
  kernel->SetMouseX(100);
  kernel->SetMouseY(50);
  platform::Surface& screen = display->GetSurface();

  screen.Fill(0);
  mouse->Hide();
  mouse->Draw();
  EXPECT_EQ(screen.Row(47)[98], 0);

  mouse->Show(nullptr);
  mouse->Draw();
  // The offset (2, 3) is taken off the mouse position (100, 50), so the picture covers columns 98
  // to 105 and rows 47 to 54.
  EXPECT_EQ(screen.Row(47)[98], kRed);
  EXPECT_EQ(screen.Row(47)[97], 0);
  EXPECT_EQ(screen.Row(54)[105], kRed);
  EXPECT_EQ(screen.Row(55)[106], 0);
}

TEST_F(Pointer, ShowAndHideForgetAPendingPress) {
  mouse->Pressed = true;
  mouse->Hide();
  EXPECT_FALSE(mouse->Pressed);
  EXPECT_NE(mouse->Kinds & kdHidden, 0);
  // Hide has already cleared the flag, so it is set again to let Show prove its own reset.
  mouse->Pressed = true;
  mouse->Show(nullptr);
  EXPECT_FALSE(mouse->Pressed);
  EXPECT_EQ(mouse->Kinds & kdHidden, 0);
}

}  // namespace
