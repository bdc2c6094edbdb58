#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A General MIDI instrument as a soundfont names it: bank and program.
struct SoundfontPreset {
  uint16_t Bank = 0;
  uint16_t Program = 0;
  auto operator<=>(const SoundfontPreset&) const = default;
};

// The instruments a MIDI file can select on a synthesiser that starts reset: each channel's
// first program, every program change under the bank chosen before it, and the drum kits of the
// drum channel (bank 128). Bytes that are no MIDI file name none.
std::set<SoundfontPreset> PresetsOfMidi(std::span<const uint8_t> midi);

// A soundfont file seen with only some of its presets: the synthesiser reads what it describes
// of every preset and instrument when it opens the soundfont, a few megabytes for a General MIDI
// set, and the game's pieces use a handful. The view is a soundfont file itself, made of the
// original's information and sample data, read from the file where they lie, and preset and
// instrument tables of the kept presets, held here. Where a preset is missing the synthesiser
// falls back to the same program of bank 0, or to the first kit of bank 128, so those are kept
// as well.
class SoundfontSubset {
 public:
  // nullopt when the file cannot be read or is no soundfont this understands.
  static std::optional<SoundfontSubset> Make(const std::string& path,
                                             const std::set<SoundfontPreset>& wanted);

  const std::string& Path() const { return path_; }
  const std::set<SoundfontPreset>& Kept() const { return kept_; }
  uint64_t Size() const { return size_; }
  // Copies `count` bytes of the view from `offset`; false past its end or when the file fails.
  bool Read(uint64_t offset, uint8_t* out, uint64_t count) const;

 private:
  // A stretch of the view: bytes held here, or bytes of the original file.
  struct Piece {
    uint64_t Start = 0;          // offset in the view
    std::vector<uint8_t> Bytes;  // held here, or
    uint64_t FileOffset = 0;     // where the original has them,
    uint64_t FileLength = 0;     // this many
  };

  std::string path_;
  std::set<SoundfontPreset> kept_;
  std::vector<Piece> pieces_;
  uint64_t size_ = 0;
};

}  // namespace platform
