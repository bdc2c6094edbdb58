#include "platform/sdl/sdl_midi.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/sdl/sdl_wake.h"

namespace platform {
namespace {

uint32_t Now() { return SDL_GetTicks(); }

// FluidSynth reads a soundfont in OpenMP parallel regions whose team has by default one thread
// per core. The work is small: on 15 cores one soundfont cost 300 ms of processor time, most of
// it helpers waking and spinning, against 20 ms on one thread. The team size belongs to the
// thread that reads, so this is called on it. A synthesiser built without OpenMP has no such
// function and needs nothing.
void ReadSoundfontsOnOneThread() {
  using SetThreads = void (*)(int);
  if (auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
    setThreads(1);
}

// The synthesiser's level at full music volume, five times its own default: the level the
// pieces were made for.
constexpr float kFullGain = 1.2f;

}  // namespace

SdlMidi::SdlMidi(std::string soundfont, int rate) : soundfont_(std::move(soundfont)), rate_(rate) {}

SdlMidi::~SdlMidi() {
  Close();
  Mix_HookMusic(nullptr, nullptr);
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

bool SdlMidi::StartSynth() {
  if (synth_ != nullptr) return true;
  if (synthFailed_) return false;
  synthFailed_ = true;
  // FluidSynth's own messages would go to standard error on every start; the game says once why
  // music is off.
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
    fluid_set_log_function(level, nullptr, nullptr);
  settings_ = new_fluid_settings();
  if (settings_ == nullptr) return false;
  fluid_settings_setnum(settings_, "synth.sample-rate", rate_);
  // The samples of an instrument are read when a piece selects it, not the whole soundfont.
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  // No piece asks for chorus: it only costs time. Reverb is heard and stays.
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  synth_ = new_fluid_synth(settings_);
  if (synth_ == nullptr) return false;
  ReadSoundfontsOnOneThread();
  if (fluid_synth_sfload(synth_, soundfont_.c_str(), 1) == FLUID_FAILED) {
    std::fprintf(stderr, "tezbrolin: music off: the soundfont %s does not load\n", soundfont_.c_str());
    delete_fluid_synth(synth_);
    synth_ = nullptr;
    return false;
  }
  fluid_synth_set_gain(synth_,
                       kFullGain * static_cast<float>(volume_ * MIX_MAX_VOLUME / 65535) / MIX_MAX_VOLUME);
  synthFailed_ = false;
  Mix_HookMusic(&SdlMidi::Render, this);
  return true;
}

void SdlMidi::Render(void* self, uint8_t* stream, int len) {
  auto* midi = static_cast<SdlMidi*>(self);
  std::lock_guard lock(midi->mutex_);
  // The stream comes silent: a piece that does not sound leaves it so.
  if (!midi->rendering_ || midi->player_ == nullptr || midi->ended_) return;
  fluid_synth_write_s16(midi->synth_, len / 4, stream, 0, 2, stream, 1, 2);
  if (fluid_player_get_status(midi->player_) != FLUID_PLAYER_PLAYING) {
    midi->ended_ = true;
    // A still menu sleeps between events; the end of its piece is one, so the loop restarts it.
    PushWake();
  }
}

bool SdlMidi::Open(const std::string& path) {
  Close();
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) return false;
  if (!StartSynth()) return false;
  piece_ = std::move(bytes);
  return true;
}

void SdlMidi::Restart(bool piece) {
  // Under the lock the audio thread is not in the synthesiser, whose player is changed here.
  std::lock_guard lock(mutex_);
  if (player_ != nullptr) {
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
  }
  // A new player starts its piece on a synthesiser reset: no notes, programs or controllers of
  // the piece before.
  if (piece && (player_ = new_fluid_player(synth_)) != nullptr) {
    if (fluid_player_add_mem(player_, piece_.data(), piece_.size()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK) {
      delete_fluid_player(player_);
      player_ = nullptr;
    }
  }
  ended_ = player_ == nullptr;
  rendering_ = Sounding();
}

void SdlMidi::ApplySounding() {
  std::lock_guard lock(mutex_);
  rendering_ = Sounding();
}

void SdlMidi::Close() {
  if (piece_.empty()) return;
  running_ = paused_ = false;
  Restart(false);
  piece_.clear();
  base_ = 0;
}

bool SdlMidi::Play() {
  if (piece_.empty()) return false;
  if (paused_) {
    paused_ = false;
    ApplySounding();
    startTick_ = Now();
    return true;
  }
  if (running_) return true;
  // The player cannot start in the middle of a piece: it plays from the beginning.
  base_ = 0;
  running_ = true;
  Restart(true);
  startTick_ = Now();
  return true;
}

bool SdlMidi::Pause() {
  if (piece_.empty()) return false;
  if (running_ && !paused_) {
    base_ = Position();
    paused_ = true;
    ApplySounding();
  }
  return true;
}

bool SdlMidi::Stop() {
  if (piece_.empty()) return false;
  base_ = Position();
  running_ = paused_ = false;
  Restart(false);
  return true;
}

// Seeking stops the piece; the next Play starts it.
bool SdlMidi::Seek(int32_t position) {
  if (piece_.empty()) return false;
  if (running_) Restart(false);
  base_ = std::max(0, position);
  running_ = paused_ = false;
  return true;
}

MidiDevice::Mode SdlMidi::GetMode() {
  if (piece_.empty()) return mdNotReady;
  if (paused_) return mdPaused;
  return running_ && !ended_ ? mdPlaying : mdStopped;
}

int32_t SdlMidi::Position() {
  if (piece_.empty()) return 0;
  int32_t position = base_;
  if (Sounding()) position += static_cast<int32_t>(Now() - startTick_);
  return position;
}

void SdlMidi::SetVolume(uint16_t value) {
  const bool wasSounding = Sounding();
  if (wasSounding) base_ = Position();
  volume_ = value;
  if (synth_ != nullptr)
    fluid_synth_set_gain(synth_,
                         kFullGain * static_cast<float>(value * MIX_MAX_VOLUME / 65535) / MIX_MAX_VOLUME);
  ApplySounding();
  if (!wasSounding && Sounding()) startTick_ = Now();
}

}  // namespace platform
