/*
 * Tests how a sound request becomes calls on the mixer, with FakeMixer writing those calls to a
 * journal. A class id and an index give a sound number, the ListWave table gives that number a
 * wave name, and the wave is loaded from the level archive or else the main archive. Sounds are
 * first queued on the kernel's command line and reach the mixer when ExecuteCommands runs. The
 * archives are built in memory, and their waves differ in length so that the byte count in a load
 * entry tells which wave was taken.
 */
#include "audio/sound_registry.h"

#include <gtest/gtest.h>

#include "anim/formats/class_descriptions.h"
#include "audio/midi_player.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "data/wave_codec.h"
#include "engine/kernel.h"
#include "engine/sound_settings.h"
#include "engine/sprite.h"
#include "fake_mixer.h"

namespace {

using Journal = std::vector<std::string>;

// The first numbers of the sound groups. A sound number is its group's base plus the index: class
// 63 with index 2 gives 200 + 2 = 202. A class without a group uses the index itself, as 70 with 1
// gives 1.
constexpr int32_t kBases[] = {10, 40, 100, 150, 200, 250, 300};

// Lays the table out as seven 32-bit bases, the byte length of the text, then one line per sound
// number. An unnamed number still needs its empty line, or the names after it would move to lower
// numbers.
std::vector<uint8_t> ListWaveBytes(const std::vector<std::string>& names) {
  TMemoryStream out;
  for (int32_t base : kBases) out.WriteI32(base);
  std::string text;
  for (const std::string& n : names) text += n + "\r\n";
  out.WriteI32(static_cast<int32_t>(text.size()));
  out.WriteBuffer(text.data(), text.size());
  return out.Data();
}

std::vector<uint8_t> WaveBytes(size_t frames) {
  TWaveData wave;
  wave.Samples.assign(frames * 2, 0x10);
  return EncodeWave(wave);
}

// Names of numbers 0..302: "w<N>" for the numbers that have a wave.
std::vector<std::string> Names() {
  std::vector<std::string> names(303);
  for (int n : {3, 18, 40, 202, 252, 301}) names[static_cast<size_t>(n)] = "w" + std::to_string(n);
  names[5] = "broken";
  return names;
}

std::unique_ptr<TGPResource> Archive(const std::vector<std::pair<std::string, size_t>>& waves,
                                     bool withTable = true) {
  TArchiveWriter writer;
  if (withTable) writer.AddEntry("Strings", "ListWave", ListWaveBytes(Names()));
  // Keeps a Strings section in the archive when ListWave is left out, so only the entry is
  // missing.
  writer.AddEntry("Strings", "Title", {'x'});
  for (const auto& [name, frames] : waves) writer.AddEntry("Wav", name, WaveBytes(frames));
  writer.AddEntry("Wav", "broken", {'R', 'I', 'F', 'F', 1, 2});
  return std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(writer.Build()), "test.bif");
}

class SoundRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = Archive({{"w3", 10}, {"w18", 11}, {"w40", 12}, {"w202", 13}, {"w252", 14}, {"w301", 15}});
    kernel = std::make_unique<TGPKernel>(nullptr, &mixer, nullptr);
    kernel->Resource = main.get();
    kernel->SoundRegistry->LoadTable(main.get());
  }

  // Queues sound `id` of `object` at (x, y) and runs the queue, as the end of a tick does.
  void Sound(uint16_t id, TGPStructure* object, int16_t x, int16_t y, uint8_t loop = 0, uint8_t force = 1) {
    // QueueSound takes y before x, the reverse of this helper's own order.
    kernel->CommandLine.QueueSound(id, object, force, loop, 0, y, x);
    kernel->ExecuteCommands();
  }

  // The wave as the kernel asks for it: from its level archive, else its main archive.
  TWaveItem* Wave(TDXRegisterSound& registry, int32_t idClass, int32_t index) {
    return registry.GetWave(idClass, index, *kernel->SoundState, kernel->LevelResource.get(),
                            kernel->Resource);
  }

  // The kernel works through plain pointers to the mixer and the main archive, so both are
  // declared before it and outlive it.
  FakeMixer mixer;
  std::unique_ptr<TGPResource> main;
  std::unique_ptr<TGPKernel> kernel;
};

TEST_F(SoundRegistryTest, SoundNumberComesFromTheGroupOfTheClass) {
  const TDXRegisterSound& r = *kernel->SoundRegistry;
  struct Case {
    int32_t idClass, index, number;
  };
  for (const Case c :
       {Case{63, 2, 202}, Case{115, 0, 40}, Case{157, 7, 7}, Case{1, 8, 18}, Case{2, 0, 10}, Case{131, 1, 41},
        Case{3, 1, 101}, Case{105, 0, 100}, Case{11, 0, 150}, Case{125, 2, 152}, Case{4, 2, 252},
        Case{200, 1, 301}, Case{-1, 3, 3}, Case{70, 1, 1}}) {
    EXPECT_EQ(r.SoundNumber(c.idClass, c.index), c.number) << c.idClass << "/" << c.index;
  }
}

TEST_F(SoundRegistryTest, TableWithoutListWaveSwitchesTheRegistryOff) {
  auto bare = Archive({{"w3", 10}}, false);
  TDXRegisterSound registry(&mixer);
  registry.LoadTable(bare.get());
  EXPECT_FALSE(registry.Enabled);
  EXPECT_EQ(Wave(registry, -1, 3), nullptr);
  EXPECT_FALSE(kernel->SoundState->Positional);
  EXPECT_TRUE(kernel->SoundState->SoundOn);  // no error: only the registry is off
}

TEST_F(SoundRegistryTest, WaveLoadsOnceAndAMissingOneIsLookedForAgain) {
  TDXRegisterSound& r = *kernel->SoundRegistry;
  ASSERT_EQ(r.Names.size(), 303u);
  TWaveItem* first = Wave(r, 63, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name, "202");
  EXPECT_EQ(first->Caps, TSoundState::kCaps3D);
  EXPECT_EQ(Wave(r, 63, 2), first);
  EXPECT_EQ(Wave(r, -1, 7),
            nullptr);  // no name for 7
  EXPECT_EQ(Wave(r, -1, 999),
            nullptr);  // past the table
  // Two requests for 202 made a single load, and the numbers without a name did not reach the
  // mixer at all.
  EXPECT_EQ(mixer.journal, (Journal{"load " + std::to_string(WaveBytes(13).size())}));
  EXPECT_TRUE(kernel->SoundState->SoundOn);
}

TEST_F(SoundRegistryTest, DamagedWaveSilencesTheRestOfTheRun) {
  EXPECT_EQ(Wave(*kernel->SoundRegistry, -1, 5), nullptr);
  EXPECT_FALSE(kernel->SoundState->SoundOn);
  // Sound 3 has a good wave, yet nothing is loaded: one damaged wave switches SoundOn off for the
  // whole kernel.
  Sound(3, nullptr, 400, 300);
  EXPECT_TRUE(mixer.journal.empty());
}

TEST_F(SoundRegistryTest, SubjectArchiveBringsItsOwnWavesAndBorrowsTheOthers) {
  // Both archives hold w3, with 99 frames here and 10 in the main one, so the size loaded shows
  // that the level archive comes first. w18 is only in the main archive and is found there.
  kernel->LevelResource = Archive({{"w3", 99}});
  Sound(3, nullptr, 400, 300);
  Sound(18 - 10, nullptr, 400, 300);  // class -1: number 8 has no name
  TGPStructure bat(kernel.get(), 1);
  Sound(8, &bat, 400, 300);
  EXPECT_EQ(mixer.journal, (Journal{"load " + std::to_string(WaveBytes(99).size()), "play 1",
                                    "load " + std::to_string(WaveBytes(11).size()), "play 2"}));
}

TEST_F(SoundRegistryTest, QueuedSoundIsPlacedByWhereItHappens) {
  TGPStructure ball(kernel.get(), 63);
  Sound(2, &ball, 700, 150);
  ASSERT_EQ(mixer.positions.size(), 1u);
  ASSERT_TRUE(mixer.positions[0]);
  // Positions are measured from the middle of an 800 x 600 area: (700 - 400) / 400 = 0.75 and (150
  // - 300) / 300 = -0.5.
  EXPECT_FLOAT_EQ(mixer.positions[0]->X, 0.75f);
  EXPECT_NEAR(mixer.positions[0]->Y, -0.5f, 1e-4);
  EXPECT_FLOAT_EQ(mixer.positions[0]->Z, 0.5f);

  // With placing switched off ("3DSound OFF"), new waves play in the middle.
  kernel->SoundState->WaveCaps = 0;
  Sound(3, nullptr, 10, 10);
  ASSERT_EQ(mixer.positions.size(), 2u);
  EXPECT_FALSE(mixer.positions[1]);
}

TEST_F(SoundRegistryTest, SoundSwitchedOffInTheOptionsIsNotQueued) {
  SetSoundEffects(*kernel, false);
  EXPECT_FALSE(SoundEffectsOn(*kernel));
  kernel->CommandLine.QueueSound(3, nullptr, 1, 0, 0, 0, 0);
  kernel->CommandLine.QueueScriptSound(TExecuteLine::SoundIdentifierKey(3), nullptr, 1, 0, 0, 0, 0);
  // Both ways of queueing drop the request at once while sound is off, so switching it on again
  // does not play it late.
  EXPECT_EQ(kernel->CommandLine.EndMark, 0);
  kernel->ExecuteCommands();
  SetSoundEffects(*kernel, true);
  Sound(3, nullptr, 0, 0);
  EXPECT_EQ(mixer.journal, (Journal{"load " + std::to_string(WaveBytes(10).size()), "play 1"}));
}

TEST_F(SoundRegistryTest, LoopedSoundOfAnObjectStopsWhenTheObjectLeavesPlay) {
  TGPStructure shot(kernel.get(), 4);
  Sound(2, &shot, 100, 100, 1, 1);
  // A looped sound is tied to the object that asked for it: the release both clears the loop and
  // stops the wave.
  kernel->ReleaseObject(0, &shot);
  EXPECT_EQ(mixer.journal, (Journal{"load " + std::to_string(WaveBytes(14).size()), "loop 1 on", "rewind 1",
                                    "play 1 looped", "loop 1 off", "stop 1"}));
}

TEST_F(SoundRegistryTest, LoopedRequestWithoutForceEndsTheRunningLoop) {
  TGPStructure shot(kernel.get(), 4);
  Sound(2, &shot, 100, 100, 1, 1);
  mixer.journal.clear();
  Sound(2, &shot, 100, 100, 1, 0);
  // Only the loop is cleared, with no stop as on release, so the pass being played may run out.
  EXPECT_EQ(mixer.journal, (Journal{"loop 1 off"}));
}

TEST_F(SoundRegistryTest, LoopedSoundOfACarrionObjectIsNotPlayed) {
  TGPStructure phantom(kernel.get(), 4);
  phantom.Carrion = true;
  Sound(2, &phantom, 100, 100, 1, 1);
  // The request is refused before the wave is even loaded.
  EXPECT_TRUE(mixer.journal.empty());
  Sound(2, &phantom, 100, 100, 0, 1);  // a single pass still plays
  EXPECT_EQ(mixer.journal.back(), "play 1");
}

TEST_F(SoundRegistryTest, ObjectKeyPlaysTheSoundItsCurrentSlideNames) {
  TOneSlide slide;
  slide.IDWav = 2;
  TGPSprite ball(kernel.get(), 63);
  ball.Slide = &slide;
  // The key is the object's address rather than a sound number. The slide's IDWav is the index,
  // and class 63 makes it 200 + 2 = 202.
  kernel->CommandLine.QueueScriptSound(reinterpret_cast<TExecuteLine::Word>(&ball), &ball, 1, 0, 0, 300, 400);
  kernel->ExecuteCommands();
  ASSERT_EQ(kernel->SoundRegistry->Waves.size(), 1u);
  EXPECT_EQ(kernel->SoundRegistry->Waves[0]->Name, "202");
  slide.IDWav = -1;  // a slide without a sound plays nothing
  kernel->CommandLine.QueueScriptSound(reinterpret_cast<TExecuteLine::Word>(&ball), &ball, 1, 0, 0, 300, 400);
  kernel->ExecuteCommands();
  EXPECT_EQ(mixer.positions.size(), 1u);
}

TEST_F(SoundRegistryTest, KernelWithoutSoundOutputPlaysNothing) {
  TGPKernel silent(nullptr, nullptr, nullptr);
  silent.Resource = main.get();
  silent.SoundRegistry->LoadTable(main.get());
  silent.CommandLine.QueueSound(3, nullptr, 1, 0, 0, 0, 0);
  silent.ExecuteCommands();
  EXPECT_FALSE(silent.SoundState->SoundOn);
  EXPECT_TRUE(silent.SoundRegistry->Waves.empty());
}

TEST_F(SoundRegistryTest, SettingsSetVolumesAndSwitchesAndComeBackUnchanged) {
  FakeMidi midi;
  mixer.music = &midi;
  kernel->StartMusic();
  ASSERT_TRUE(kernel->SoundState->MusicDevice);
  TGPCfg cfg = DefaultSoundSettings();
  cfg.CommandLineFlagsClear = 0;
  ApplySoundSettings(*kernel, cfg);
  EXPECT_EQ(mixer.volume, -990);
  EXPECT_EQ(midi.volume, 39320);
  EXPECT_TRUE(kernel->Music->Enabled);
  EXPECT_FALSE(SoundEffectsOn(*kernel));
  TGPCfg saved;
  GatherSoundSettings(*kernel, saved);
  EXPECT_EQ(saved.Encode(), cfg.Encode());

  // Without a sound output the stored choices are kept for the next start.
  TGPKernel silent(nullptr, nullptr, nullptr);
  cfg.CommandLineFlagsClear = 1;
  ApplySoundSettings(silent, cfg);
  // Effects stay off without a mixer although the setting is 1. Gathering that state would store
  // 0, so GatherSoundSettings must leave the stored value alone.
  EXPECT_FALSE(SoundEffectsOn(silent));
  TGPCfg kept = cfg;
  GatherSoundSettings(silent, kept);
  EXPECT_EQ(kept.Encode(), cfg.Encode());
}

}  // namespace
