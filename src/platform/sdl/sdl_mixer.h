#pragma once
#include <string>

#include "platform/mixer.h"

struct _Mix_Music;

namespace platform {

// MIDI pieces through SDL2_mixer's FluidSynth decoder with a General MIDI soundfont. The mixer
// tells neither where a MIDI piece is nor how to start it in the middle on every decoder, so the
// position is kept here by the clock while the piece plays. A piece at volume 0 is held where it
// is, as if paused, and goes on when it is turned up again: the synthesiser costs about as much as
// the rest of the audio, and nobody hears it then.
class SdlMidi : public MidiDevice {
 public:
  SdlMidi() = default;
  ~SdlMidi() override;
  SdlMidi(const SdlMidi&) = delete;
  SdlMidi& operator=(const SdlMidi&) = delete;

  bool Open(const std::string& path) override;
  void Close() override;
  bool Play() override;
  bool Pause() override;
  bool Stop() override;
  bool Seek(int32_t position) override;
  Mode GetMode() override;
  int32_t Position() override;
  bool AnnouncesEnd() const override { return true; }
  uint16_t Volume() const override { return volume_; }
  void SetVolume(uint16_t value) override;

 private:
  // Started, not paused and turned up: the synthesiser runs (unless the piece has ended).
  bool Sounding() const { return running_ && !paused_ && volume_ > 0; }

  _Mix_Music* music_ = nullptr;
  int32_t duration_ = 0;  // milliseconds; 0 when the decoder cannot tell
  int32_t base_ = 0;      // position when the piece last started, paused or stopped
  uint32_t startTick_ = 0;
  bool running_ = false;  // started and not paused or stopped (it may have ended by itself)
  bool paused_ = false;
  uint16_t volume_ = 65535;
};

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
  // Finds the soundfont and starts the MIDI decoder; false (with the reason on standard error)
  // when music cannot play.
  bool StartMusic();

  int32_t volume_ = 0;
  uint16_t outputVolume_ = 65535;
  std::unique_ptr<SdlMidi> music_;
};

}  // namespace platform
