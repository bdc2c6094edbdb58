/*
 * Stores commands as runs of words in a fixed buffer and walks them again for execution. The Queue
 * functions write at Position and move EndMark along with it, so Rewind has to come before Next or
 * AtEnd can find anything. The word counts passed to Queue must agree with CommandSize, or the
 * walk loses its place.
 */
#include "script/execute_line.h"

#include <algorithm>

namespace {

using Word = TExecuteLine::Word;

// Words taken by each opcode; 0 for a word that starts no command. Opcodes 1, 2 and 7 are never
// queued by the game but keep their sizes so that a queue holding them is still walked correctly.
int32_t CommandSize(Word word0) {
  switch (word0) {
    case 1:
      return 4;
    case 2:
      return 5;
    case 4:
    case 6:
    case 7:
      return 1;
    case 8:
      return 6;
    case 9:
    case 11:
      return 3;
    case 10:
      return 2;
    default:
      return 0;
  }
}

// Going through uint16_t stops a negative low half from spreading its sign into the high one:
// Halves(-1, 2) is 0x0002FFFF.
Word Halves(int16_t low, int16_t high) {
  return static_cast<Word>(static_cast<uint16_t>(low)) |
         (static_cast<Word>(static_cast<uint16_t>(high)) << 16);
}

Word Ref(const TGPStructure* s) { return reinterpret_cast<Word>(s); }

}  // namespace

void TExecuteLine::Queue(const Word* words, int32_t count, uint16_t offBits) {
  // This queue's own flags decide, even when the words go to Secondary.
  if ((Flags & offBits) != 0) return;
  TExecuteLine& target = Redirecting ? *Secondary : *this;
  // The last word is never used: a command must end strictly before the capacity.
  if (target.Position + count >= target.Capacity) return;
  std::copy(words, words + count, target.Buffer.begin() + target.Position);
  target.Position += count;
  // Anything behind the new command is cut off, so queueing in the middle of a walk would lose
  // pending commands unless redirected.
  target.EndMark = target.Position;
}

void TExecuteLine::QueueEndGame() {
  const Word w[] = {cmd_EndGame};
  Queue(w, 1, fl_EndGame);
}

void TExecuteLine::QueueNextLevel() {
  const Word w[] = {cmd_NextLevel};
  Queue(w, 1, fl_NextLevel);
}

void TExecuteLine::QueueScriptSound(Word key, TGPStructure* object, uint8_t force, uint8_t loop,
                                    int16_t unused, int16_t y, int16_t x) {
  // TCommandView reads these words back by position, so the two layouts must change together.
  const Word w[] = {cmd_Sound, key, Ref(object), Halves(x, y), Halves(loop, force), Halves(unused, 0)};
  Queue(w, 6, fl_Sound);
}

void TExecuteLine::QueueSound(uint16_t identifier, TGPStructure* object, uint8_t force, uint8_t loop,
                              int16_t unused, int16_t y, int16_t x) {
  const Word w[] = {cmd_Sound,           SoundIdentifierKey(identifier),
                    Ref(object),         Halves(x, y),
                    Halves(loop, force), Halves(unused, 0)};
  // Either flag is enough to refuse the command.
  Queue(w, 6, fl_Sound | fl_IdentifiedSound);
}

void TExecuteLine::QueueShowMain(TGPStructure* element, TGPStructure* caller) {
  const Word w[] = {cmd_ShowMain, Ref(element), Ref(caller)};
  Queue(w, 3, fl_Show);
}

void TExecuteLine::QueueShowOver(TGPStructure* element, int32_t parameter) {
  const Word w[] = {cmd_ShowOver, Ref(element), static_cast<Word>(static_cast<uint32_t>(parameter))};
  Queue(w, 3, fl_Show);
}

void TExecuteLine::QueueHide(TGPStructure* element) {
  const Word w[] = {cmd_Hide, Ref(element)};
  Queue(w, 2, fl_Hide);
}

Word* TExecuteLine::Next() {
  if (Position >= EndMark) return nullptr;
  // The whole word is matched, so an executed command, such as 0x1000000A for a hide, has size 0
  // and ends the run.
  const int32_t size = CommandSize(Buffer[static_cast<size_t>(Position)]);
  if (size == 0 || Position + size > EndMark) {
    Position = EndMark;
    return nullptr;
  }
  Word* command = Buffer.data() + Position;
  Position += size;
  return command;
}

// Moves Position past commands already executed, so calling it before Next lets the walk go on
// behind them.
bool TExecuteLine::AtEnd() {
  while (Position < EndMark) {
    const Word word0 = Buffer[static_cast<size_t>(Position)];
    if (((word0 >> 16) & 0xFFFF) != kExecuted) break;
    const int32_t size = CommandSize(word0 & 0xFFFF);
    Position = size == 0 ? EndMark : Position + size;
  }
  return Position >= EndMark;
}

bool TExecuteLine::BeginRedirect() {
  // A nested call gets false and leaves the outer redirect running; an EndRedirect from there
  // would end the outer one.
  if (Redirecting) return false;
  Redirecting = true;
  if (!Secondary) Secondary = std::make_unique<TExecuteLine>();
  Secondary->Clear();
  return true;
}

void TExecuteLine::EndRedirect() {
  if (!Redirecting) return;
  // When nothing was redirected, this queue keeps its contents and Position; otherwise they are
  // replaced, not appended to.
  if (Secondary->EndMark > 0) {
    std::copy(Secondary->Buffer.begin(), Secondary->Buffer.begin() + Secondary->EndMark, Buffer.begin());
    Position = Secondary->Position;
    EndMark = Secondary->EndMark;
  }
  Secondary->Clear();
  Redirecting = false;
}
