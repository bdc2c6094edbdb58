// A tick and a drawn frame of shipped levels with the game's rules running: the subjects as the
// build packs them, played through the session on the headless backend as tezbrolin-sim plays it, and the
// heap allocations made per tick once play has settled (counted by replacing the global allocation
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

// The shipped levels the benchmarks play: Meadow's first and last and Mosaic's densest, a
// rainbow of 154 tiles.
struct TShippedLevel {
  const char* Subject;
  int32_t Level;
};
constexpr TShippedLevel kLevels[] = {{"Meadow.ig", 0}, {"Meadow.ig", 39}, {"Mosaic.ig", 3}};

// The program keeps its settings, store and lock in folders of the benchmark's own.
struct TPrivateData {
  TPrivateData() {
    if (::mkdtemp(folder) == nullptr) return;
    ::setenv("TEZBROLIN_DATA", (std::string(folder) + "/data").c_str(), 1);
    ::setenv("TEZBROLIN_REGISTRY", (std::string(folder) + "/user.reg").c_str(), 1);
  }
  ~TPrivateData() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  char folder[32] = "/tmp/tzb-bench-XXXXXX";
};

// A shipped level played by the autopilot, as tezbrolin-sim plays it, 500 ticks in: the welcome
// message is read, the ball launched, the pools have their size.
struct TLevelInPlay {
  // The simulation keeps a reference to its options, which therefore come first.
  explicit TLevelInPlay(const TShippedLevel& shipped)
      : options(Options(shipped.Subject)), sim(options), level(shipped.Level) {
    Start();
  }
  static TSimOptions Options(const char* subject) {
    TSimOptions o;
    o.Subject = subject;
    o.Seed = 11;
    o.Autopilot = true;
    return o;
  }
  void Start() {
    sim.StartGame(level);
    TGPKernel& kernel = sim.Kernel();
    bricks = kernel.LevelStream ? kernel.GetNation(nnBricks)->Objects.Count() : 0;
    for (int i = 0; i < 500; ++i) sim.Tick(nullptr);
  }
  bool Playing() { return sim.Kernel().LevelStream && sim.Kernel().Player != nullptr; }

  TPrivateData data;
  TSimOptions options;
  TSimulation sim;
  int32_t level;
  int32_t bricks = 0;
};

// A tick of the world; when the level is cleared or the game is lost, the timing pauses while
// the level starts afresh, and what the new start allocates does not count.
void ShippedLevelTick(benchmark::State& state) {
  TLevelInPlay play(kLevels[state.range(0)]);
  if (!play.Playing()) {
    state.SkipWithError("the subjects are packed by the build");
    return;
  }
  TSimulation& sim = play.sim;
  uint64_t counted = 0;
  uint64_t from = allocations.load();
  int64_t ticks = 0, restarts = 0;
  for (auto _ : state) {
    sim.Tick(nullptr);
    ++ticks;
    if (sim.LevelsCleared() > 0 || sim.GameEnded()) {
      state.PauseTiming();
      counted += allocations.load() - from;
      play.Start();
      from = allocations.load();
      ++restarts;
      state.ResumeTiming();
    }
  }
  counted += allocations.load() - from;
  state.counters["allocations_per_tick"] =
      static_cast<double>(counted) / static_cast<double>(ticks > 0 ? ticks : 1);
  state.counters["bricks"] = play.bricks;
  state.counters["restarts"] = static_cast<double>(restarts);
}
// Meadow's first level and its last, and the densest level the game ships.
BENCHMARK(ShippedLevelTick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One drawn frame of the densest shipped level in play, with the drop shadows (1) and without
// (0): the difference is what the shadows cost, a frame drawn every second tick.
void ShippedLevelFrame(benchmark::State& state) {
  TLevelInPlay play(kLevels[2]);
  if (!play.Playing()) {
    state.SkipWithError("the subjects are packed by the build");
    return;
  }
  TGPKernel& kernel = play.sim.Kernel();
  kernel.DropShadows = state.range(0) != 0;
  // The runner paints no pixels unless it writes frames; the benchmark paints them all.
  kernel.Display->GetSurface().ResetClip();
  for (auto _ : state) kernel.Draw();
  state.counters["objects"] = play.bricks;
}
BENCHMARK(ShippedLevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
