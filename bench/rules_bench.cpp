// A full world tick of a 150-brick level made of the shipped Testfield classes (its first level's
// bat and balls, a wall of 15 x 10 small bricks, the eight falling prizes) with the rules of
// play: hit bricks lose toughness and break, broken bricks drop prizes drawn from the level's
// prize table, prizes fall and are caught or lost. A counting allocator shows what a tick
// allocates once the level has started: the "allocs_per_tick" counter must stay 0.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "anim/class_tables.h"
#include "anim/picture_loading.h"
#include "app/level_start.h"
#include "data/random.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/prizes.h"
#include "engine/weapon.h"
#include "platform/sys/paths.h"
#include "ui/data_fields.h"

namespace {
// Allocations made while `counting` is set: the benchmark counts those of the ticks alone, not
// the benchmark library's own between its timing runs.
std::atomic<uint64_t> allocations{0};
std::atomic<bool> counting{false};
}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replacements above and below are a matched pair; the compiler sees only the free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int32_t kSmallBrick = 16;
// The shipped prizes: class and weight; their effect codes come with their class records.
constexpr std::array<std::array<int32_t, 2>, 8> kPrizes{
    {{42, 2}, {43, 1}, {44, 1}, {45, 1}, {46, 1}, {47, 1}, {48, 2}, {99, 1}}};

// The level: Testfield's first level with its bricks replaced by the wall and the prizes added.
TStructureOfLevel_1 WallLevel(const TLevelFile& file, TGPNation& prizeNation) {
  TStructureOfLevel_1 level = file.Levels.front().Record;
  TStructurNation_1& bricks = level.Nations.GetNation(nnBricks);
  bricks.Objects.clear();
  for (int32_t row = 0; row < 10; ++row) {
    for (int32_t col = 0; col < 15; ++col) {
      TGPGObj_1 brick;
      brick.ClassID = kSmallBrick;
      brick.Toughness = 1 + (row < 3 ? 1 : 0);
      brick.PriceForDeath = 5;
      brick.X = 48 + col * 32;
      brick.Y = 32 + row * 16;
      bricks.Objects.push_back(brick);
    }
  }
  level.Nations.GetNation(nnTargets).Objects.clear();
  TStructurNation_1& prizes = level.Nations.GetNation(nnPrizes);
  for (const auto& [idClass, weight] : kPrizes) {
    TGPGObj_1 prize;
    prize.ClassID = idClass;
    prize.Weight = weight;
    const TGPGeneralObject* record = prizeNation.ClassRecord(idClass);
    prize.AddParamInt1 = record != nullptr ? record->AddParamInt1 : 0;
    prizes.Objects.push_back(prize);
  }
  return level;
}

class RulesWorld {
 public:
  RulesWorld() {
    SetRandomSeed(7);
    GameValues() = TGameValues{};
    InstallOrders();
    ClearGameClasses();
    kernel = std::make_unique<TGPKernel>(nullptr, nullptr, nullptr);
    kernel->RunInBackground = true;
    const std::string path = platform::FindFileIgnoringCase(ResourceFolder(), "Testfield.ig");
    const TLevelFile file = OpenSubjectArchive(*kernel, path);
    if (file.Levels.empty()) throw std::runtime_error("Testfield has no level");
    const TRecordInterfaceGame& game = file.Game;
    map = new TGPMap(kernel.get(), 64, game.FieldHeight / 64, game.FieldWidth / 64, game.FieldHeight / 64,
                     game.FieldWidth / 64, game.ViewTop, game.ViewLeft, false);
    kernel->Data->AddField(nullptr, ftInteger, GameFields().ScoreField);
    kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
    kernel->Data->AddField(nullptr, ftInteger, GameFields().LivesField);
    kernel->Data->AddField(nullptr, ftArray, GameFields().PrizesField);
    SetFieldValue(GameFields().ScoreField, 0);
    SetFieldValue(GameFields().DifficultyField, 1);
    level = WallLevel(file, *kernel->GetNation(nnPrizes));
    BuildPrizeTable();
    // Broken bricks come back as the level placed them, so the world keeps its size.
    TGPNation& brickNation = *kernel->GetNation(nnBricks);
    brickNation.AddBinding(bkObjects, 0, TNotifyEvent([this](TObject* s) { BrickHit(s); }), bsEveryClass,
                           beEndVibration);
    // Prize records are templates: as the game session does at a level's start, one object of
    // each is made and handed back at once, so a falling prize comes from the pool.
    PlaceLevelObjects(*kernel, level);
    kernel->GetNation(nnPrizes)->ReleaseChildren();
    bricks = level.Nations.GetNation(nnBricks);
    for (TGPStructure* o : brickNation.Objects)
      static_cast<TGPObject*>(o)->OnGPEndVibration = TNotifyEvent([this](TObject* s) { BrickHit(s); });
    for (const TStructurNation_1& n : level.Nations.Nations) {
      if (n.Id == nnBalls) balls = n;
    }
    Serve();
    kernel->Start();
    kernel->Timer.SetEnabled(false);
    kernel->SetCondition(ck_Play);
  }

  ~RulesWorld() {
    kernel.reset();
    GameFields() = TGameFields{};
    PrizeRules() = TPrizeRules{};
    ObjectPool().Clear();
    WeaponPool().Clear();
    PhantomPool().Clear();
    ClearGameClasses();
  }

  // The level's balls fly off again (a lost life, without the pause the game makes).
  void Serve() {
    TGPNation& nation = *kernel->GetNation(nnBalls);
    if (!nation.Objects.Empty()) return;
    PlaceNationObjects(*kernel, balls);
    for (TGPStructure* o : nation.Objects) {
      auto* ball = static_cast<TGPObject*>(o);
      ball->Order(okBall, 255, 0, 0, 0);
      ball->SetDGCDirection(160 + Random(64));
      ball->SetDGCSpeed(FixedToDouble(ball->MaxSpeed));
    }
  }

  // One tick of the game: the world moves, the queued commands run, and what the level lost is
  // put back, so the world keeps its size while it is measured.
  void Tick() {
    kernel->MoveWorld();
    kernel->ExecuteCommands();
    Serve();
    if (kernel->GetNation(nnBricks)->Objects.Count() < 50) PlaceNationObjects(*kernel, bricks);
  }

  // The level's prize records, weighed as the game session does.
  void BuildPrizeTable() {
    int32_t total = 0;
    for (const TStructurNation_1& n : level.Nations.Nations)
      if (n.Id == nnPrizes)
        for (const TGPGObj_1& r : n.Objects) total += r.Weight;
    int32_t sum = 0;
    for (const TStructurNation_1& n : level.Nations.Nations) {
      if (n.Id != nnPrizes) continue;
      for (const TGPGObj_1& r : n.Objects) {
        const int32_t upper = sum + PrizeShare(r.Weight, total);
        PrizeRules().PrizeTable.push_back(TPrizeEntry{1, sum, upper, r.AddParamInt1, r.ClassID});
        sum = upper;
      }
    }
  }

  // The play rule of a hit brick: one point of damage, then it breaks and may drop a prize.
  void BrickHit(TObject* sender) {
    auto* brick = static_cast<TGPObject*>(sender);
    if (brick->ClassInfo != nullptr && brick->ClassInfo->Toughness == kIndestructible) return;
    if (--brick->Strength > 0) return;
    const int32_t c = PickPrizeClass(*brick, Random(kChanceScale));
    const std::array<int32_t, 1> kinds{c};
    const std::array<int32_t, 1> classes{pkObject};
    brick->Splinter(kinds, classes);
    brick->Kill(true);
  }

  std::unique_ptr<TGPKernel> kernel;
  TGPMap* map = nullptr;
  TStructureOfLevel_1 level;
  TStructurNation_1 bricks;
  TStructurNation_1 balls;
};

void RulesTick(benchmark::State& state) {
  std::unique_ptr<RulesWorld> world;
  try {
    world = std::make_unique<RulesWorld>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  // The level starts and plays a while: the pools and the collision requests' records grow to
  // what the level needs at its busiest (a record pool grows only to a new peak).
  for (int i = 0; i < 20000; ++i) world->Tick();
  const uint64_t before = allocations.load();
  int64_t ticks = 0;
  for (auto _ : state) {
    counting = true;
    world->Tick();
    counting = false;
    ++ticks;
  }
  const uint64_t allocated = allocations.load() - before;
  state.counters["allocs_per_tick"] =
      ticks > 0 ? static_cast<double>(allocated) / static_cast<double>(ticks) : 0;
  state.counters["bricks"] = static_cast<double>(world->kernel->GetNation(nnBricks)->Objects.Count());
  state.counters["score"] = static_cast<double>(std::get<int32_t>(GetFieldValue(GameFields().ScoreField)));
}
BENCHMARK(RulesTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
