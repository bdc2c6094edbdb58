// What saving costs: writing one slot of the saved-games archive all or nothing (read, change,
// flushed copy, rename), reading the six slots as the load screen does, and shrinking a frame to
// its preview.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/saved_games.h"
#include "data/streams.h"
#include "platform/surface.h"

namespace {

namespace fs = std::filesystem;

// A private copy of the shipped saved-games archive.
std::string ArchiveCopy() {
  const fs::path copy =
      fs::temp_directory_path() / ("tzb_saves_bench_" + std::to_string(::getpid()) + ".bif");
  fs::copy_file(fs::path(TZB_BIN_DIR) / "Resource" / "saves.bif", copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

TGameRecord SampleRecord() {
  TGameRecord r;
  r.Alive = true;
  r.PlayerName = "Bench";
  r.SubjectFile = "Testfield.ig";
  r.SubjectTitle = "Testfield";
  r.LevelNumber = 2;
  r.Lives = 3;
  r.Score = 12345;
  r.Difficulty = 2;
  return r;
}

TBitmapImage SamplePreview() {
  platform::Surface frame(800, 600);
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) frame.Row(y)[x] = static_cast<uint16_t>(x * 31 + y * 17);
  return ShrinkToPreview(frame);
}

void BM_WriteSaveSlot(benchmark::State& state) {
  const std::string archive = ArchiveCopy();
  const TGameRecord record = SampleRecord();
  const TBitmapImage preview = SamplePreview();
  int32_t slot = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteSaveSlot(archive, slot, record, preview));
    slot = slot % kSaveSlotCount + 1;
  }
  fs::remove(archive);
}
BENCHMARK(BM_WriteSaveSlot)->Unit(benchmark::kMillisecond);

void BM_ReadSaveSlots(benchmark::State& state) {
  const std::string archive = ArchiveCopy();
  for (int32_t slot = 1; slot <= kSaveSlotCount; ++slot)
    WriteSaveSlot(archive, slot, SampleRecord(), SamplePreview());
  for (auto _ : state) benchmark::DoNotOptimize(ReadSaveSlots(archive));
  fs::remove(archive);
}
BENCHMARK(BM_ReadSaveSlots)->Unit(benchmark::kMillisecond);

void BM_ShrinkToPreview(benchmark::State& state) {
  platform::Surface frame(800, 600);
  frame.Fill(0x1234);
  for (auto _ : state) benchmark::DoNotOptimize(ShrinkToPreview(frame));
}
BENCHMARK(BM_ShrinkToPreview)->Unit(benchmark::kMicrosecond);

}  // namespace
