// Scripts in a small assembler: an event name on its own line, then its code words, one
// instruction to a line where the words decode as one; a quoted token stands for an inline
// string (length word and packed characters).
#include <sstream>

#include "archive_files.h"
#include "script/formats/compiled_script.h"
#include "source_forms.h"
#include "text_lines.h"

namespace {

// Reads code words and prints them; strings that encode back to the same words are quoted.
struct TPrinter {
  const std::vector<int32_t>& words;
  size_t at = 0;
  std::string line;

  bool Done() const { return at >= words.size(); }
  void Word() {
    if (!line.empty()) line += ' ';
    line += std::to_string(words[at++]);
  }
  // An inline string at `at` when it is written the canonical way.
  bool String() {
    if (Done()) return false;
    int32_t length = words[at];
    if (length < 0 || length > static_cast<int32_t>(kMaxInlineString)) return false;
    size_t count = 1 + (static_cast<size_t>(length) + 3) / 4;
    if (at + count > words.size()) return false;
    TGPCodeLine reader(std::vector<int32_t>(words.begin() + static_cast<ptrdiff_t>(at),
                                            words.begin() + static_cast<ptrdiff_t>(at + count)));
    std::string text = reader.NextString();
    if (EncodeInlineString(text) != reader.Words) return false;
    if (!line.empty()) line += ' ';
    line += '"' + Escape(text, true) + '"';
    at += count;
    return true;
  }
  // An operand: -1 and a constant, or a variable and a property name.
  void Operand() {
    if (Done()) return;
    if (words[at] == -1) {
      Word();
      if (!Done()) Word();
      return;
    }
    Word();
    if (!String() && !Done()) Word();
  }
  void Words(int n) {
    for (int i = 0; i < n && !Done(); ++i) Word();
  }
  // One instruction, as the interpreter would read it.
  void Instruction() {
    int32_t op = words[at];
    Word();
    if (op == 1111) {
      if (String()) Words(1);
      return;
    }
    if ((op != 6 && op != 7) || Done()) return;
    int32_t form = words[at];
    Words(2);  // form and variable
    if (op == 6 && (form == 1 || form == 3))
      Words(2);
    else if (op == 7 && form == 1) {
      bool constant = !Done() && words[at] == -1;
      Words(1);
      if (!constant) String();
      Words(constant ? 2 : 1);
    } else if (form == 2) {
      Operand();
      Operand();
    } else if (op == 7 && (form == 3 || form == 5)) {
      Operand();
      Operand();
      Operand();
    }
  }
};

}  // namespace

std::string ScriptToText(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  TCompiledScript script = ReadCompiledScript(stream);
  std::ostringstream out;
  out << "# Compiled script: event names, then their code words.\n";
  for (const auto& [name, line] : script.Lines) {
    out << name << '\n';
    TPrinter printer{line.Words, 0, {}};
    while (!printer.Done()) {
      printer.line.clear();
      printer.Instruction();
      out << "  " << printer.line << '\n';
    }
  }
  return out.str();
}

std::vector<uint8_t> ScriptFromText(std::string_view text) {
  TCompiledScript script;
  TGPCodeLine* current = nullptr;
  for (const auto& line : SplitSource(text)) {
    if (line.Indent == 0) {
      if (!ScriptEventIndex(line.Text)) SourceError(line, "unknown event \"" + line.Text + "\"");
      if (script.FindLine(line.Text)) SourceError(line, "event \"" + line.Text + "\" given twice");
      current = &script.Lines.emplace_back(line.Text, TGPCodeLine{}).second;
      continue;
    }
    if (!current) SourceError(line, "code words before the first event name");
    for (const auto& token : Tokens(line.Text)) {
      if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        std::string s = Unescape(std::string_view(token).substr(1, token.size() - 2));
        if (s.size() > kMaxInlineString) SourceError(line, "string longer than 256 characters");
        for (int32_t w : EncodeInlineString(s)) current->Words.push_back(w);
      } else {
        current->Words.push_back(ParseInt(token, line));
      }
    }
  }
  return WriteCompiledScript(script);
}
