/*
 * Reads and writes compiled scripts and gives the interpreter bounded access to their words.
 * ReadCompiledScript turns the numeric event of each section into its name and stores the words as
 * a TGPCodeLine, and WriteCompiledScript maps the names back. While a line runs, its IP is the
 * only state that moves, and Next, Skip and NextString keep it between 0 and Size().
 */
#include "script/formats/compiled_script.h"

#include <cstring>

#include "data/byte_stream.h"

namespace {
constexpr char kSignature[4] = {'_', 'C', 'P', 'C'};
}

int32_t ScriptEventIndex(std::string_view name) {
  for (size_t i = 0; i < kScriptEventNames.size(); ++i)
    if (kScriptEventNames[i] == name) return static_cast<int32_t>(i + 1);
  return 0;
}

int32_t TGPCodeLine::Next() {
  if (IP < 0 || IP >= Size()) return 0;
  return Words[static_cast<size_t>(IP++)];
}

int32_t TGPCodeLine::Peek(int32_t k) const {
  int64_t at = int64_t{IP} + k;
  if (at < 0 || at >= Size()) return 0;
  return Words[static_cast<size_t>(at)];
}

void TGPCodeLine::Skip(int32_t k) {
  int64_t at = int64_t{IP} + k;
  // A negative k moves back, and landing exactly on Size() is allowed as the end of the line;
  // other targets outside the line leave IP unchanged.
  if (at >= 0 && at <= Size()) IP = static_cast<int32_t>(at);
}

std::string TGPCodeLine::NextString() {
  int32_t length = Next();
  if (length <= 0) return {};
  // A length beyond what the line holds reads only what is there.
  int64_t words = (int64_t{length} + 3) / 4;
  std::string text;
  for (int64_t w = 0; w < words && IP < Size(); ++w) {
    uint32_t word = static_cast<uint32_t>(Next());
    for (int b = 0; b < 4; ++b) {
      if (static_cast<int64_t>(w * 4 + b) >= length) break;
      // Characters past the limit are dropped, but their words are still consumed, so IP ends up
      // behind the whole string. A length of 5 takes two words and uses one byte of the second.
      if (text.size() < kMaxInlineString) text.push_back(static_cast<char>(word >> (8 * b)));
    }
  }
  return text;
}

// "ABCDE" becomes 5, 0x44434241, 0x45; an empty text becomes the single word 0.
std::vector<int32_t> EncodeInlineString(std::string_view text) {
  text = text.substr(0, kMaxInlineString);
  std::vector<int32_t> words{static_cast<int32_t>(text.size())};
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t word = 0;
    for (size_t b = 0; b < 4 && i + b < text.size(); ++b)
      word |= uint32_t{static_cast<uint8_t>(text[i + b])} << (8 * b);
    words.push_back(static_cast<int32_t>(word));
  }
  return words;
}

const TGPCodeLine* TCompiledScript::FindLine(std::string_view eventName) const {
  for (const auto& [name, line] : Lines)
    if (name == eventName) return &line;
  return nullptr;
}

TCompiledScript ReadCompiledScript(TStream& stream) {
  char signature[4];
  stream.ReadBuffer(signature, sizeof signature);
  if (std::memcmp(signature, kSignature, sizeof signature) != 0) throw EScriptSignature();
  TCompiledScript script;
  int32_t sections = stream.ReadI32();
  for (int32_t s = 0; s < sections; ++s) {
    int32_t event = stream.ReadI32();
    int32_t count = stream.ReadI32();
    // This check must come before the event number is used as an index into kScriptEventNames.
    if (event < 1 || event > static_cast<int32_t>(kScriptEventNames.size()))
      throw EReadError("Script event index out of range (" + std::to_string(event) + ")");
    if (count < 0) throw EReadError("Negative script word count");
    // The count is checked against what the stream holds before anything is allocated.
    std::vector<uint8_t> bytes = stream.ReadBytes(static_cast<size_t>(count) * 4);
    std::vector<int32_t> words(static_cast<size_t>(count));
    ByteReader reader(bytes);
    for (auto& w : words) w = reader.I32();
    std::string name(kScriptEventNames[static_cast<size_t>(event) - 1]);
    TGPCodeLine* line = nullptr;
    for (auto& [n, l] : script.Lines)
      if (n == name) line = &l;
    // The pointer into Lines is valid only until the next emplace_back, so it is looked up afresh
    // for each section.
    if (!line) line = &script.Lines.emplace_back(name, TGPCodeLine{}).second;
    *line = TGPCodeLine(std::move(words));
  }
  return script;
}

// Line names must come from kScriptEventNames: any other is written as event 0, which
// ReadCompiledScript rejects. IP is not saved.
std::vector<uint8_t> WriteCompiledScript(const TCompiledScript& script) {
  ByteWriter out;
  out.Bytes(kSignature, sizeof kSignature);
  out.I32(static_cast<int32_t>(script.Lines.size()));
  for (const auto& [name, line] : script.Lines) {
    out.I32(ScriptEventIndex(name));
    out.I32(line.Size());
    for (int32_t w : line.Words) out.I32(w);
  }
  return out.Take();
}

std::string ScriptEntryName(std::string_view fileName) {
  size_t slash = fileName.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  // The folder is cut off first, so a dot in it does not count. "a.gpc.bak" gives "a.bak", and
  // "x.ab" gives "x".
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string(name);
  std::string result(name.substr(0, dot));
  if (dot + 4 < name.size()) result += name.substr(dot + 4);
  return result;
}
