// The SDL mixer heard through SDL's disk audio driver.
#include "platform/mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "audio_capture.h"

namespace {

using audio_capture::Capture;

void Wait(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

// Opens the mixer on a fresh capture file, runs `play` and returns what came out once the
// mixer is closed (closing flushes the file).
template <class F>
Capture Record(const std::string& name, F play) {
  const std::string file = audio_capture::UseDiskDriver(name);
  {
    std::unique_ptr<platform::Mixer> mixer = platform::CreateMixer();
    EXPECT_NE(mixer, nullptr);
    if (mixer) play(*mixer);
  }
  return Capture::Read(file);
}

TEST(SdlMixer, PlacedWaveIsLouderOnItsSideAndQuieterFarAway) {
  const auto tone = audio_capture::SineWave(440, 150, 0.5);
  const auto at = [&tone](float x) {
    return Record("placed", [&](platform::Mixer& m) {
      auto wave = m.LoadWave(tone);
      ASSERT_NE(wave, nullptr);
      const platform::SoundPosition p{x, 0, 0.5f};
      wave->Play(&p);
      Wait(400);
    });
  };
  const Capture left = at(-0.9f);
  const Capture right = at(0.9f);
  const Capture middle = at(0.0f);
  ASSERT_GT(left.SoundingFrames(), 0u);
  EXPECT_GT(left.LeftEnergy(), 4 * left.RightEnergy());
  EXPECT_GT(right.RightEnergy(), 4 * right.LeftEnergy());
  EXPECT_NEAR(middle.LeftEnergy() / middle.RightEnergy(), 1.0, 0.01);
  // The side is farther from the listener than the middle.
  EXPECT_LT(right.RightEnergy(), middle.RightEnergy());
}

TEST(SdlMixer, VolumeSettingsChangeTheMeasuredLevel) {
  const auto tone = audio_capture::SineWave(440, 150, 0.5);
  const auto peak = [&tone](int32_t centibels, uint16_t output) {
    return Record("volume",
                  [&](platform::Mixer& m) {
                    m.SetVolume(centibels);
                    m.SetOutputVolume(output);
                    auto wave = m.LoadWave(tone);
                    wave->Play(nullptr);
                    Wait(400);
                  })
        .Peak();
  };
  const int full = peak(0, 65535);
  EXPECT_NEAR(full, 0.5 * 32767, 0.02 * 32767);
  // -20 dB is a tenth of the level; half the output volume halves what is left.
  EXPECT_NEAR(peak(-2000, 65535), full / 10.0, full * 0.02);
  EXPECT_NEAR(peak(0, 32768), full / 2.0, full * 0.02);
}

TEST(SdlMixer, LoopingWavePlaysUntilStoppedAndCopiesOverlap) {
  const auto tone = audio_capture::SineWave(330, 50, 0.3);
  const Capture loop = Record("loop", [&](platform::Mixer& m) {
    auto wave = m.LoadWave(tone);
    wave->SetLooping(true);
    wave->Play(nullptr);
    Wait(400);
    EXPECT_TRUE(wave->Playing());
    wave->Stop();
    EXPECT_FALSE(wave->Playing());
    Wait(300);
  });
  // Far more than one pass of 50 ms sounded, and the end of the recording is quiet again.
  EXPECT_GT(loop.SoundingFrames(), 4u * audio_capture::kRate * 50 / 1000);
  EXPECT_LT(loop.SoundingSpan().second + audio_capture::kRate / 10, loop.left.size());

  // Without looping every Play starts another copy: two at once are louder than one.
  const Capture twice = Record("copies", [&](platform::Mixer& m) {
    auto wave = m.LoadWave(tone);
    wave->Play(nullptr);
    wave->Play(nullptr);
    Wait(300);
  });
  EXPECT_GT(twice.Peak(), 0.55 * 32767);
}

TEST(SdlMixer, MusicPlaysPausesResumesAndEnds) {
  const std::string piece = std::string(TZB_TEST_TMP) + "/piece_" + std::to_string(::getpid()) + ".mid";
  const auto bytes = audio_capture::MidiNotes(6, 250);
  std::ofstream(piece, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const Capture music = Record("music", [&](platform::Mixer& m) {
    platform::MidiDevice* midi = m.Music();
    ASSERT_NE(midi, nullptr) << "no soundfont";
    EXPECT_FALSE(midi->Open(piece + ".missing"));
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdNotReady);
    ASSERT_TRUE(midi->Open(piece));
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdStopped);
    midi->Play();
    Wait(500);
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdPlaying);
    midi->Pause();
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdPaused);
    const int32_t pausedAt = midi->Position();
    Wait(500);
    EXPECT_EQ(midi->Position(), pausedAt);
    midi->Play();
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdPlaying);
    // The piece (1.5 s) ends by itself and stands at its end until a seek.
    for (int i = 0; i < 60 && midi->GetMode() == platform::MidiDevice::mdPlaying; ++i) Wait(100);
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdStopped);
    midi->Play();
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdStopped);
    midi->Seek(0);
    midi->Play();
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdPlaying);
    midi->Close();
  });
  EXPECT_GT(music.SoundingFrames(), static_cast<size_t>(audio_capture::kRate));
  EXPECT_LT(music.Peak(), 32767);  // not clipping
  // The pause shows as a stretch of silence in the middle of the music.
  EXPECT_GT(music.LongestInnerSilence(), static_cast<size_t>(audio_capture::kRate / 4));
}

TEST(SdlMixer, MusicTurnedDownToNothingHoldsItsPlaceAndGoesOnWhenTurnedUp) {
  const std::string piece = std::string(TZB_TEST_TMP) + "/held_" + std::to_string(::getpid()) + ".mid";
  const auto bytes = audio_capture::MidiNotes(6, 250);
  std::ofstream(piece, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int32_t heldAt = -1;
  int32_t afterHold = -1;
  const Capture music = Record("held", [&](platform::Mixer& m) {
    platform::MidiDevice* midi = m.Music();
    ASSERT_NE(midi, nullptr) << "no soundfont";
    ASSERT_TRUE(midi->Open(piece));
    midi->Play();
    Wait(300);
    midi->SetVolume(0);
    heldAt = midi->Position();
    Wait(500);
    afterHold = midi->Position();
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdPlaying);
    midi->SetVolume(65535);
    for (int i = 0; i < 60 && midi->GetMode() == platform::MidiDevice::mdPlaying; ++i) Wait(100);
    EXPECT_EQ(midi->GetMode(), platform::MidiDevice::mdStopped);
    // Silenced from the start, a piece does not run down unheard either.
    midi->Seek(0);
    midi->SetVolume(0);
    midi->Play();
    Wait(300);
    EXPECT_LT(midi->Position(), 100);
    midi->Close();
  });
  EXPECT_GE(heldAt, 250);
  EXPECT_EQ(afterHold, heldAt);
  // The rest of the piece is still heard after the hold.
  EXPECT_GT(music.SoundingFrames(), static_cast<size_t>(audio_capture::kRate));
  EXPECT_GT(music.LongestInnerSilence(), static_cast<size_t>(audio_capture::kRate / 4));
}

TEST(SdlMixer, WithoutADeviceTheGameGetsNoMixerAndOneLineSaysWhy) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::CreateMixer(), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("sound and music off"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(SdlMixer, WithoutASoundfontWavesPlayAndMusicIsOff) {
  audio_capture::UseDiskDriver("nofont");
  ::setenv("SDL_SOUNDFONTS", "/nonexistent/font.sf2", 1);
  testing::internal::CaptureStderr();
  std::unique_ptr<platform::Mixer> mixer = platform::CreateMixer();
  const std::string said = testing::internal::GetCapturedStderr();
  ::unsetenv("SDL_SOUNDFONTS");
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->Music(), nullptr);
  EXPECT_NE(said.find("music off"), std::string::npos) << said;
  EXPECT_NE(mixer->LoadWave(audio_capture::SineWave(440, 10, 0.1)), nullptr);
  EXPECT_EQ(mixer->LoadWave(std::vector<uint8_t>{'R', 'I', 'F', 'F'}), nullptr);
}

}  // namespace
