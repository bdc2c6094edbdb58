// A tick of a shipped level with the game's rules running: the Testfield subject as the build
// packs it, played through the session on the headless backend, and the heap allocations made
// per tick once play has settled (counted by replacing the global allocation functions).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "anim/formats/class_descriptions.h"
#include "app/game_session.h"
#include "data/random.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "engine/prizes.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "ui/data_fields.h"

namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void ShippedLevelTick(benchmark::State& state) {
  SetRandomSeed(11);
  platform::HeadlessDisplay display("bench", 800, 600, "");
  platform::Input input(&display);
  auto kernel = std::make_unique<TGPKernel>(&display, nullptr, &input);
  InstallOrders();
  kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
  kernel->RunInBackground = true;
  kernel->Timer.SetActive(false);
  {
    TGameSession session(*kernel, std::string(TZB_BIN_DIR) + "/Resource", TSessionHost{});
    session.StartLevelNumber = static_cast<int32_t>(state.range(0));
    session.PlaySubject("Testfield.ig", 1, "Bench");
    if (!kernel->LevelStream || kernel->Player == nullptr) {
      state.SkipWithError("Testfield.ig is packed by the build");
      return;
    }
    // The net keeps the balls in play and the ball deals no damage, so every tick measures the
    // same level: its bricks only shake when hit.
    GameValues().NetDuration = 1 << 30;
    kernel->Map->SetKind(kdNet);
    Launch(*kernel->Player, true);
    for (TGPStructure* ball : kernel->GetNation(nnBalls)->Objects)
      if (auto* info = static_cast<TGPObject*>(ball)->ClassInfo) info->MaxDamage = 0;
    for (int i = 0; i < 2000; ++i) kernel->Tick();  // pools and lists reach their size
    const uint64_t before = allocations.load();
    int64_t ticks = 0;
    for (auto _ : state) {
      kernel->Tick();
      ++ticks;
    }
    state.counters["allocations_per_tick"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(ticks > 0 ? ticks : 1);
    state.counters["bricks"] = kernel->GetNation(nnBricks)->Objects.Count();
    kernel->DestroyWorld();
  }
}
BENCHMARK(ShippedLevelTick)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
