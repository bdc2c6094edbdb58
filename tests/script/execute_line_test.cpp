/*
 * Exercises a fixed-size queue of script commands stored as runs of words, each starting with a
 * word that holds the opcode. Queue calls append at EndMark; Rewind and repeated Next calls walk
 * the commands from the start until AtEnd, and TCommandView reads the fields of the one returned.
 * The tests also cover a full queue, flags that suppress kinds of command, and commands queued
 * while others run.
 */
#include "script/execute_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opcodes read from the queue from its start, as the kernel's run does.
std::vector<uint16_t> Drain(TExecuteLine& line) {
  // Next can return null before AtEnd is true, so both are checked; without the break a null
  // command would be read.
  std::vector<uint16_t> ops;
  line.Rewind();
  while (!line.AtEnd()) {
    TExecuteLine::Word* cmd = line.Next();
    if (cmd == nullptr) break;
    ops.push_back(TCommandView{cmd}.Opcode());
  }
  return ops;
}

// These addresses are only stored and compared, never followed.
TGPStructure* FakeRef(uintptr_t v) { return reinterpret_cast<TGPStructure*>(v); }

TEST(ExecuteLine, QueuedCommandsComeBackInOrderWithTheirFields) {
  TExecuteLine line;
  line.QueueShowMain(FakeRef(0x1000), FakeRef(0x2000));
  // After the identifier and object come force 1 and loop 0; the last two arguments are y and then
  // x.
  line.QueueSound(17, FakeRef(0x3000), 1, 0, 9, -20, 300);
  line.QueueShowOver(FakeRef(0x4000), -5);
  line.QueueHide(FakeRef(0x5000));
  line.QueueEndGame();
  line.QueueNextLevel();
  // One term per command in queue order, 16 words in all: ShowMain, for example, takes its opcode
  // word, element and caller.
  EXPECT_EQ(line.EndMark, 3 + 6 + 3 + 2 + 1 + 1);

  line.Rewind();
  TCommandView show{line.Next()};
  EXPECT_EQ(show.Opcode(), TExecuteLine::cmd_ShowMain);
  EXPECT_EQ(show.Element(), FakeRef(0x1000));
  EXPECT_EQ(show.Caller(), FakeRef(0x2000));

  TCommandView sound{line.Next()};
  EXPECT_EQ(sound.Opcode(), TExecuteLine::cmd_Sound);
  EXPECT_TRUE(sound.SoundByIdentifier());
  EXPECT_EQ(sound.SoundIdentifier(), 17);
  EXPECT_EQ(sound.SoundObject(), FakeRef(0x3000));
  EXPECT_EQ(sound.X(), 300);
  // A negative position must come back with its sign, not as a large positive number.
  EXPECT_EQ(sound.Y(), -20);
  EXPECT_EQ(sound.Loop(), 0);
  EXPECT_EQ(sound.Force(), 1);

  TCommandView over{line.Next()};
  EXPECT_EQ(over.Opcode(), TExecuteLine::cmd_ShowOver);
  EXPECT_EQ(over.Parameter(), -5);
  EXPECT_EQ(TCommandView{line.Next()}.Element(), FakeRef(0x5000));
  EXPECT_EQ(TCommandView{line.Next()}.Opcode(), TExecuteLine::cmd_EndGame);
  EXPECT_EQ(TCommandView{line.Next()}.Opcode(), TExecuteLine::cmd_NextLevel);
  EXPECT_TRUE(line.AtEnd());
  EXPECT_EQ(line.Next(), nullptr);
}

TEST(ExecuteLine, ScriptSoundKeepsAnObjectKey) {
  TExecuteLine line;
  // The key slot holds either a sound identifier or an object's address, and the view has to tell
  // them apart.
  line.QueueScriptSound(reinterpret_cast<TExecuteLine::Word>(FakeRef(0x7777000)), nullptr, 0, 1, 0, 4, 5);
  line.Rewind();
  TCommandView sound{line.Next()};
  EXPECT_FALSE(sound.SoundByIdentifier());
  EXPECT_EQ(sound.SoundKey(), 0x7777000u);
  EXPECT_EQ(sound.Loop(), 1);
}

TEST(ExecuteLine, EightyFiveSoundCommandsFitAndTheEightySixthIsDropped) {
  TExecuteLine line;
  for (int i = 0; i < 85; ++i) line.QueueSound(static_cast<uint16_t>(i), nullptr, 1, 0, 0, 0, 0);
  // Each sound takes 6 words, so 85 of them fill 510. Another would need words up to 515; it is
  // dropped whole and EndMark stays put.
  EXPECT_EQ(line.EndMark, 510);
  line.QueueSound(85, nullptr, 1, 0, 0, 0, 0);
  EXPECT_EQ(line.EndMark, 510);
  // A one-word command still fits in word 510, but word 511 is never used.
  line.QueueEndGame();
  EXPECT_EQ(line.EndMark, 511);
  line.QueueNextLevel();
  EXPECT_EQ(line.EndMark, 511);
  EXPECT_EQ(Drain(line).size(), 86u);
}

TEST(ExecuteLine, FlagBitsSwitchCommandClassesOff) {
  struct Case {
    uint16_t flags;
    std::vector<uint16_t> queued;
  };
  // Opcodes in queue order: 9 ShowMain, 8 for both kinds of sound, 10 Hide, 4 EndGame, 6
  // NextLevel. With 0x0040 one 8 remains, the script sound; adding 0x0020 removes that as well.
  const Case cases[] = {
      {0, {9, 8, 8, 10, 4, 6}},
      // The options screen's sound switch: no sound of either kind, everything else stays.
      {0x0060, {9, 10, 4, 6}},
      // Only identified sounds off: script sounds still pass.
      {0x0040, {9, 8, 10, 4, 6}},
      {0x0080 | 0x0100, {8, 8, 4, 6}},
      {0x0004 | 0x0008, {9, 8, 8, 10}},
  };
  for (const Case& c : cases) {
    TExecuteLine line;
    line.Flags = c.flags;
    line.QueueShowMain(nullptr, nullptr);
    line.QueueScriptSound(TExecuteLine::SoundIdentifierKey(3), nullptr, 1, 0, 0, 0, 0);
    line.QueueSound(3, nullptr, 1, 0, 0, 0, 0);
    line.QueueHide(nullptr);
    line.QueueEndGame();
    line.QueueNextLevel();
    EXPECT_EQ(Drain(line), c.queued) << "flags " << c.flags;
  }
}

TEST(ExecuteLine, CommandsQueuedWhileRedirectingBecomeTheNextQueue) {
  TExecuteLine line;
  line.QueueShowMain(nullptr, nullptr);
  line.QueueHide(nullptr);

  ASSERT_TRUE(line.BeginRedirect());
  // The refusal must leave the outer redirect in force, since the run below relies on it.
  EXPECT_FALSE(line.BeginRedirect());  // a nested run does nothing
  line.Rewind();
  std::vector<uint16_t> ran;
  while (!line.AtEnd()) {
    TCommandView cmd{line.Next()};
    ran.push_back(cmd.Opcode());
    // A command run now queues another one: it must wait for the next run.
    if (cmd.Opcode() == TExecuteLine::cmd_ShowMain) line.QueueNextLevel();
  }
  // Clear drops the commands just run, then EndRedirect makes the waiting NextLevel the queue. In
  // the other order, Clear would discard NextLevel too.
  line.Clear();
  line.EndRedirect();

  EXPECT_EQ(ran, (std::vector<uint16_t>{9, 10}));
  EXPECT_FALSE(line.Redirecting);
  EXPECT_EQ(Drain(line), std::vector<uint16_t>{6});

  // A run that queues nothing leaves an empty queue.
  ASSERT_TRUE(line.BeginRedirect());
  line.Clear();
  line.EndRedirect();
  EXPECT_EQ(line.EndMark, 0);
  EXPECT_TRUE(Drain(line).empty());
}

TEST(ExecuteLine, ExecutedCommandsAreSteppedOverAndUnknownWordsEndTheRun) {
  TExecuteLine line;
  line.QueueHide(nullptr);
  line.QueueEndGame();
  // The opcode sits in the low 16 bits and the executed mark above them, so the command's length
  // is still known and Next can step over its two words to EndGame.
  line.Buffer[0] |= TExecuteLine::kExecuted << 16;
  EXPECT_EQ(Drain(line), std::vector<uint16_t>{4});

  TExecuteLine broken;
  broken.QueueEndGame();
  broken.QueueNextLevel();
  // An unknown opcode has no known length, so the NextLevel behind it cannot be located. Next
  // gives up and moves Position to EndMark, which ends the run.
  broken.Buffer[0] = 99;
  EXPECT_TRUE(Drain(broken).empty());
  EXPECT_EQ(broken.Position, broken.EndMark);
}

}  // namespace
