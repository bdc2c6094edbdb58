#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "audio/volume_control.h"

namespace platform {
class Mixer;
class MidiDevice;
}  // namespace platform

// A piece waiting in the play list.
struct TItemPlay {
  TItemPlay(std::string fileName, bool loop, int32_t startPosition)
      : FileName(std::move(fileName)), Loop(loop), StartPosition(startPosition) {}

  std::string FileName;
  bool Loop = false;
  int32_t StartPosition = 0;  // milliseconds; 0 plays from the beginning
};

// The music player: one MIDI piece at a time on the mixer's MIDI output, and a play list of the
// pieces that follow. A looping piece starts again when Poll finds it has ended; a message piece
// queued over the music interrupts it, and the interrupted piece resumes where it stopped.
class TGPMidi {
 public:
  // Device modes reported by Mode.
  enum TMidiMode : int32_t {
    mmNotReady = 0,
    mmStopped = 1,
    mmPlaying = 2,
    mmRecording = 3,
    mmSeeking = 4,
    mmPaused = 5,
    mmOpen = 6
  };

  // A new player is switched off and has nothing open. `mixer` may be null (no MIDI output).
  explicit TGPMidi(platform::Mixer* mixer);
  ~TGPMidi();
  TGPMidi(const TGPMidi&) = delete;
  TGPMidi& operator=(const TGPMidi&) = delete;

  void FindDevices() { Volume->FindDevices(); }
  // Number of MIDI outputs: 1 when the mixer can play MIDI, else 0.
  int32_t DeviceCount() const { return device_ != nullptr ? 1 : 0; }

  void Open();
  void Close();
  void Play();
  void Pause();
  // Stops and rewinds to the beginning.
  void Stop();
  void PauseIfPlaying();
  void Seek(int32_t position);
  int32_t Mode();
  // -1 while switched off.
  int32_t GetPosition();

  // Plays that piece now (when switched on and it is not the current one).
  void SetFile(const std::string& name);
  void SetEnabled(bool value);
  // Puts a piece in the play list (see the .cpp for the rules); false when it changes nothing.
  bool Queue(const std::string& name, bool loop, int32_t startPosition);
  // Starts the next piece of the play list once the current one no longer plays, and restarts a
  // looping piece that has ended. Called at the start of every world step.
  void Poll();
  // Poll has nothing to do until an event: no piece waits or has ended, and the end of the one
  // that plays wakes the frame loop.
  bool IdleUntilAnEvent();

  // Volume of the MIDI output, 0..65535.
  uint16_t GetVolume() const { return Volume->GetVolume(TVolumeControl::vkMidi); }
  void SetVolume(int32_t value) { Volume->SetVolume(TVolumeControl::vkMidi, value); }

  bool Opened = false;
  uint16_t DeviceID = 0;  // 1 while a piece is open, 0 = none
  std::string FileName;
  std::unique_ptr<TVolumeControl> Volume;
  bool AutoPlay = false;
  bool Loop = false;
  bool Playing = false;  // Play started the piece; only Stop and Pause clear it
  bool Enabled = false;
  std::deque<std::unique_ptr<TItemPlay>> PlayList;

 private:
  platform::MidiDevice* device_;
};
