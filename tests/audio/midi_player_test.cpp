/*
 * Tests how the music player chooses, interrupts and resumes pieces, using a recording MIDI
 * device. Queue only arranges the play list and may stop the current piece; the next Poll starts
 * whatever is at the head. The tests therefore alternate Queue, Advance and Poll, then compare the
 * list, the device's mode and its journal. The remaining tests cover switching the player off and
 * on, files that fail to open, and the volume.
 */
#include "audio/midi_player.h"

#include <gtest/gtest.h>

#include "fake_mixer.h"

namespace {

class MidiPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player.Loop = true;
    player.AutoPlay = true;
  }
  // Runs inside the player's initializer, so that the mixer already offers its MIDI device when
  // the player's constructor receives it; SetUp would be too late for that.
  static FakeMixer& WithMusic(FakeMixer& mixer, FakeMidi& device) {
    mixer.music = &device;
    return mixer;
  }

  // The play list as "name:loop:position" items, head first.
  std::vector<std::string> PlayList() const {
    std::vector<std::string> items;
    for (const auto& p : player.PlayList)
      items.push_back(p->FileName + ":" + (p->Loop ? "loop" : "once") + ":" +
                      std::to_string(p->StartPosition));
    return items;
  }

  // Switches the player on and lets it start `name` as a looping piece.
  void PlayLooped(const std::string& name) {
    player.SetEnabled(true);
    ASSERT_TRUE(player.Queue(name, true, 0));
    player.Poll();
    ASSERT_EQ(player.FileName, name);
    ASSERT_EQ(player.Mode(), TGPMidi::mmPlaying);
  }

  // The order matters: the player is built from the other two, so it is declared last, and it is
  // destroyed first.
  FakeMidi device;
  FakeMixer mixer;
  TGPMidi player{&WithMusic(mixer, device)};
};

TEST_F(MidiPlayerTest, NewPlayerIsOffAndReportsNothing) {
  EXPECT_FALSE(player.Enabled);
  EXPECT_EQ(player.DeviceCount(), 1);
  EXPECT_EQ(player.Mode(), TGPMidi::mmNotReady);
  // -1 stands for no position, as distinct from 0, the beginning of a piece.
  EXPECT_EQ(player.GetPosition(), -1);
  TGPMidi without(nullptr);
  EXPECT_EQ(without.DeviceCount(), 0);
  // Without a mixer, enabling the player and giving it a file must be harmless and simply open
  // nothing.
  without.SetEnabled(true);
  without.SetFile("a.mid");
  EXPECT_FALSE(without.Opened);
}

TEST_F(MidiPlayerTest, QueueOfTheCurrentOrAWaitingLoopedPieceChangesNothing) {
  PlayLooped("A");
  EXPECT_FALSE(player.Queue("A", true, 0));
  // The name alone decides here: the current piece is refused as a single pass too.
  EXPECT_FALSE(player.Queue("A", false, 0));
  ASSERT_TRUE(player.Queue("B", true, 0));
  EXPECT_FALSE(player.Queue("B", true, 0));
  EXPECT_EQ(PlayList(), (std::vector<std::string>{"B:loop:0"}));
}

TEST_F(MidiPlayerTest, MessagePieceInterruptsLoopedMusicWhichResumesWhereItStopped) {
  PlayLooped("A");
  device.Advance(1500);
  // Put in the list directly, because queueing W as a single piece would itself interrupt A.
  player.PlayList.push_back(std::make_unique<TItemPlay>("W", false, 0));  // already waiting
  ASSERT_TRUE(player.Queue("M", false, 0));
  // M first, then what waited, then A at the place it was stopped.
  EXPECT_EQ(PlayList(), (std::vector<std::string>{"M:once:0", "W:once:0", "A:loop:1500"}));

  player.Poll();
  EXPECT_EQ(player.FileName, "M");
  EXPECT_EQ(device.mode, platform::MidiDevice::mdPlaying);
  // The device now reports mdStopped, which lets the next Poll go on to W.
  device.Advance(900, true);  // M ends
  player.Poll();
  EXPECT_EQ(player.FileName, "W");
  device.Advance(700, true);
  player.Poll();
  EXPECT_EQ(player.FileName, "A");
  // Opening A set the device's position to 0, so 1500 can only come from a seek to the stored
  // start position.
  EXPECT_EQ(device.journal.back(), "play A at 1500");
  // A loops: once it ends it starts again from its beginning.
  device.Advance(4000, true);
  player.Poll();
  EXPECT_EQ(device.journal.back(), "play A at 0");
  EXPECT_TRUE(player.PlayList.empty());
}

TEST_F(MidiPlayerTest, MessageOverAPieceThatDoesNotLoopPutsItRightBehind) {
  player.SetEnabled(true);
  player.Queue("N", false, 0);
  player.Poll();
  player.Queue("X", true, 0);
  device.Advance(300);
  player.Queue("M", false, 0);
  // N returns ahead of X with its position 300, whereas the interrupted looped piece in the test
  // above went behind what was waiting.
  EXPECT_EQ(PlayList(), (std::vector<std::string>{"M:once:0", "N:once:300", "X:loop:0"}));
}

TEST_F(MidiPlayerTest, NewLoopedPieceReplacesWaitingLoopsAndTakesOverThePlayingOne) {
  PlayLooped("A");
  player.Queue("B", true, 0);
  ASSERT_TRUE(player.Queue("C", true, 0));
  // B is dropped from the list, and A is not put back to resume later, as it would be after a
  // single piece.
  EXPECT_EQ(PlayList(), (std::vector<std::string>{"C:loop:0"}));
  EXPECT_EQ(device.mode, platform::MidiDevice::mdStopped);  // A was stopped
  player.Poll();
  EXPECT_EQ(player.FileName, "C");
  EXPECT_EQ(device.mode, platform::MidiDevice::mdPlaying);
}

TEST_F(MidiPlayerTest, PieceFromItsBeginningIsPlayedWithoutSeek) {
  player.SetEnabled(true);
  player.Queue("A", true, 0);
  // Cleared after Queue, so that the comparison covers only the calls Poll makes.
  device.journal.clear();
  player.Poll();
  EXPECT_EQ(device.journal, (std::vector<std::string>{"open A", "play A at 0"}));
}

TEST_F(MidiPlayerTest, PausedPlayerIsReplacedByTheNextPieceAtTheNextPoll) {
  PlayLooped("A");
  player.PauseIfPlaying();
  EXPECT_EQ(player.Mode(), TGPMidi::mmPaused);
  EXPECT_FALSE(player.Playing);
  player.Play();  // the window has the focus again
  EXPECT_EQ(player.Mode(), TGPMidi::mmPlaying);
  player.Pause();
  player.Queue("B", true, 0);
  // A paused piece does not hold up the list: Poll starts B without waiting for A to end.
  player.Poll();
  EXPECT_EQ(player.FileName, "B");
}

TEST_F(MidiPlayerTest, SwitchingOffClosesAndSwitchingOnPlaysTheFileFromItsBeginning) {
  PlayLooped("A");
  device.Advance(2000);
  player.SetEnabled(false);
  EXPECT_FALSE(device.open);
  EXPECT_EQ(player.Mode(), TGPMidi::mmNotReady);
  EXPECT_EQ(player.GetPosition(), -1);
  // While off, a new file is only remembered.
  player.SetFile("B");
  EXPECT_FALSE(device.open);
  player.SetEnabled(true);
  EXPECT_EQ(device.piece, "B");
  // Enabling alone starts the remembered file; no Play or Poll is needed.
  EXPECT_EQ(device.journal.back(), "play B at 0");
}

TEST_F(MidiPlayerTest, FileThatCannotBeOpenedStaysSilent) {
  player.SetEnabled(true);
  player.SetFile("missing.mid");
  EXPECT_FALSE(player.Opened);
  // Play and Stop on an unopened file must leave the player not playing.
  player.Play();
  player.Stop();
  EXPECT_FALSE(player.Playing);
  EXPECT_EQ(player.Mode(), TGPMidi::mmNotReady);
}

TEST_F(MidiPlayerTest, VolumeGoesToTheMidiOutput) {
  player.FindDevices();
  player.SetVolume(0x6000);
  EXPECT_EQ(device.volume, 0x6000);
  EXPECT_EQ(player.GetVolume(), 0x6000);
  // Values above 16 bits are limited to 65535; merely cutting 70000 down to 16 bits would give
  // 4464.
  player.SetVolume(70000);
  EXPECT_EQ(player.GetVolume(), 65535);
  TVolumeControl none(nullptr);
  none.FindDevices();
  none.SetVolume(TVolumeControl::vkMidi, 100);
  // Without a mixer a volume that was set is not remembered: it reads back as 0.
  EXPECT_EQ(none.GetVolume(TVolumeControl::vkMidi), 0);
  EXPECT_EQ(none.GetVolume(TVolumeControl::vkAux), 0);
}

}  // namespace
