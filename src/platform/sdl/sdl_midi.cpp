#include "platform/sdl/sdl_midi.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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
constexpr int kVoices = 64;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The instruments every MIDI file of a folder selects.
std::set<SoundfontPreset> PresetsOfFolder(const std::filesystem::path& folder) {
  std::set<SoundfontPreset> presets;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".mid") continue;
    const std::set<SoundfontPreset> some = PresetsOfMidi(ReadFile(entry.path().string()));
    presets.insert(some.begin(), some.end());
  }
  return presets;
}

// FluidSynth reads a soundfont through file functions; these serve the current view under the
// soundfont's own name, which the sample cache also checks on disk. One synthesiser per process.
const SoundfontSubset* gView = nullptr;

struct Cursor {
  const SoundfontSubset* View;
  uint64_t At = 0;
};

void* OpenView(const char* name) {
  if (gView == nullptr || name == nullptr || gView->Path() != name) return nullptr;
  return new Cursor{gView};
}
int ReadView(void* buffer, fluid_long_long_t count, void* handle) {
  auto* c = static_cast<Cursor*>(handle);
  if (count < 0 || !c->View->Read(c->At, static_cast<uint8_t*>(buffer), static_cast<uint64_t>(count)))
    return FLUID_FAILED;
  c->At += static_cast<uint64_t>(count);
  return FLUID_OK;
}
int SeekView(void* handle, fluid_long_long_t offset, int origin) {
  auto* c = static_cast<Cursor*>(handle);
  const int64_t base = origin == SEEK_CUR   ? static_cast<int64_t>(c->At)
                       : origin == SEEK_END ? static_cast<int64_t>(c->View->Size())
                                            : 0;
  if (base + offset < 0) return FLUID_FAILED;
  c->At = static_cast<uint64_t>(base + offset);
  return FLUID_OK;
}
fluid_long_long_t TellView(void* handle) {
  return static_cast<fluid_long_long_t>(static_cast<Cursor*>(handle)->At);
}
int CloseView(void* handle) {
  delete static_cast<Cursor*>(handle);
  return FLUID_OK;
}

}  // namespace

SdlMidi::SdlMidi(std::string soundfont, int rate) : soundfont_(std::move(soundfont)), rate_(rate) {}

SdlMidi::~SdlMidi() {
  Close();
  Mix_HookMusic(nullptr, nullptr);
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
  gView = nullptr;
}

bool SdlMidi::LoadSoundfont(const std::set<SoundfontPreset>& wanted) {
  if (std::optional<SoundfontSubset> view = SoundfontSubset::Make(soundfont_, wanted)) {
    views_.push_back(std::make_unique<SoundfontSubset>(std::move(*view)));
    gView = views_.back().get();
  } else {
    gView = nullptr;  // the whole file, through FluidSynth's own loader
  }
  if (soundfontId_ >= 0) fluid_synth_sfunload(synth_, soundfontId_, 1);
  soundfontId_ = fluid_synth_sfload(synth_, soundfont_.c_str(), 1);
  return soundfontId_ != FLUID_FAILED;
}

bool SdlMidi::StartSynth(const std::string& piece, const std::set<SoundfontPreset>& selected) {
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
  // The pieces sound at most 20 notes at once; every voice the synthesiser may use is made in
  // advance (2 MiB for the default 256).
  fluid_settings_setint(settings_, "synth.polyphony", kVoices);
  synth_ = new_fluid_synth(settings_);
  if (synth_ == nullptr) return false;
  // Tried before FluidSynth's own loader, which reads the whole file when no view is current.
  fluid_sfloader_t* viewLoader = new_fluid_defsfloader(settings_);
  if (viewLoader != nullptr) {
    fluid_sfloader_set_callbacks(viewLoader, OpenView, ReadView, SeekView, TellView, CloseView);
    fluid_synth_add_sfloader(synth_, viewLoader);
  }
  ReadSoundfontsOnOneThread();
  // The folder of the first piece holds every piece the game plays.
  std::set<SoundfontPreset> wanted = PresetsOfFolder(std::filesystem::path(piece).parent_path());
  wanted.insert(selected.begin(), selected.end());
  if (!LoadSoundfont(wanted)) {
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
  std::vector<uint8_t> bytes = ReadFile(path);
  if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) return false;
  const std::set<SoundfontPreset> selected = PresetsOfMidi(bytes);
  if (!StartSynth(path, selected)) return false;
  // A piece from elsewhere may select instruments the view left out: it is made again with them.
  if (gView != nullptr &&
      !std::includes(gView->Kept().begin(), gView->Kept().end(), selected.begin(), selected.end())) {
    std::set<SoundfontPreset> wanted = gView->Kept();
    wanted.insert(selected.begin(), selected.end());
    std::lock_guard lock(mutex_);
    if (!LoadSoundfont(wanted)) return false;
  }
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
