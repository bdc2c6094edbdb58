#pragma once
#include <cstdint>

namespace platform {
class Mixer;
}

// The output volumes of the sound devices: the auxiliary input (kind 0), the wave output (1) and
// the MIDI output (2). A volume runs from 0 to 65535; a kind without a device reads 0 and ignores
// changes. On this system the wave and MIDI outputs are the mixer's wave and music levels; there
// is no auxiliary input.
class TVolumeControl {
 public:
  enum TVolumeKind : int32_t { vkAux = 0, vkWave = 1, vkMidi = 2 };

  // `mixer` may be null: then no kind has a device.
  explicit TVolumeControl(platform::Mixer* mixer) : mixer_(mixer) {}

  // Device numbers of the kinds that have volume control (0), -1 for the others.
  void FindDevices();
  uint16_t GetVolume(int32_t kind) const;
  // Sets both channels to `value` (clamped to 0..65535).
  void SetVolume(int32_t kind, int32_t value);

  int32_t AuxDevice = -1;
  int32_t WaveDevice = -1;
  int32_t MidiDevice = -1;

 private:
  platform::Mixer* mixer_;
};
