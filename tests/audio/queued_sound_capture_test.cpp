// A sound queued by the game, from the command line through the registry to the real mixer,
// heard through SDL's disk audio driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include "../platform/audio_capture.h"
#include "audio/sound_registry.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "engine/kernel.h"

namespace {

using audio_capture::Capture;

std::unique_ptr<TGPResource> ArchiveWithOneSound() {
  TMemoryStream table;
  for (int32_t base : {10, 40, 100, 150, 200, 250, 300}) table.WriteI32(base);
  std::string names;
  for (int n = 0; n <= 201; ++n) names += (n == 201 ? "BallWall" : "") + std::string("\n");
  table.WriteI32(static_cast<int32_t>(names.size()));
  table.WriteBuffer(names.data(), names.size());
  TArchiveWriter writer;
  writer.AddEntry("Strings", "ListWave", table.Data());
  writer.AddEntry("Wav", "BallWall", audio_capture::SineWave(660, 120, 0.5));
  return std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(writer.Build()), "main.bif");
}

// Queues the ball's wall sound (number 201) at x and returns what the mixer played.
Capture BallSoundAt(int16_t x) {
  const std::string file = audio_capture::UseDiskDriver("queued");
  {
    std::unique_ptr<platform::Mixer> mixer = platform::CreateMixer();
    EXPECT_NE(mixer, nullptr);
    auto archive = ArchiveWithOneSound();
    TGPKernel kernel(nullptr, mixer.get(), nullptr);
    kernel.Resource = archive.get();
    kernel.SoundRegistry->LoadTable(archive.get());
    TGPStructure ball(&kernel, 63);
    kernel.CommandLine.QueueSound(1, &ball, 1, 0, 0, 300, x);
    kernel.ExecuteCommands();
    SDL_Delay(350);
  }
  return Capture::Read(file);
}

TEST(QueuedSound, BalanceFollowsTheSendersX) {
  const Capture left = BallSoundAt(40);
  const Capture middle = BallSoundAt(400);
  const Capture right = BallSoundAt(760);
  ASSERT_GT(left.SoundingFrames(), 0u);
  ASSERT_GT(right.SoundingFrames(), 0u);
  EXPECT_GT(left.LeftEnergy(), 3 * left.RightEnergy());
  EXPECT_GT(right.RightEnergy(), 3 * right.LeftEnergy());
  EXPECT_NEAR(middle.LeftEnergy() / middle.RightEnergy(), 1.0, 0.01);
}

}  // namespace
