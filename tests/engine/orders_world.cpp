/*
 * Builds the world the order tests run in and takes it down again. Shared tables and values are
 * reset first, then the kernel, map and data fields are made. A test defines a class, then Place
 * finds the nation of its group, makes sure of a class record there and lets the nation create the
 * object. Ball and Bat add motion settings on top of Place.
 */
#include "orders_world.h"

#include "script/execute_line.h"

OrdersWorld::OrdersWorld() {
  // A fixed seed makes each test draw the same random numbers on every run.
  SetRandomSeed(20261215);
  GameValues() = TGameValues{};
  GameValues().BatLine = 450;
  BatState() = TBatState{};
  InstallOrders();
  ClearGameClasses();
  kernel = std::make_unique<TGPKernel>(nullptr, nullptr, nullptr);
  kernel->RunInBackground = true;
  kernel->SetCondition(ck_Play);
  // The fixture keeps this pointer for use alone; its destructor resets the kernel and never
  // deletes the map itself.
  map = new TGPMap(kernel.get(), 64, 8, 9, 8, 9, 0, 0, false);
  // AddField is handed the GameFields slots that are read back into score and difficulty, so it
  // has to run before them.
  kernel->Data->AddField(nullptr, ftInteger, GameFields().ScoreField);
  kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
  score = GameFields().ScoreField;
  difficulty = GameFields().DifficultyField;
  SetFieldValue(score, 0);
  SetFieldValue(difficulty, 1);
}

OrdersWorld::~OrdersWorld() {
  // The kernel goes first, while the pools, fields and classes its objects refer to still exist.
  kernel.reset();
  GameFields() = TGameFields{};
  ObjectPool().Clear();
  WeaponPool().Clear();
  PhantomPool().Clear();
  ClearGameClasses();
}

void OrdersWorld::DefineClass(int32_t idClass, int32_t w, int32_t h, int32_t columns, int32_t incSize) {
  auto slides = std::make_unique<TStructureSlide>();
  slides->ClassIndex = idClass;
  slides->Loaded = 1;
  // The seven conditions get equal slides, so an order that changes the condition keeps the
  // geometry.
  for (int32_t condition = 1; condition <= 7; ++condition) {
    auto slide = std::make_unique<TOneSlide>();
    slide->IDCondition = condition;
    slide->PatternWidth = w;
    slide->PatternHeight = h;
    slide->LinesWidth = columns;
    slide->LinesHeight = 1;
    slide->BaseLeft = 0;
    slide->BaseTop = 0;
    // The box of column 0. Growth brings the right edge back to w at the last column: 96 wide, 3
    // columns and a step of 8 give 80, and column 2 adds 16.
    slide->BaseRight = w - incSize * (columns - 1);
    slide->BaseBottom = h;
    slide->IncSize = static_cast<uint8_t>(incSize);
    // A slide of one row grows its box by column under swSize but not under the looping style.
    if (columns > 1) slide->StyleAniSprite = swSize;
    slides->Slides.push_back(std::move(slide));
  }
  AddObjectClass(std::move(slides));
}

TGPNation& OrdersWorld::NationOf(int32_t idClass) {
  if (IsBatClass(idClass) || IsHelperBatClass(idClass)) return *kernel->GetNation(nnBat);
  if (IsBallClass(idClass)) return *kernel->GetNation(nnBalls);
  if (IsBrickClass(idClass)) return *kernel->GetNation(nnBricks);
  if (IsPrizeClass(idClass)) return *kernel->GetNation(nnPrizes);
  if (IsTargetClass(idClass)) return *kernel->GetNation(nnTargets);
  // Classes in no group, such as 70 in the order tests, end up here.
  return *kernel->GetNation(nnOther);
}

TGPGeneralObject& OrdersWorld::Record(int32_t nation, int32_t idClass) {
  TGPNation& n = *kernel->GetNation(nation);
  if (TGPGeneralObject* found = n.GeneralObjects.Find(idClass)) return *found;
  auto record = std::make_unique<TGPGeneralObject>();
  record->ClassNumber = idClass;
  record->DefaultSlide = 1;
  // Taken before the move; the record stays at the same address when its pointer changes hands.
  TGPGeneralObject& kept = *record;
  n.GeneralObjects.Add(std::move(record));
  return kept;
}

TGPObject& OrdersWorld::Place(int32_t idClass, int32_t x, int32_t y) {
  TGPNation& nation = NationOf(idClass);
  Record(nation.Number, idClass);
  TGPObject* object = nation.PlaceObject(x, y, false, idClass);
  EXPECT_NE(object, nullptr) << "class " << idClass;
  return *object;
}

TGPObject& OrdersWorld::Ball(int32_t x, int32_t y, int32_t d, double speed, int32_t idClass) {
  TGPObject& ball = Place(idClass, x, y);
  // Equal limits hold the speed steady, whichever way a clamp goes.
  ball.SetDGCMaxSpeed(speed);
  ball.SetDGCMinSpeed(speed);
  ball.SetAcceleration(0);
  ball.Order(okBall, 255, 0, 0, 0);
  ball.SetDGCDirection(d);
  ball.SetDGCSpeed(speed);
  return ball;
}

TGPObject& OrdersWorld::Bat(int32_t x, int32_t width) {
  DefineClass(1, width, 16);
  TGPObject& bat = Place(1, x, GameValues().BatLine);
  bat.SetDGCMaxSpeed(12);
  bat.SetAcceleration(2);
  return bat;
}

int32_t OrdersWorld::Score() const { return std::get<int32_t>(GetFieldValue(score)); }

int32_t OrdersWorld::Queued(uint16_t opcode) const {
  TExecuteLine& line = kernel->CommandLine;
  // Counting walks the line itself, so the read position is put back for whoever executes it next.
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
