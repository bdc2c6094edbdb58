#pragma once
#include <array>
#include <cstdint>
#include <memory>

class TGPStructure;

// The kernel's queue of deferred commands, run at the end of a tick. A command is a short run of
// words; references (objects, screen elements) are stored in the words themselves, so a word is
// pointer-sized while the queue keeps its 512-word capacity.
class TExecuteLine {
 public:
  using Word = uintptr_t;

  enum Opcode : uint16_t {
    cmd_EndGame = 4,
    cmd_NextLevel = 6,
    cmd_Sound = 8,
    cmd_ShowMain = 9,
    cmd_Hide = 10,
    cmd_ShowOver = 11,
  };

  // Flag bits that switch a class of commands off: such commands are not queued.
  enum FlagBits : uint16_t {
    fl_EndGame = 0x0004,
    fl_NextLevel = 0x0008,
    fl_Sound = 0x0020,
    fl_IdentifiedSound = 0x0040,  // sounds queued by identifier (QueueSound) only
    fl_Show = 0x0080,
    fl_Hide = 0x0100,
  };

  static constexpr int32_t kWords = 512;
  // High half of word 0 once the executor has taken the command.
  static constexpr Word kExecuted = 4096;
  // High 16 bits of a sound key that names a sound by identifier rather than by object.
  static constexpr Word kSoundIdentifier = 0xFFFF;

  static constexpr Word SoundIdentifierKey(uint16_t id) { return (kSoundIdentifier << 16) | id; }

  TExecuteLine() = default;
  TExecuteLine(const TExecuteLine&) = delete;
  TExecuteLine& operator=(const TExecuteLine&) = delete;

  void QueueEndGame();
  void QueueNextLevel();
  // A sound named by `key`: an object whose current description names it, or SoundIdentifierKey.
  void QueueScriptSound(Word key, TGPStructure* object, uint8_t force, uint8_t loop, int16_t unused,
                        int16_t y, int16_t x);
  void QueueSound(uint16_t identifier, TGPStructure* object, uint8_t force, uint8_t loop, int16_t unused,
                  int16_t y, int16_t x);
  void QueueShowMain(TGPStructure* element, TGPStructure* caller);
  void QueueShowOver(TGPStructure* element, int32_t parameter);
  void QueueHide(TGPStructure* element);

  // The command at Position (nullptr at the end), advancing Position past it. An unknown or
  // already executed word ends the run.
  Word* Next();
  bool AtEnd();
  void Rewind() { Position = 0; }
  void Clear() { Position = EndMark = 0; }

  // While redirecting, queued commands go to Secondary and become this queue at EndRedirect.
  bool BeginRedirect();
  void EndRedirect();

  bool Redirecting = false;
  std::array<Word, kWords> Buffer{};
  int32_t Position = 0;
  int32_t EndMark = 0;
  int32_t Capacity = kWords;
  uint16_t Flags = 0;
  std::unique_ptr<TExecuteLine> Secondary;

 private:
  void Queue(const Word* words, int32_t count, uint16_t offBits);
};

// Read access to the fields of a queued command.
struct TCommandView {
  const TExecuteLine::Word* Words;

  uint16_t Opcode() const { return static_cast<uint16_t>(Words[0] & 0xFFFF); }
  bool Executed() const { return ((Words[0] >> 16) & 0xFFFF) == TExecuteLine::kExecuted; }
  TGPStructure* Element() const { return reinterpret_cast<TGPStructure*>(Words[1]); }
  TGPStructure* Caller() const { return reinterpret_cast<TGPStructure*>(Words[2]); }
  int32_t Parameter() const { return static_cast<int32_t>(Words[2]); }

  TExecuteLine::Word SoundKey() const { return Words[1]; }
  bool SoundByIdentifier() const { return (Words[1] >> 16) == TExecuteLine::kSoundIdentifier; }
  uint16_t SoundIdentifier() const { return static_cast<uint16_t>(Words[1] & 0xFFFF); }
  TGPStructure* SoundObject() const { return reinterpret_cast<TGPStructure*>(Words[2]); }
  int16_t X() const { return Half(3, 0); }
  int16_t Y() const { return Half(3, 1); }
  uint8_t Loop() const { return static_cast<uint8_t>(Half(4, 0)); }
  uint8_t Force() const { return static_cast<uint8_t>(Half(4, 1)); }

 private:
  int16_t Half(int word, int half) const {
    return static_cast<int16_t>((Words[word] >> (16 * half)) & 0xFFFF);
  }
};
