/*
 * Replaces the sound and music outputs with recorders, so that tests can check which calls were
 * made and in what order. Waves write into the journal of the mixer that made them, while the MIDI
 * device keeps a journal of its own. No time passes here: a piece moves on or ends only when a
 * test calls Advance.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer.h"

// A mixer that plays nothing and writes down what it was asked, in order.
class FakeMixer : public platform::Mixer {
 public:
  // Holds a reference to its mixer, which therefore has to outlive the wave.
  struct FakeWave : platform::WaveBuffer {
    FakeWave(FakeMixer& m, int id) : mixer(m), number(id) {}
    void Play(const platform::SoundPosition* p) override {
      mixer.Log("play " + std::to_string(number) + (looping ? " looped" : ""));
      // One entry for each Play, empty when no position was given, so the size of the list also
      // counts the plays.
      mixer.positions.push_back(p ? std::optional(*p) : std::nullopt);
      // A single pass counts as over at once; only a looped wave goes on reporting that it plays,
      // until Stop.
      if (looping) playing = true;
    }
    void SetLooping(bool v) override {
      // Setting the value it already has is not logged, so a "loop" line in the journal marks a
      // real change.
      if (v == looping) return;
      looping = v;
      mixer.Log("loop " + std::to_string(number) + (v ? " on" : " off"));
    }
    bool Looping() const override { return looping; }
    bool Playing() const override { return playing; }
    void Rewind() override { mixer.Log("rewind " + std::to_string(number)); }
    void Stop() override {
      playing = false;
      mixer.Log("stop " + std::to_string(number));
    }
    int32_t Duration() const override { return 100; }
    FakeMixer& mixer;
    int number;
    bool looping = false;
    bool playing = false;
  };

  const char* BackendName() const override { return "fake"; }
  std::unique_ptr<platform::WaveBuffer> LoadWave(std::span<const uint8_t> riff) override {
    Log("load " + std::to_string(riff.size()));
    if (rejectWaves) return nullptr;
    // Numbers start at 1 and go to accepted waves only; a rejected one leaves its "load" line but
    // uses up no number.
    return std::make_unique<FakeWave>(*this, ++loaded);
  }
  int32_t Volume() const override { return volume; }
  void SetVolume(int32_t v) override { volume = v; }
  uint16_t OutputVolume() const override { return output; }
  void SetOutputVolume(uint16_t v) override { output = v; }
  platform::MidiDevice* Music() override { return music; }

  void Log(const std::string& line) { journal.push_back(line); }

  std::vector<std::string> journal;
  std::vector<std::optional<platform::SoundPosition>> positions;
  int loaded = 0;
  bool rejectWaves = false;
  int32_t volume = 0;
  uint16_t output = 65535;
  platform::MidiDevice* music = nullptr;
};

// A MIDI output whose pieces play until the test says they ended.
class FakeMidi : public platform::MidiDevice {
 public:
  bool Open(const std::string& path) override {
    Log("open " + path);
    // A path containing "missing" fails after it is logged, and the piece, position and mode stay
    // as they were.
    if (path.find("missing") != std::string::npos) return false;
    open = true;
    piece = path;
    position = 0;
    mode = mdStopped;
    return true;
  }
  void Close() override {
    Log("close " + piece);
    open = false;
    mode = mdNotReady;
  }
  bool Play() override {
    Log("play " + piece + " at " + std::to_string(position));
    mode = mdPlaying;
    return true;
  }
  bool Pause() override {
    Log("pause " + piece);
    mode = mdPaused;
    return true;
  }
  bool Stop() override {
    Log("stop " + piece);
    mode = mdStopped;
    return true;
  }
  bool Seek(int32_t p) override {
    Log("seek " + std::to_string(p));
    // Besides Open, which resets it to 0, and the test's own Advance, only this moves the
    // position, so a "play ... at 1500" line after an Open proves that the player sought.
    position = p;
    mode = mdStopped;
    return true;
  }
  Mode GetMode() override { return open ? mode : mdNotReady; }
  int32_t Position() override { return position; }
  uint16_t Volume() const override { return volume; }
  void SetVolume(uint16_t v) override { volume = v; }

  // The piece plays on to `p` (a piece at its end has stopped by itself).
  void Advance(int32_t p, bool ended = false) {
    position = p;
    if (ended) mode = mdStopped;
  }
  void Log(const std::string& line) { journal.push_back(line); }

  std::vector<std::string> journal;
  bool open = false;
  std::string piece;
  int32_t position = 0;
  Mode mode = mdNotReady;
  uint16_t volume = 0;
};
