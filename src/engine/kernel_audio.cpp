// The kernel's music: one player, made at start-up, that the world step polls.
#include <exception>

#include "anim/picture_loading.h"
#include "audio/midi_player.h"
#include "audio/sound_registry.h"
#include "engine/kernel.h"
#include "platform/sys/paths.h"

void TGPKernel::StartMusic() {
  try {
    Music.reset();
    SoundState->MusicReady = false;
    Music = std::make_unique<TGPMidi>(Sound);
    SoundState->MusicDevice = Music->DeviceCount() > 0;
    Music->FindDevices();
    SoundState->MusicReady = true;
  } catch (const std::exception&) {
    // The game runs on without music.
  }
}

void TGPKernel::PollMusic() {
  // An inactive window draws nothing, so there is no frame to wait for.
  if (Display != nullptr && !framePresented_ && Timer.Active()) return;
  if (SoundState->MusicDevice && Music) Music->Poll();
}

bool TGPKernel::PlayMusic(const std::string& file, bool loop, int32_t startPosition) {
  if (!SoundState->MusicDevice || !Music || file.empty()) return false;
  // A name from the music folder, or the path of the piece the player already knows (a screen
  // opened during play hands back the music that was playing).
  const std::string folder = platform::JoinPath(ResourceFolder(), "MIDI");
  const std::string path = file.front() == '/' ? file : platform::FindFileIgnoringCase(folder, file);
  return Music->Queue(path, loop, startPosition);
}

void TGPKernel::SetMusicLoop(uint8_t value) {
  if (SoundState->MusicDevice && Music) Music->Loop = value != 0;
}

void TGPKernel::SetMusicAutoPlay(uint8_t value) {
  if (SoundState->MusicDevice && Music) Music->AutoPlay = value != 0;
}
