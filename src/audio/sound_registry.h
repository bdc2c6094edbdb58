#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mixer.h"

class TGPResource;
class TGPStructure;
class TOneSlide;

// The kernel's sound and music switches, and how a field position becomes a place in the sound
// field.
struct TSoundState {
  // Capability flag of a wave that is placed in the sound field.
  static constexpr uint16_t kCaps3D = 16;

  bool SoundOn = false;         // the sound output opened; nothing plays while false
  bool Positional = true;       // waves may be placed in the sound field
  bool MusicReady = false;      // the music player was made
  bool MusicDevice = false;     // a MIDI output exists
  uint16_t WaveCaps = kCaps3D;  // capabilities given to new waves; 0 when placing is off
  // x of 0..800 and y of 0..600 field pixels map to -1..+1; the map sets them when it is made.
  float XScale = 0.0025f;
  float YScale = 0.0033333334f;
  float ZScale = 0.0033333334f;
  float XOffset = -1.0f;
  float YOffset = -1.0f;
  float ZOffset = -1.0f;
  const platform::WaveBuffer* LastWave = nullptr;  // the wave played last
};

// A loaded wave under its sound number's text.
struct TWaveItem {
  std::string Name;
  uint16_t Caps = 0;
  std::unique_ptr<platform::WaveBuffer> Buffer;
};

// Sound numbers: each group of classes (bat, bricks, targets, prizes, balls, shots, interface)
// has its own range starting at its base from the "ListWave" table; the number's line in that
// table names the archive entry of the wave. Waves load on first use and stay until the kernel
// goes.
class TDXRegisterSound {
 public:
  enum TSoundGroup : int32_t { sgBat, sgBricks, sgTargets, sgPrizes, sgBalls, sgShots, sgInterface, sgCount };
  // Class identifier of the interface elements.
  static constexpr int32_t kInterfaceClass = 200;

  // `mixer` may be null: then no wave loads.
  explicit TDXRegisterSound(platform::Mixer* mixer) : mixer_(mixer) {}

  // Reads "ListWave" from the archive's "Strings" section, or without an archive the file
  // "ListWave.lw" in the sound folder. Any failure switches the registry off.
  void LoadTable(TGPResource* archive);
  // The sound number of index `index` of an object of class `idClass`.
  int32_t SoundNumber(int32_t idClass, int32_t index) const;
  // The wave, loaded on first use from the Wav section of the level archive (the main archive
  // when the level archive has no such entry); nullptr when there is none.
  TWaveItem* GetWave(int32_t idClass, int32_t index, TSoundState& state, TGPResource* level,
                     TGPResource* main);
  // The wave named by the slide's sound field.
  TWaveItem* GetWaveForSlide(int32_t idClass, const TOneSlide* slide, TSoundState& state, TGPResource* level,
                             TGPResource* main);

  // The object keeps the looping wave until it leaves play.
  void KeepLoop(TGPStructure* owner, TWaveItem* wave);
  // Ends the looping wave the structure keeps, if any.
  void StopLoopOf(const TGPStructure* owner);
  void StopAllLoops();

  std::vector<std::string> Names;
  bool Enabled = true;
  std::array<int32_t, sgCount> Bases{};
  std::vector<std::unique_ptr<TWaveItem>> Waves;

 private:
  TWaveItem* Find(const std::string& name) const;
  // The wave entry's bytes from the archive, or empty when it has no such entry.
  static bool ReadEntry(TGPResource* archive, const std::string& entry, std::vector<uint8_t>& riff);

  platform::Mixer* mixer_;
  std::vector<std::pair<const TGPStructure*, TWaveItem*>> loops_;
};
