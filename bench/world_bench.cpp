// The world's per-tick cost (moving objects, the ball orders, the collision grid and the kernel's
// collision pass) and the cost of one drawn frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "anim/class_tables.h"
#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "data/random.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/weapon.h"
#include "platform/headless/headless_display.h"

namespace {

constexpr int32_t kBrick = 20;
constexpr int32_t kBall = clBallNormal;
constexpr int32_t kTarget = 32;

std::unique_ptr<TStructureSlide> Slides(int32_t idClass, int32_t w, int32_t h, int32_t rows) {
  auto slides = std::make_unique<TStructureSlide>();
  slides->ClassIndex = idClass;
  slides->Loaded = 1;
  for (int32_t condition = 1; condition <= 7; ++condition) {
    auto s = std::make_unique<TOneSlide>();
    s->IDSlide = "bench" + std::to_string(idClass) + "_" + std::to_string(condition);
    s->IDCondition = condition;
    s->PatternWidth = w;
    s->PatternHeight = h;
    s->LinesWidth = 1;
    s->LinesHeight = rows;
    s->BaseRight = w;
    s->BaseBottom = h;
    s->StyleAniSprite = swAll;
    s->HTicksPerChange = 4;
    slides->Slides.push_back(std::move(s));
  }
  return slides;
}

// A level on the game's 9 x 8 cell field (576 x 512 pixels) with the net laid under the bat
// line, so balls bounce for ever and the world stays the same size while it is measured. Bricks
// shake when hit; the damage rule belongs to the game session, which is not part of this world.
class BenchWorld {
 public:
  // `cols` cells across (the game's field has 9).
  explicit BenchWorld(platform::Display* display = nullptr, int32_t cols = 9) {
    SetRandomSeed(99);
    ClearGameClasses();
    AddObjectClass(Slides(kBrick, 32, 16, 1));
    AddObjectClass(Slides(kBall, 12, 12, 4));
    AddObjectClass(Slides(kTarget, 32, 32, 4));
    kernel = std::make_unique<TGPKernel>(display, nullptr, nullptr);
    GameValues().BatLine = 470;
    InstallOrders();
    kernel->RunInBackground = true;
    kernel->SetCondition(ck_Play);
    map = new TGPMap(kernel.get(), 64, 8, cols, 8, cols, 48, 34, false);
    map->Kinds |= kdNet;
    kernel->Data->AddField(nullptr, ftInteger, GameFields().ScoreField);
    kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
    SetFieldValue(GameFields().ScoreField, 0);
    SetFieldValue(GameFields().DifficultyField, 1);
  }

  // The kernel's world, and with it every pool, goes with the kernel.
  ~BenchWorld() {
    kernel.reset();
    ClearGameClasses();
  }

  void Record(int32_t nation, int32_t idClass) {
    TGPNation& n = *kernel->GetNation(nation);
    if (n.GeneralObjects.Find(idClass) != nullptr) return;
    auto record = std::make_unique<TGPGeneralObject>();
    record->ClassNumber = idClass;
    record->DefaultSlide = 1;
    record->PriceForDeath = 10;
    n.GeneralObjects.Add(std::move(record));
  }

  TGPObject* Place(int32_t nation, int32_t idClass, int32_t x, int32_t y) {
    Record(nation, idClass);
    return kernel->GetNation(nation)->PlaceObject(x, y, false, idClass);
  }

  // 150 bricks in 15 columns of 10 rows, the given number of balls and 4 targets.
  void FillLevel(int32_t balls) {
    for (int32_t row = 0; row < 10; ++row) {
      for (int32_t col = 0; col < 15; ++col) Place(nnBricks, kBrick, 48 + col * 32, 40 + row * 16);
    }
    for (int32_t i = 0; i < 4; ++i) Place(nnTargets, kTarget, 60 + i * 120, 280);
    for (int32_t i = 0; i < balls; ++i) {
      TGPObject* ball = Place(nnBalls, kBall, 20 + Random(map->Width - 46), 330 + Random(120));
      ball->SetDGCMaxSpeed(6);
      ball->SetDGCMinSpeed(6);
      ball->SetAcceleration(0);
      ball->Order(okBall, 255, 0, 0, 0);
      ball->SetDGCDirection(Random(256));
      ball->SetDGCSpeed(6);
    }
    kernel->Start();
    kernel->Timer.SetEnabled(false);
  }

  std::unique_ptr<TGPKernel> kernel;
  TGPMap* map = nullptr;
};

void WorldTick(benchmark::State& state) {
  BenchWorld world;
  world.FillLevel(static_cast<int32_t>(state.range(0)));
  for (int i = 0; i < 200; ++i) world.kernel->MoveWorld();  // let the pools grow first
  for (auto _ : state) {
    world.kernel->MoveWorld();
    world.kernel->ExecuteCommands();
  }
  state.counters["balls"] = static_cast<double>(world.kernel->GetNation(nnBalls)->Objects.Count());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(WorldTick)->Arg(3)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

// The same level with the field widened in step with the balls (50 balls per 9 columns), so the
// number of balls meeting in a cell stays the same: what remains is the engine's own cost per
// ball, which should grow linearly.
void WorldTickSameDensity(benchmark::State& state) {
  const auto balls = static_cast<int32_t>(state.range(0));
  BenchWorld world(nullptr, std::max(9, balls * 9 / 50));
  world.FillLevel(balls);
  for (int i = 0; i < 200; ++i) world.kernel->MoveWorld();
  for (auto _ : state) {
    world.kernel->MoveWorld();
    world.kernel->ExecuteCommands();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(WorldTickSameDensity)
    ->Arg(50)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// A 32 x 32 four-frame picture with a transparent border, like the game's sprites.
platform::Surface SpritePicture() {
  platform::Surface picture(32, 128);
  picture.Fill(kTransparentColor);
  for (int32_t frame = 0; frame < 4; ++frame)
    picture.FillRect(TRect{3, frame * 32 + 3, 29, frame * 32 + 29},
                     platform::Rgb565(40, 80 + frame * 40, 200));
  return picture;
}

void DrawnFrame(benchmark::State& state) {
  platform::HeadlessDisplay display("bench", 800, 600, "");
  BenchWorld world(&display);
  // The background: one picture for the whole field, drawn by cell 0.
  auto background = std::make_unique<TElementSlide>();
  background->ClassIndex = 1;
  background->Slides.push_back(std::make_unique<TOneSlide>());
  TOneSlide& field = *background->Slides.back();
  field.IDSlide = "field";
  field.PatternWidth = 576;
  field.PatternHeight = 512;
  field.LinesWidth = 1;
  field.LinesHeight = 1;
  AddElementClass(std::move(background));
  platform::Surface fieldPicture(576, 512);
  fieldPicture.Fill(platform::Rgb565(20, 30, 60));
  world.map->ElementImages->Add("field", std::move(fieldPicture), 576, 512, false, 0);
  world.map->Elements[0]->SetIDClass(1);

  TGPNation* nation = world.kernel->GetNation(nnTargets);
  for (int32_t i = 0; i < 300; ++i) {
    TGPObject* o = world.Place(nnTargets, kTarget, Random(560), Random(500));
    nation->AnimationImages->Add(o->Slide->IDSlide, SpritePicture(), 32, 32, true, kTransparentColor);
  }
  for (auto _ : state) {
    world.kernel->Draw();
    benchmark::DoNotOptimize(display.GetSurface().Pixels());
  }
  state.counters["sprites"] = static_cast<double>(nation->Objects.Count());
}
BENCHMARK(DrawnFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
