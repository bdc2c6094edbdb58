// A tick of a shipped level with the game's rules running: the Meadow subject as the build packs
// it, played through the session on the headless backend as tezbrolin-sim plays it, and the heap
// allocations made per tick once play has settled (counted by replacing the global allocation
// functions).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "anim/formats/class_descriptions.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/prizes.h"
#include "sim/simulation.h"

namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is its match; the compiler cannot
// see that across the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// A level played by the autopilot, as tezbrolin-sim plays it; when the level is cleared or the game
// is lost, the timing pauses while the level starts afresh, and what the new start allocates does
// not count.
void ShippedLevelTick(benchmark::State& state) {
  const auto level = static_cast<int32_t>(state.range(0));
  // The program keeps its settings, store and lock in folders of the benchmark's own.
  char folder[] = "/tmp/tzb-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  ::setenv("TEZBROLIN_DATA", (std::string(folder) + "/data").c_str(), 1);
  ::setenv("TEZBROLIN_REGISTRY", (std::string(folder) + "/user.reg").c_str(), 1);
  TSimOptions options;
  options.Subject = "Meadow.ig";
  options.Seed = 11;
  options.Autopilot = true;
  TSimulation sim(options);
  TGPKernel& kernel = sim.Kernel();
  int32_t bricks = 0;
  const auto start = [&] {
    sim.StartGame(level);
    bricks = kernel.LevelStream ? kernel.GetNation(nnBricks)->Objects.Count() : 0;
    // The welcome message is read, the ball launched, and the pools reach their size.
    for (int i = 0; i < 500; ++i) sim.Tick(nullptr);
  };
  start();
  if (!kernel.LevelStream || kernel.Player == nullptr) {
    state.SkipWithError("Meadow.ig is packed by the build");
    return;
  }
  uint64_t counted = 0;
  uint64_t from = allocations.load();
  int64_t ticks = 0, restarts = 0;
  for (auto _ : state) {
    sim.Tick(nullptr);
    ++ticks;
    if (sim.LevelsCleared() > 0 || sim.GameEnded()) {
      state.PauseTiming();
      counted += allocations.load() - from;
      start();
      from = allocations.load();
      ++restarts;
      state.ResumeTiming();
    }
  }
  counted += allocations.load() - from;
  state.counters["allocations_per_tick"] =
      static_cast<double>(counted) / static_cast<double>(ticks > 0 ? ticks : 1);
  state.counters["bricks"] = bricks;
  state.counters["restarts"] = static_cast<double>(restarts);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
// The first level of Meadow and its last, the densest the game ships.
BENCHMARK(ShippedLevelTick)->Arg(0)->Arg(39)->Unit(benchmark::kMicrosecond);

}  // namespace
