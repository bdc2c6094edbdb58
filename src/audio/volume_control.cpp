/*
 * Reads and sets the mixer's wave and music levels, gated by device numbers that FindDevices has
 * to fill in first; until then volumes read 0 and changes are ignored.
 */
#include "audio/volume_control.h"

#include <algorithm>

#include "platform/mixer.h"

void TVolumeControl::FindDevices() {
  AuxDevice = -1;
  WaveDevice = mixer_ != nullptr ? 0 : -1;
  MidiDevice = mixer_ != nullptr && mixer_->Music() != nullptr ? 0 : -1;
}

uint16_t TVolumeControl::GetVolume(int32_t kind) const {
  // Both channels always hold the same level, so their mean is that level.
  if (kind == vkWave && WaveDevice >= 0) return mixer_->OutputVolume();
  if (kind == vkMidi && MidiDevice >= 0) return mixer_->Music()->Volume();
  return 0;
}

void TVolumeControl::SetVolume(int32_t kind, int32_t value) {
  // Clamping comes before the narrowing cast: 70000 becomes 65535 instead of wrapping to 4464.
  const auto level = static_cast<uint16_t>(std::clamp(value, 0, 65535));
  if (kind == vkWave && WaveDevice >= 0) mixer_->SetOutputVolume(level);
  if (kind == vkMidi && MidiDevice >= 0) mixer_->Music()->SetVolume(level);
}
