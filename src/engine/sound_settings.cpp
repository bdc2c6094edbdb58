/*
 * Carries the sound and music choices between the stored settings record and the running kernel,
 * and gives the options screen switches and volumes over the same state. ApplySoundSettings pushes
 * a record into the players and flags, and needs the kernel's SoundState to exist;
 * GatherSoundSettings reads the outcome back for storing. Both treat sound and music separately,
 * so a missing device affects its own half alone.
 */
#include "engine/sound_settings.h"

#include "audio/midi_player.h"
#include "audio/sound_registry.h"
#include "data/data_stream.h"
#include "data/utilities.h"
#include "engine/kernel.h"
#include "platform/mixer.h"

namespace {
constexpr uint16_t kSoundOffBits = TExecuteLine::fl_Sound | TExecuteLine::fl_IdentifiedSound;
}

TGPCfg DefaultSoundSettings() {
  TGPCfg cfg;
  cfg.CommandLineFlagsClear = 1;
  cfg.WaveVolume = -990;
  cfg.MusicSetting = 1;
  // 39320 / 65535 is 0.6.
  cfg.MusicVolume = 39320;
  return cfg;
}

bool SoundEffectsOn(const TGPKernel& kernel) { return (kernel.CommandLine.Flags & kSoundOffBits) == 0; }

void SetSoundEffects(TGPKernel& kernel, bool on) {
  // The complement is computed as an int, so the cast brings it back to the 16 bits of Flags; the
  // other flag bits stay as they are.
  if (on)
    kernel.CommandLine.Flags &= static_cast<uint16_t>(~kSoundOffBits);
  else
    kernel.CommandLine.Flags |= kSoundOffBits;
}

bool SoundDeviceReady(const TGPKernel& kernel) {
  return kernel.Sound != nullptr && kernel.SoundState->SoundOn;
}

// Returns 0 without a device, which is also the loudest level, so ask SoundDeviceReady to tell the
// two apart.
int32_t SoundVolume(const TGPKernel& kernel) { return SoundDeviceReady(kernel) ? kernel.Sound->Volume() : 0; }

void SetSoundVolume(TGPKernel& kernel, int32_t centibels) {
  if (SoundDeviceReady(kernel)) kernel.Sound->SetVolume(centibels);
}

bool MusicAvailable(const TGPKernel& kernel) { return kernel.SoundState->MusicDevice && kernel.Music; }

bool MusicOn(const TGPKernel& kernel) { return MusicAvailable(kernel) && kernel.Music->Enabled; }

void SetMusicOn(TGPKernel& kernel, bool on) {
  if (!MusicAvailable(kernel)) return;
  kernel.Music->SetEnabled(on);
  kernel.PollMusic();
}

int32_t MusicVolume(const TGPKernel& kernel) {
  return MusicAvailable(kernel) ? kernel.Music->GetVolume() : 0;
}

void SetMusicVolume(TGPKernel& kernel, int32_t value) {
  if (MusicAvailable(kernel)) kernel.Music->SetVolume(value);
}

void ApplySoundSettings(TGPKernel& kernel, const TGPCfg& cfg) {
  TSoundState& state = *kernel.SoundState;
  if (state.MusicDevice && kernel.Music) {
    kernel.Music->SetEnabled(cfg.MusicSetting != 0);
    kernel.Music->SetVolume(cfg.MusicVolume);
  }
  if (kernel.Sound != nullptr && state.SoundOn) {
    kernel.Sound->SetVolume(cfg.WaveVolume);
    // Placing sounds by where they happen can be switched off with "3DSound OFF".
    const TOptionMatch option = FindOption("3DSound");
    state.WaveCaps = option.Found && option.Value == "OFF" ? 0 : TSoundState::kCaps3D;
    // Only a stored 1 turns the effects on, while for music any nonzero value does.
    SetSoundEffects(kernel, cfg.CommandLineFlagsClear == 1);
  } else {
    SetSoundEffects(kernel, false);
    state.WaveCaps = 0;
    state.Positional = false;
  }
}

void GatherSoundSettings(TGPKernel& kernel, TGPCfg& cfg) {
  const bool sound = SoundDeviceReady(kernel);
  const bool music = MusicAvailable(kernel);
  if (sound) {
    cfg.CommandLineFlagsClear = SoundEffectsOn(kernel) ? 1 : 0;
    cfg.WaveVolume = kernel.Sound->Volume();
  }
  if (music) {
    cfg.MusicSetting = kernel.Music->Enabled ? 1 : 0;
    cfg.MusicVolume = kernel.Music->GetVolume();
  }
}
