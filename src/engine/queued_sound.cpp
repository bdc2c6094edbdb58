// A sound command of the queue becomes a wave played in the sound field.
#include "engine/queued_sound.h"

#include "audio/sound_registry.h"
#include "engine/kernel.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/sprite.h"
#include "script/execute_line.h"

namespace {

// True when the structure has left play (a carrion phantom, a dead or pooled object).
bool IsCarrion(const TGPStructure* structure) {
  // The flag is tested first, so the pool is searched only for an object that is neither carrion
  // nor dead.
  if (structure->Carrion) return true;
  const auto* object = dynamic_cast<const TGPObject*>(structure);
  return object != nullptr && (object->Dead || ObjectPool().Holds(object));
}

}  // namespace

void PlayQueuedSound(TGPKernel& kernel, const TCommandView& command) {
  if (!kernel.SoundState || !kernel.SoundState->SoundOn || !kernel.SoundRegistry) return;
  TSoundState& state = *kernel.SoundState;
  TGPStructure* object = command.SoundObject();
  const int32_t idClass = object != nullptr ? object->IDClass : -1;
  const bool loop = command.Loop() == 1;
  // This comes before any buffer is touched, so a loop command of an object that has left play
  // neither starts a loop nor reaches the branch that ends one.
  if (loop && object != nullptr && IsCarrion(object)) return;

  TDXRegisterSound& registry = *kernel.SoundRegistry;
  TWaveItem* wave = nullptr;
  if (command.SoundByIdentifier()) {
    wave = registry.GetWave(idClass, command.SoundIdentifier(), state, kernel.LevelResource.get(),
                            kernel.Resource);
  } else {
    // The key is a structure's address carried as a plain value. The cast reads the type from the
    // structure itself, so it must still exist when the command is played. A null key or a
    // structure that is not a sprite leaves wave null.
    const auto* sprite = dynamic_cast<const TGPSprite*>(reinterpret_cast<TGPStructure*>(command.SoundKey()));
    if (sprite != nullptr)
      wave = registry.GetWaveForSlide(idClass, sprite->Slide, state, kernel.LevelResource.get(),
                                      kernel.Resource);
  }
  if (wave == nullptr) return;

  platform::WaveBuffer& buffer = *wave->Buffer;
  // Loop and Force together choose the action: loop 0 plays once, loop 1 with force 1 starts a
  // loop, and loop 1 with any other force lets a running loop finish.
  if (!loop || command.Force() == 1) {
    buffer.SetLooping(loop);
    // Only a stopped loop is rewound, so repeating the command does not send a playing one back to
    // its start here.
    if (loop && !buffer.Playing()) buffer.Rewind();
    const platform::SoundPosition place{command.X() * state.XScale + state.XOffset,
                                        command.Y() * state.YScale + state.YOffset, 0.5f};
    buffer.Play((wave->Caps & TSoundState::kCaps3D) != 0 ? &place : nullptr);
    state.WaveCaps = wave->Caps;
    state.LastWave = &buffer;
    if (loop && object != nullptr) registry.KeepLoop(object, wave);
  } else {
    buffer.SetLooping(false);  // the loop ends after its current pass
  }
}
