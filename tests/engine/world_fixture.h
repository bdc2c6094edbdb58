/*
 * Gives each test a fresh kernel, map and nation, with seeded random numbers and an empty class
 * table. A test first registers classes with DefineClass and then puts objects on the field with
 * Place; TearDown empties the shared pool and tables so that nothing reaches the next test.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "anim/class_tables.h"
#include "data/random.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"

// A kernel with the game's default map (9 x 9 cells of 64 pixels, field corner at (34, 48))
// and object classes made in code instead of read from a subject.
class WorldTest : public ::testing::Test {
 protected:
  // The defaults describe a 32 x 32 picture of one frame whose box fills it; tests override only
  // what matters to them.
  struct SlideSpec {
    int32_t width = 32;
    int32_t height = 32;
    TRect box{0, 0, 32, 32};
    int32_t linesWidth = 1;
    int32_t linesHeight = 1;
    TStyleAniSprite style = swAll;
    uint8_t ticks = 0;
    uint8_t incSize = 0;
    uint8_t incSizeH = 0;
    uint8_t defaultColumn = 0;
    // Replaces the condition of the first slide only; the other six keep their own number.
    int32_t condition = 2;
  };

  void SetUp() override {
    // A fixed seed makes random choices repeat from run to run.
    SetRandomSeed(12345);
    ClearGameClasses();
    kernel = std::make_unique<TGPKernel>(nullptr, nullptr, nullptr);
    map = new TGPMap(kernel.get(), 64, 9, 9, 9, 9, 48, 34, false);
    nation = kernel->GetNation(4);
  }

  void TearDown() override {
    // The world is taken down while its kernel still exists; the pool and classes are cleared
    // after both are gone.
    kernel->DestroyWorld();
    kernel.reset();
    ObjectPool().Clear();
    ClearGameClasses();
  }

  // Registers class `idClass` whose every state shows the given slide.
  static void DefineClass(int32_t idClass, const SlideSpec& shape) {
    // Filled completely before AddObjectClass takes it over, since the local pointer is empty
    // after the move.
    auto slides = std::make_unique<TStructureSlide>();
    slides->ClassIndex = idClass;
    slides->Loaded = 1;
    for (int32_t state = 1; state <= 7; ++state) {
      auto s = std::make_unique<TOneSlide>();
      s->IDSlide = "class" + std::to_string(idClass) + "_" + std::to_string(state);
      s->IDName = idClass;
      s->IDCondition = state == 1 ? shape.condition : state;
      s->PatternWidth = shape.width;
      s->PatternHeight = shape.height;
      s->BaseLeft = shape.box.Left;
      s->BaseTop = shape.box.Top;
      s->BaseRight = shape.box.Right;
      s->BaseBottom = shape.box.Bottom;
      s->LinesWidth = shape.linesWidth;
      s->LinesHeight = shape.linesHeight;
      s->StyleAniSprite = shape.style;
      s->HTicksPerChange = shape.ticks;
      s->IncSize = shape.incSize;
      s->IncSizeH = shape.incSizeH;
      s->DefaultAniSprite = shape.defaultColumn;
      slides->Slides.push_back(std::move(s));
    }
    AddObjectClass(std::move(slides));
  }

  TGPObject* Place(int32_t x, int32_t y, int32_t idClass = 62) {
    TGPObject* o = nation->PlaceObject(x, y, false, idClass);
    // Records a failure but still returns the null pointer, so the caller goes on with it.
    EXPECT_NE(o, nullptr);
    return o;
  }

  std::unique_ptr<TGPKernel> kernel;
  // Plain pointers, valid only until TearDown.
  TGPMap* map = nullptr;  // owned by the kernel
  TGPNation* nation = nullptr;
};
