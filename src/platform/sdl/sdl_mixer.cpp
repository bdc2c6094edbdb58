#include "platform/sdl/sdl_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace platform {
namespace {

// 22 050 Hz is plenty for short effects and General MIDI, and halves the synthesiser's work
// against 44 100 Hz; 512 frames keep the delay between a hit and its sound near 23 ms.
constexpr int kRate = 22050;
constexpr int kFrames = 512;
constexpr int kChannels = 32;

// Soundfonts Debian installs, the small one first.
constexpr const char* kSoundfonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

void Report(const std::string& what) { std::fprintf(stderr, "tezbrolin: %s\n", what.c_str()); }

// How far the far ear's level drops for a sound at the side of the field.
constexpr float kBalance = 0.8f;

// Left and right levels (0..255) of a placed sound: the balance follows the sine of its direction,
// and a sound farther than one unit is quieter by the distance, as a listener at the origin
// facing the field would hear it.
std::pair<uint8_t, uint8_t> Levels(const SoundPosition& p) {
  const float distance = std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z);
  const float gain = distance > 1.0f ? 1.0f / distance : 1.0f;
  const float side = distance > 0 ? std::clamp(p.X / distance, -1.0f, 1.0f) : 0.0f;
  float left = gain;
  float right = gain;
  if (side > 0)
    left *= 1 - kBalance * side;
  else
    right *= 1 + kBalance * side;
  return {static_cast<uint8_t>(std::lround(left * 255)), static_cast<uint8_t>(std::lround(right * 255))};
}

uint32_t Now() { return SDL_GetTicks(); }

class SdlWave : public WaveBuffer {
 public:
  explicit SdlWave(Mix_Chunk* chunk) : chunk_(chunk) {}
  ~SdlWave() override { Mix_FreeChunk(chunk_); }  // halts every channel that plays it
  SdlWave(const SdlWave&) = delete;
  SdlWave& operator=(const SdlWave&) = delete;

  void Play(const SoundPosition* position) override {
    const auto [left, right] = position ? Levels(*position) : std::pair<uint8_t, uint8_t>{255, 255};
    if (looping_ && Playing()) {
      Mix_ExpireChannel(loopChannel_, 0);  // an ending loop goes on again
      Mix_SetPanning(loopChannel_, left, right);
      return;
    }
    // The channel is chosen first so that its levels are set before the first sample is mixed.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return;  // every channel busy: this copy is dropped
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk_, looping_ ? -1 : 0) < 0) return;
    if (looping_) {
      loopChannel_ = channel;
      loopStart_ = Now();
    }
  }

  void SetLooping(bool looping) override {
    if (looping == looping_) return;
    looping_ = looping;
    if (looping || !Playing()) return;
    // The loop ends at the end of the pass it is in.
    const int32_t duration = std::max<int32_t>(1, Duration());
    const int32_t left =
        duration - static_cast<int32_t>((Now() - loopStart_) % static_cast<uint32_t>(duration));
    Mix_ExpireChannel(loopChannel_, left);
  }

  bool Looping() const override { return looping_; }

  bool Playing() const override {
    return loopChannel_ >= 0 && Mix_Playing(loopChannel_) && Mix_GetChunk(loopChannel_) == chunk_;
  }

  void Rewind() override {
    if (!Playing()) loopChannel_ = -1;
  }

  void Stop() override {
    if (Playing()) Mix_HaltChannel(loopChannel_);
    loopChannel_ = -1;
  }

  int32_t Duration() const override {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    const int64_t bytesPerFrame = int64_t{channels} * (SDL_AUDIO_BITSIZE(format) / 8);
    return static_cast<int32_t>(int64_t{chunk_->alen} * 1000 / (bytesPerFrame * frequency));
  }

 private:
  Mix_Chunk* chunk_;
  bool looping_ = false;
  int loopChannel_ = -1;
  uint32_t loopStart_ = 0;
};

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// ---- Mixer ----

std::unique_ptr<Mixer> SdlMixer::Create(bool onlyNamedDriver) {
  if (onlyNamedDriver && std::getenv("SDL_AUDIODRIVER") == nullptr) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Report(std::string("sound and music off: no audio device (") + SDL_GetError() + ")");
    return nullptr;
  }
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kFrames) != 0) {
    Report(std::string("sound and music off: the audio device does not open (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  std::unique_ptr<SdlMixer> mixer(new SdlMixer());
  mixer->ApplyVolume();
  // The synthesiser starts with the first piece: a menu is drawn before the soundfont is read.
  if (std::string soundfont = FindSoundfont(); !soundfont.empty())
    mixer->music_ = std::make_unique<SdlMidi>(std::move(soundfont), kRate);
  return mixer;
}

std::string SdlMixer::FindSoundfont() {
  if (const char* named = std::getenv("SDL_SOUNDFONTS"); named != nullptr && *named != '\0') {
    // The variable may list several files; the first that is there is taken.
    const std::string list = named;
    for (size_t begin = 0; begin <= list.size();) {
      size_t end = list.find_first_of(":;", begin);
      if (end == std::string::npos) end = list.size();
      if (std::string path = list.substr(begin, end - begin); FileExists(path)) return path;
      begin = end + 1;
    }
    Report("music off: no soundfont found at SDL_SOUNDFONTS=" + list);
    return {};
  }
  for (const char* path : kSoundfonts)
    if (FileExists(path)) return path;
  Report("music off: no General MIDI soundfont found (install timgm6mb-soundfont or set SDL_SOUNDFONTS)");
  return {};
}

SdlMixer::~SdlMixer() {
  music_.reset();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<WaveBuffer> SdlMixer::LoadWave(std::span<const uint8_t> riff) {
  SDL_RWops* rw = SDL_RWFromConstMem(riff.data(), static_cast<int>(riff.size()));
  if (rw == nullptr) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (chunk == nullptr) return nullptr;
  return std::make_unique<SdlWave>(chunk);
}

void SdlMixer::SetVolume(int32_t centibels) {
  volume_ = std::clamp(centibels, -10000, 0);
  ApplyVolume();
}

void SdlMixer::SetOutputVolume(uint16_t value) {
  outputVolume_ = value;
  ApplyVolume();
}

void SdlMixer::ApplyVolume() {
  const double gain = std::pow(10.0, volume_ / 2000.0) * outputVolume_ / 65535.0;
  Mix_MasterVolume(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

}  // namespace platform
