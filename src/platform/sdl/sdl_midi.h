#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "platform/sys/soundfont_subset.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace platform {

// MIDI pieces through one FluidSynth synthesiser that lives as long as the mixer, mixed into the
// audio output as the mixer's music. The soundfont is read once, when the first piece opens, and
// only as far as the pieces of that piece's folder use it: the synthesiser sees the instruments
// they select (SoundfontSubset) and loads the samples of those a piece selects. A piece starts from its
// beginning; its position is kept here by the clock while it plays. A piece at volume 0 is held
// where it is, as if paused, and goes on when it is turned up again: nobody hears it then, and
// the synthesiser costs about as much as the rest of the audio.
class SdlMidi : public MidiDevice {
 public:
  SdlMidi(std::string soundfont, int rate);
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
  // The mixer's music: the audio thread asks for `len` bytes of 16-bit stereo.
  static void Render(void* self, uint8_t* stream, int len);
  // Creates the synthesiser and reads the soundfont for the pieces beside `piece` and those
  // `piece` selects; false when that fails (said once).
  bool StartSynth(const std::string& piece, const std::set<SoundfontPreset>& selected);
  // Reads the soundfont (again) for `wanted`; the whole file when no subset can be made.
  bool LoadSoundfont(const std::set<SoundfontPreset>& wanted);
  // Starts the open piece from its beginning, or ends what plays (`piece` false).
  void Restart(bool piece);
  // Started, not paused and turned up: the synthesiser runs (unless the piece has ended).
  bool Sounding() const { return running_ && !paused_ && volume_ > 0; }
  void ApplySounding();

  std::string soundfont_;
  int rate_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  bool synthFailed_ = false;
  int soundfontId_ = -1;
  // The soundfont views the synthesiser was given, the last one current; kept while it may read.
  std::vector<std::unique_ptr<SoundfontSubset>> views_;
  std::vector<uint8_t> piece_;  // the open piece's file; empty when none is open
  // What the audio thread reads: the player and whether it runs, set under the lock.
  std::mutex mutex_;
  _fluid_player_t* player_ = nullptr;
  bool rendering_ = false;
  std::atomic<bool> ended_{true};  // the player reached the end of its piece, or there is none
  int32_t base_ = 0;               // position when the piece last started, paused or stopped
  uint32_t startTick_ = 0;
  bool running_ = false;  // started and not paused or stopped (it may have ended by itself)
  bool paused_ = false;
  uint16_t volume_ = 65535;
};

}  // namespace platform
