/*
 * Builds a small game world in code, so that engine tests need no data files or devices.
 * EngineWorld makes the kernel and map and registers classes; OrdersWorld adds the state of a
 * running game and places objects in the nation their class belongs to. The random seed and the
 * class tables are shared by the whole process, so the constructor sets them anew and TearDown
 * clears the classes again.
 */
#include "support/engine_world.h"

#include <string>

#include "script/execute_line.h"

EngineWorld::EngineWorld(MapShape shape, uint32_t seed) {
  SetRandomSeed(seed);
  ClearGameClasses();
  kernel = std::make_unique<TGPKernel>(nullptr, nullptr, nullptr);
  map = new TGPMap(kernel.get(), 64, shape.rows, shape.cols, shape.rows, shape.cols, shape.originY,
                   shape.originX, false);
}

void EngineWorld::TearDown() {
  // Makes a second call harmless, as a test may already have torn the world down itself.
  if (!kernel) return;
  // The world is destroyed while the kernel still exists, and the class tables are cleared only
  // after both.
  kernel->DestroyWorld();
  kernel.reset();
  ClearGameClasses();
}

void EngineWorld::DefineClass(int32_t idClass, const SlideSpec& shape) {
  auto slides = std::make_unique<TStructureSlide>();
  slides->ClassIndex = idClass;
  slides->Loaded = 1;
  for (int32_t state = 1; state <= 7; ++state) {
    auto s = std::make_unique<TOneSlide>();
    s->IDSlide = "class" + std::to_string(idClass) + "_" + std::to_string(state);
    s->IDName = idClass;
    // Only the first slide takes its condition from the spec. With the default 2, slides 1 and 2
    // both carry condition 2 and none carries 1; with 1, conditions 1 to 7 appear once each.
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

void EngineWorld::DefineClass(int32_t idClass, int32_t w, int32_t h, int32_t columns, int32_t incSize) {
  SlideSpec shape;
  shape.width = w;
  shape.height = h;
  // The box starts narrow enough for its last size column to fill the pattern: w = 80, 3 columns
  // and incSize 10 give a right edge of 60, and two steps of 10 lead back to 80.
  shape.box = TRect{0, 0, w - incSize * (columns - 1), h};
  shape.linesWidth = columns;
  shape.style = columns > 1 ? swSize : swNo;
  // Stored in one byte, so incSize has to lie within 0 to 255.
  shape.incSize = static_cast<uint8_t>(incSize);
  shape.condition = 1;
  DefineClass(idClass, shape);
}

// ---- objects of one nation

TGPObject* WorldTest::Place(int32_t x, int32_t y, int32_t idClass) {
  // A failed placement is reported, but the test goes on and gets the null pointer.
  TGPObject* o = nation->PlaceObject(x, y, false, idClass);
  EXPECT_NE(o, nullptr);
  return o;
}

// ---- a world in play

OrdersWorld::OrdersWorld() : EngineWorld(kPlayField, 20261215) {
  GameValues().BatLine = 450;
  InstallOrders();
  kernel->RunInBackground = true;
  kernel->SetCondition(ck_Play);
  kernel->Data->AddField(nullptr, ftInteger, GameFields().ScoreField);
  kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
  // Copied after the AddField calls, which are handed these GameFields entries.
  score = GameFields().ScoreField;
  difficulty = GameFields().DifficultyField;
  // Gives the field an int32_t, the type that Score takes out with std::get; another type would
  // throw there.
  SetFieldValue(score, 0);
  SetFieldValue(difficulty, 1);
}

TGPNation& OrdersWorld::NationOf(int32_t idClass) {
  // Helper bats share the nation of the bats. A class that fits no group lands in nnOther.
  if (IsBatClass(idClass) || IsHelperBatClass(idClass)) return *kernel->GetNation(nnBat);
  if (IsBallClass(idClass)) return *kernel->GetNation(nnBalls);
  if (IsBrickClass(idClass)) return *kernel->GetNation(nnBricks);
  if (IsPrizeClass(idClass)) return *kernel->GetNation(nnPrizes);
  if (IsTargetClass(idClass)) return *kernel->GetNation(nnTargets);
  return *kernel->GetNation(nnOther);
}

TGPGeneralObject& OrdersWorld::Record(int32_t nation, int32_t idClass) {
  TGPNation& n = *kernel->GetNation(nation);
  if (TGPGeneralObject* found = n.GeneralObjects.Find(idClass)) return *found;
  auto record = std::make_unique<TGPGeneralObject>();
  record->ClassNumber = idClass;
  record->DefaultSlide = 1;
  // The reference stays good after the move below, because moving a unique_ptr doesn't move the
  // record it holds.
  TGPGeneralObject& kept = *record;
  n.GeneralObjects.Add(std::move(record));
  return kept;
}

TGPObject& OrdersWorld::Place(int32_t idClass, int32_t x, int32_t y) {
  TGPNation& nation = NationOf(idClass);
  // The class gets its record before its first object is placed; later objects of the class find
  // the same one.
  Record(nation.Number, idClass);
  TGPObject* object = nation.PlaceObject(x, y, false, idClass);
  EXPECT_NE(object, nullptr) << "class " << idClass;
  return *object;
}

TGPObject& OrdersWorld::Ball(int32_t x, int32_t y, int32_t d, double speed, int32_t idClass) {
  TGPObject& ball = Place(idClass, x, y);
  // Equal upper and lower limits, together with zero acceleration, hold the ball at one speed.
  ball.SetDGCMaxSpeed(speed);
  ball.SetDGCMinSpeed(speed);
  ball.SetAcceleration(0);
  ball.Order(okBall, 255, 0, 0, 0);
  // Direction and speed come after the order, so the caller's values replace whatever it set.
  ball.SetDGCDirection(d);
  ball.SetDGCSpeed(speed);
  return ball;
}

TGPObject& OrdersWorld::Bat(int32_t x, int32_t width) {
  // Each call registers class 1 anew with the width asked for.
  DefineClass(1, width, 16);
  TGPObject& bat = Place(1, x, GameValues().BatLine);
  bat.SetDGCMaxSpeed(12);
  bat.SetAcceleration(2);
  return bat;
}

int32_t OrdersWorld::Score() const { return std::get<int32_t>(GetFieldValue(score)); }

int32_t OrdersWorld::Queued(uint16_t opcode) const {
  TExecuteLine& line = kernel->CommandLine;
  // Counting walks the kernel's own command line, so its position is saved here and put back;
  // otherwise commands still waiting would be passed over.
  const int32_t keep = line.Position;
  int32_t count = 0;
  line.Rewind();
  while (TExecuteLine::Word* command = line.Next()) {
    if (TCommandView{command}.Opcode() == opcode) ++count;
  }
  line.Position = keep;
  return count;
}

bool Overlap(const TRect& a, const TRect& b) {
  TRect common;
  return IntersectRect(common, a, b);
}
