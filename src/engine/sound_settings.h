#pragma once
#include "data/data_stream.h"

class TGPKernel;

// A fresh installation: sound effects and music on, sound at -9.9 dB, music at 60 %.
TGPCfg DefaultSoundSettings();

// The sound and music part of the stored settings. Applying it needs the kernel with its music
// player; without a sound output the sound effects are off for this run.
void ApplySoundSettings(TGPKernel& kernel, const TGPCfg& cfg);
// Writes the current sound switch, music switch and volumes into the record loaded at start-up.
// A run without a sound output (or without music) leaves those fields as they were stored, so
// one start on a machine without audio does not silence or mute the next.
void GatherSoundSettings(TGPKernel& kernel, TGPCfg& cfg);

// What the options screen shows and changes.
// Sound effects: the switch is on when neither sound-off bit of the command line is set; the
// volume is in hundredths of a decibel (0 loudest; the screen's bar runs down to -2000).
bool SoundDeviceReady(const TGPKernel& kernel);
bool SoundEffectsOn(const TGPKernel& kernel);
void SetSoundEffects(TGPKernel& kernel, bool on);
int32_t SoundVolume(const TGPKernel& kernel);
void SetSoundVolume(TGPKernel& kernel, int32_t centibels);
// Music: available with a player and a MIDI output; switching it on lets the player start its
// queued piece at once. The volume runs from 0 to 65535.
bool MusicAvailable(const TGPKernel& kernel);
bool MusicOn(const TGPKernel& kernel);
void SetMusicOn(TGPKernel& kernel, bool on);
int32_t MusicVolume(const TGPKernel& kernel);
void SetMusicVolume(TGPKernel& kernel, int32_t value);
