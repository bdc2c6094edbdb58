#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/streams.h"

// Compiled scripts: named event handlers, each a line of 32-bit code words.

inline constexpr std::array<std::string_view, 13> kScriptEventNames = {
    "VAR",           "ONCREATE",          "ONMOVEENTER",      "ONMOVEEXIT", "ONROTATELEFT",
    "ONROTATERIGHT", "ONENLARGEVELOCITY", "ONREDUCEVELOCITY", "ONCARRION",  "ONVISIBLE",
    "ONCOLLISION",   "ONBIRTH",           "ONMODIFICATION"};

inline constexpr std::array<std::string_view, 7> kScriptTypeNames = {
    "INTEGER", "REAL", "STRING", "BOOLEAN", "CHAR", "TGPPHANTOM", "TGPOBJECT"};

// 1-based index of an event name, 0 when unknown.
int32_t ScriptEventIndex(std::string_view name);

// One event handler's code words and the reading position of the interpreter.
class TGPCodeLine {
 public:
  TGPCodeLine() = default;
  explicit TGPCodeLine(std::vector<int32_t> words) : Words(std::move(words)) {}

  int32_t Size() const { return static_cast<int32_t>(Words.size()); }
  // The word at IP, then IP + 1; at the end of the line 0, and IP stays.
  int32_t Next();
  // The word at IP + k without moving; 0 outside the line.
  int32_t Peek(int32_t k) const;
  // Advances IP by k when that stays within the line.
  void Skip(int32_t k);
  // An inline string: a length word n, then n characters packed four to a word (first
  // character in the low byte), at most 256 characters kept.
  std::string NextString();

  int32_t IP = 0;
  std::vector<int32_t> Words;
};

inline constexpr size_t kMaxInlineString = 256;
// The words of an inline string as NextString reads them.
std::vector<int32_t> EncodeInlineString(std::string_view text);

class EScriptSignature : public std::runtime_error {
 public:
  EScriptSignature() : std::runtime_error("TGPCode.LoadFromFile (Signature - Erroe)") {}
};

// The loaded script: event name and its line, in the order the events first appear.
struct TCompiledScript {
  std::vector<std::pair<std::string, TGPCodeLine>> Lines;

  // nullptr when the script has no handler of that name (exact comparison).
  const TGPCodeLine* FindLine(std::string_view eventName) const;
};

// Reads a compiled script at the stream's position. A section whose event repeats replaces the
// earlier section's words. A wrong signature raises EScriptSignature; an event index outside
// 1..13 or a negative word count raise EReadError, as does a stream that ends early.
TCompiledScript ReadCompiledScript(TStream& stream);
std::vector<uint8_t> WriteCompiledScript(const TCompiledScript& script);
// The entry name of a script in "Code_Unit": the file name without folder and without its first
// "." and the three characters after it.
std::string ScriptEntryName(std::string_view fileName);
