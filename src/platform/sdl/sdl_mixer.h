#pragma once
#include <string>

#include "platform/mixer.h"
#include "platform/sdl/sdl_midi.h"

namespace platform {

// Waves as SDL2_mixer chunks on 32 channels; a placed wave gets its balance and distance through
// the channel's panning, so each sound costs one multiply per sample.
class SdlMixer : public Mixer {
 public:
  // SDL_AUDIODRIVER chooses the driver ("disk" writes the output to SDL_DISKAUDIOFILE, "dummy"
  // plays to nowhere), SDL_SOUNDFONTS the soundfont. nullptr when SDL's audio or the mixer cannot
  // start (the reason goes to standard error), and when `onlyNamedDriver` and no driver is named.
  static std::unique_ptr<Mixer> Create(bool onlyNamedDriver);
  ~SdlMixer() override;
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  const char* BackendName() const override { return "sdl"; }
  std::unique_ptr<WaveBuffer> LoadWave(std::span<const uint8_t> riff) override;
  int32_t Volume() const override { return volume_; }
  void SetVolume(int32_t centibels) override;
  uint16_t OutputVolume() const override { return outputVolume_; }
  void SetOutputVolume(uint16_t value) override;
  MidiDevice* Music() override { return music_.get(); }

 private:
  SdlMixer() = default;
  void ApplyVolume();
  // The soundfont to play music with; empty (with the reason on standard error) when there is
  // none.
  static std::string FindSoundfont();

  int32_t volume_ = 0;
  uint16_t outputVolume_ = 65535;
  std::unique_ptr<SdlMidi> music_;
};

}  // namespace platform
