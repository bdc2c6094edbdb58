// Soundfont files and MIDI files from arbitrary bytes: the instruments a MIDI file selects are
// found without leaving its bytes, and a view of a soundfont is either refused or readable from
// its first byte to its last.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/soundfont_subset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::set<platform::SoundfontPreset> presets = platform::PresetsOfMidi({data, size});
  static const std::string path = "/tmp/fuzz_soundfont_" + std::to_string(::getpid()) + ".sf2";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  if (auto view = platform::SoundfontSubset::Make(
          path, presets.empty() ? std::set<platform::SoundfontPreset>{{0, 0}} : presets)) {
    std::vector<uint8_t> bytes(view->Size());
    if (!view->Read(0, bytes.data(), bytes.size())) __builtin_trap();
  }
  return 0;
}
