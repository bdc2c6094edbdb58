// A screen shown through the command queue starts the music its MIDIFile names.
#include <gtest/gtest.h>

#include "audio/midi_player.h"
#include "audio/sound_registry.h"
#include "data/published.h"
#include "engine/kernel.h"
#include "fake_mixer.h"

namespace {

// The part of a form that matters here: a published MIDIFile.
class MusicScreen : public TGPStructure, public TPersistent {
 public:
  // The screen hands its music over only as a published property, so an empty file name makes a
  // screen without music.
  MusicScreen(TGPKernel* kernel, std::string file) : TGPStructure(kernel, 200), MIDIFile(std::move(file)) {}
  static const TPropertyTable& Table() {
    // The kernel does not know this class, so it can reach the file name only through this table,
    // under the name "MIDIFile". The table is static and shared by all screens of the class.
    static const TPropertyTable table("MusicScreen", nullptr,
                                      {StringProperty("MIDIFile", &MusicScreen::MIDIFile)});
    return table;
  }
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  // Showing does nothing, so what the tests observe comes from the kernel's handling of the
  // command.
  void Show(TObject*) override {}
  void ShowMain(TObject*) override {}
  std::string MIDIFile;
};

class ScreenMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device has to be in place before StartMusic, which otherwise finds no MIDI output, as
    // the last test shows.
    mixer.music = &device;
    kernel = std::make_unique<TGPKernel>(nullptr, &mixer, nullptr);
    kernel->StartMusic();
    kernel->SetMusicLoop(1);
    kernel->SetMusicAutoPlay(1);
    kernel->Music->SetEnabled(true);
  }

  // The kernel holds a pointer to the mixer, and the mixer one to the device, so the kernel is
  // declared last and goes first.
  FakeMidi device;
  FakeMixer mixer;
  std::unique_ptr<TGPKernel> kernel;
};

TEST_F(ScreenMusic, MainScreenPlaysItsLoopedPieceAtOnce) {
  MusicScreen menu(kernel.get(), "menu.mid");
  kernel->CommandLine.QueueShowMain(&menu, nullptr);
  kernel->ExecuteCommands();
  // Only the end of the path is fixed, since the folder in front of it depends on where the test
  // runs.
  EXPECT_NE(kernel->Music->FileName.find("MIDI/menu.mid"), std::string::npos) << kernel->Music->FileName;
  EXPECT_TRUE(kernel->Music->Loop);
  EXPECT_EQ(device.mode, platform::MidiDevice::mdPlaying);

  // Shown again, the same piece goes on undisturbed.
  device.journal.clear();
  kernel->CommandLine.QueueShowMain(&menu, nullptr);
  kernel->ExecuteCommands();
  // An empty journal means the piece was neither reopened, stopped nor sought.
  EXPECT_TRUE(device.journal.empty());
}

TEST_F(ScreenMusic, MusicIsFoundInTheMusicFolderOrByTheFullPathThePlayerGaveOut) {
  ASSERT_TRUE(kernel->PlayMusic("level1.mid", true, 0));
  kernel->PollMusic();
  // A copy is needed, because FileName changes once level2.mid starts.
  const std::string lastMusic = kernel->Music->FileName;
  EXPECT_NE(lastMusic.find("/MIDI/level1.mid"), std::string::npos) << lastMusic;
  // Another piece has to play in between: a request for the piece already playing would be
  // refused.
  ASSERT_TRUE(kernel->PlayMusic("level2.mid", true, 0));
  kernel->PollMusic();
  ASSERT_TRUE(kernel->PlayMusic(lastMusic, true, 0));
  kernel->PollMusic();
  // Equality shows that a full path is taken as it is, without the music folder being put in front
  // a second time.
  EXPECT_EQ(kernel->Music->FileName, lastMusic);
  EXPECT_FALSE(kernel->PlayMusic("", true, 0));
}

TEST_F(ScreenMusic, ScreenWithoutMusicAndKernelWithoutMidiLeaveTheMusicAlone) {
  MusicScreen quiet(kernel.get(), "");
  kernel->CommandLine.QueueShowOver(&quiet, 0);
  kernel->ExecuteCommands();
  EXPECT_TRUE(device.journal.empty());

  FakeMixer noMidi;
  TGPKernel silent(nullptr, &noMidi, nullptr);
  silent.StartMusic();
  EXPECT_FALSE(silent.SoundState->MusicDevice);
  // Starting the music counts as done even without a device; MusicDevice alone tells that there is
  // none.
  EXPECT_TRUE(silent.SoundState->MusicReady);
  EXPECT_FALSE(silent.PlayMusic("menu.mid", true, 0));
}

}  // namespace
