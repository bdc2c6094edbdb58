#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// A place in the sound field: x runs from -1 (left) to +1 (right), y from -1 (top) to +1 (bottom),
// z is the distance in front of the listener. The mixer turns it into a left/right balance and a
// distance attenuation.
struct SoundPosition {
  float X = 0;
  float Y = 0;
  float Z = 0.5f;
};

// One wave loaded into the mixer. A wave that is not looping starts a new copy on every Play, so
// quick repeats overlap; a looping wave has one running copy that Play keeps going.
class WaveBuffer {
 public:
  virtual ~WaveBuffer() = default;

  // Starts the wave; `position` places it (nullptr: in the middle, at full level).
  virtual void Play(const SoundPosition* position) = 0;
  // Switching looping off lets the running loop end after its current pass.
  virtual void SetLooping(bool looping) = 0;
  virtual bool Looping() const = 0;
  // True while the looping copy plays.
  virtual bool Playing() const = 0;
  // The looping copy starts from the beginning at its next Play.
  virtual void Rewind() = 0;
  // Ends the looping copy at once.
  virtual void Stop() = 0;
  // Length in milliseconds.
  virtual int32_t Duration() const = 0;
};

// One MIDI piece at a time. Positions are milliseconds from the start of the piece.
class MidiDevice {
 public:
  enum Mode : int32_t { mdNotReady = 0, mdStopped = 1, mdPlaying = 2, mdPaused = 5 };

  virtual ~MidiDevice() = default;
  // Loads the file; false when it cannot be read (the piece before it is closed either way).
  virtual bool Open(const std::string& path) = 0;
  virtual void Close() = 0;
  // Plays on from the current position (a paused piece resumes).
  virtual bool Play() = 0;
  virtual bool Pause() = 0;
  // Stops and keeps the position; Seek chooses where the next Play starts.
  virtual bool Stop() = 0;
  virtual bool Seek(int32_t position) = 0;
  // mdNotReady without an open piece; a piece that has ended reads mdStopped.
  virtual Mode GetMode() = 0;
  virtual int32_t Position() = 0;
  // True when the end of a piece wakes the frame loop by itself (an Event::Kind::Wake), so the
  // loop need not keep ticking to notice it.
  virtual bool AnnouncesEnd() const { return false; }
  // Output volume 0..65535.
  virtual uint16_t Volume() const = 0;
  virtual void SetVolume(uint16_t value) = 0;
};

// The sound output: waves mixed with panning and distance, and the music device. Failing to
// open a device never stops the game: Create then returns nullptr (and says why once on standard
// error), and Music returns nullptr when no music can be played.
class Mixer {
 public:
  virtual ~Mixer() = default;

  virtual const char* BackendName() const = 0;
  // nullptr when the bytes are not a wave the mixer can read.
  virtual std::unique_ptr<WaveBuffer> LoadWave(std::span<const uint8_t> riff) = 0;
  // Level of all waves in hundredths of a decibel: 0 is full, -10000 silent.
  virtual int32_t Volume() const = 0;
  virtual void SetVolume(int32_t centibels) = 0;
  // The wave output's own volume, 0..65535 (the system volume of the wave device); it scales
  // Volume.
  virtual uint16_t OutputVolume() const = 0;
  virtual void SetOutputVolume(uint16_t value) = 0;
  // The MIDI output, or nullptr when music cannot play (no soundfont, no MIDI support).
  virtual MidiDevice* Music() = 0;
};

// Opens the sound output (the backend's environment chooses the audio driver, see
// sdl/sdl_mixer.h). nullptr when no device opens, with TEZBROLIN_AUDIO=none, and on the headless
// backend unless an audio driver is named.
std::unique_ptr<Mixer> CreateMixer();

}  // namespace platform
