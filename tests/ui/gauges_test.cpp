/*
 * Checks how gauges turn field values into something visible. Typically a test passes a null field
 * pointer to a gauge's constructor, which makes the field and writes it back into the pointer; the
 * test then sets values through that pointer, draws, and reads the screen, the sprite or the text.
 * Gauges are made with new and not deleted here, since the kernel's GameInterfaces list holds
 * them. Drawing walks that whole list, so an earlier gauge keeps drawing until its Active is
 * cleared.
 */
#include "ui/gauges.h"

#include <gtest/gtest.h>

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "engine/phantom.h"
#include "ui_fixture.h"

namespace {

constexpr int32_t kMark = 5;    // a one-frame 16 x 16 effect class
constexpr int32_t kFrames = 6;  // a ten-frame effect class

class GaugesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    PhantomPool();
    ClearGameClasses();
    AddEffect(kMark, "mark", 1);
    AddEffect(kFrames, "frames", 10);
    AddEffect(24, "icon24", 1);
    AddEffect(25, "icon25", 1);
  }

  void TearDown() override {
    kernel->DestroyWorld();
    UiTest::TearDown();
    ClearGameClasses();
  }

  // Registers a class and its picture under the same name: one row of 16 x 16 frames, all white so
  // that the pixels count as ink on a black screen. Ten frames give a sheet of 160 x 16.
  void AddEffect(int32_t id, const std::string& picture, int32_t frames) {
    auto effect = std::make_unique<TOneEffects>();
    effect->IDName = id;
    effect->IDClasse = picture;
    effect->PatternWidth = 16;
    effect->PatternHeight = 16;
    effect->LinesWidth = frames;
    effect->LinesHeight = 1;
    AddEffectClass(std::move(effect));
    platform::Surface surface(16 * frames, 16);
    surface.Fill(platform::Rgb565(255, 255, 255));
    kernel->EffectImages->Add(picture, std::move(surface), 16, 16, false, 0);
  }

  // Copies of the 16-pixel mark drawn along the row at y = 8 from x = 0.
  int32_t MarksDrawn() { return InkIn(TRect{0, 8, 800, 9}) / 16; }

  // Starts from black so that marks left by the previous value are not counted again, which lets a
  // test draw many times.
  void DrawGauges() {
    Screen().Fill(0);
    for (TGPStructure* gauge : *kernel->GameInterfaces) gauge->Draw();
  }
};

TEST_F(GaugesTest, CountDrawsItsValueWithinItsRange) {
  TGPField* slot = nullptr;
  auto* count = new TGPCount(kernel.get(), slot, ftInteger, kMark);
  count->MinValue = 0;
  count->MaxValue = 5;
  ASSERT_EQ(slot, count->Field);
  struct Case {
    int32_t value;
    int32_t marks;
  };
  // The value is clamped to 0..5: 7 gives five marks, or 80 ink pixels in the row, and 80 / 16 =
  // 5, while -1 gives none.
  for (const Case& c : {Case{3, 3}, Case{7, 5}, Case{-1, 0}, Case{0, 0}}) {
    SetFieldValue(slot, c.value);
    DrawGauges();
    EXPECT_EQ(MarksDrawn(), c.marks) << "value " << c.value;
  }

  TGPField* none = nullptr;
  auto* fieldless = new TGPCount(kernel.get(), none, ftNo, kMark);
  count->Active = false;
  fieldless->MinValue = 2;
  fieldless->MaxValue = 5;
  DrawGauges();
  EXPECT_EQ(MarksDrawn(), 2) << "without a field a count shows its minimum";
  EXPECT_EQ(none, nullptr);

  TGPField* flag = nullptr;
  auto* overBoolean = new TGPCount(kernel.get(), flag, ftBoolean, kMark);
  fieldless->Active = false;
  overBoolean->MaxValue = 5;
  SetFieldValue(flag, true);
  DrawGauges();
  EXPECT_EQ(MarksDrawn(), 0) << "only an integer field gives a count";
}

TEST_F(GaugesTest, ProgressShowsTheFrameOfItsValueStep) {
  TGPField* slot = nullptr;
  auto* progress = new TGPProgress(kernel.get(), slot, ftInteger, kFrames);
  progress->MinValue = 0;
  progress->SetMaxValue(100);
  // A range of 100 over ten frames gives a step of 10, so 35 shows frame 3; 250 lies above the
  // maximum and stops at the last frame, 9.
  EXPECT_EQ(progress->Step, 10);
  for (auto [value, frame] : {std::pair{35, 3}, std::pair{250, 9}, std::pair{0, 0}}) {
    SetFieldValue(slot, value);
    DrawGauges();
    EXPECT_EQ(progress->Sprite->Frame, frame) << value;
  }
  // This pointer is already set, so the constructor takes the existing field instead of making
  // another.
  TGPField* shared = slot;
  auto* second = new TGPProgress(kernel.get(), shared, ftInteger, kFrames);
  EXPECT_EQ(second->Field, progress->Field) << "gauges over one slot share its field";
}

TEST_F(GaugesTest, IconShowsTheClassItsValueSelects) {
  TGPField* slot = nullptr;
  auto* icon = new TGPIcon(kernel.get(), slot, ftInteger, 24);
  // Positions in the map count from 1: value 1 selects class 24 and value 2 class 25, so 3 is
  // outside.
  icon->SetMap({24, 25});
  SetFieldValue(slot, 2);
  DrawGauges();
  EXPECT_EQ(icon->Sprite->IDClass, 25);
  SetFieldValue(slot, 3);
  DrawGauges();
  EXPECT_EQ(icon->Sprite->IDClass, 25) << "a value outside the map keeps the class shown";
  SetFieldValue(slot, 1);
  DrawGauges();
  EXPECT_EQ(icon->Sprite->IDClass, 24);
}

TEST_F(GaugesTest, CountArrayDrawsOneMarkPerElement) {
  TGPField* slot = nullptr;
  new TGPCountArray(kernel.get(), slot, ftArray, kMark);
  // Each call adds an element to the array field. The values are zeros because the number of
  // elements is drawn, not their contents.
  for (int32_t v : {0, 0, 0}) SetFieldValue(slot, v);
  DrawGauges();
  EXPECT_EQ(MarksDrawn(), 3);
  ClearField(slot);
  DrawGauges();
  EXPECT_EQ(MarksDrawn(), 0);
}

TEST_F(GaugesTest, DataTextShowsEachFieldTypeAsText) {
  struct Case {
    TGPFieldType type;
    TFieldValue value;
    std::string format;
    int32_t offset;
    std::string text;
  };
  // Offset is added before formatting: 6 + 1 = 7, which %.3d pads to 007. The string case stores
  // an integer and expects empty text.
  const Case cases[] = {
      {ftInteger, 6, "%.3d", 1, "007"},
      {ftInteger, 42, "", 0, "42"},
      {ftInteger, 5, "Level %d of 9", 0, "Level 5 of 9"},
      {ftBoolean, true, "", 0, "true"},
      {ftBoolean, false, "%d", 0, "false"},  // a format only serves integer fields: the text stays
      {ftFloat, 2.5, "", 0, "2.5"},
      {ftString, 1, "", 0, ""},
  };
  for (const Case& c : cases) {
    TGPField* slot = nullptr;
    auto* text = new TGPDataText(kernel.get(), slot, c.type, kMark);
    text->TxtFormat = c.format;
    text->Offset = c.offset;
    if (c.type == ftBoolean && !c.format.empty()) text->Text = "false";
    SetFieldValue(slot, c.value);
    text->UpdateText();
    EXPECT_EQ(text->Text, c.text) << c.format;
  }
}

TEST_F(GaugesTest, DataTextDropsAFormatItCannotUse) {
  TGPField* slot = nullptr;
  auto* text = new TGPDataText(kernel.get(), slot, ftInteger, kMark);
  text->TxtFormat = "%s points";
  SetFieldValue(slot, 12);
  // The first update meets the unusable format and empties it; the text is checked after the
  // second, which runs without a format.
  text->UpdateText();
  EXPECT_EQ(text->TxtFormat, "");
  text->UpdateText();
  EXPECT_EQ(text->Text, "12");

  // Kept because the next constructor overwrites slot even though it already points to a field,
  // unlike TGPProgress above.
  TGPField* old = slot;
  auto* second = new TGPDataText(kernel.get(), slot, ftInteger, kMark);
  EXPECT_NE(slot, old) << "a data text always makes a field of its own";
  EXPECT_EQ(second->Field, slot);
  EXPECT_EQ(text->Field, old);
}

TEST_F(GaugesTest, TextGaugeDrawsItsText) {
  auto* gauge = new TGPText(kernel.get(), kMark);
  gauge->Left = 10;
  gauge->Top = 10;
  gauge->PatternWidth = 200;
  gauge->Text = "Очки";
  gauge->Font->Size = 24;
  gauge->Font->ColorFront = 0xFFFFFF;
  DrawGauges();
  EXPECT_GT(InkIn(Bounds(10, 10, 200, 40)), 30);
  gauge->Active = false;
  DrawGauges();
  EXPECT_EQ(InkIn(Bounds(10, 10, 200, 40)), 0);
}

TEST_F(GaugesTest, FieldsOutliveTheirGaugesSafely) {
  // The field points back to its gauge through Creator, so removing the gauge has to null that
  // pointer before the field goes.
  TGPField* slot = nullptr;
  auto* count = new TGPCount(kernel.get(), slot, ftInteger, kMark);
  EXPECT_EQ(slot->Creator, count);
  kernel->GameInterfaces->Clear();  // the gauges go first, as when a game ends
  EXPECT_EQ(slot->Creator, nullptr);
  kernel->Data->Clear();  // and clearing the fields writes into no freed gauge
}

}  // namespace
