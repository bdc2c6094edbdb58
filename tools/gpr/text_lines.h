#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Helpers of the readable source forms: escaped values, indented lines, "Name = value" pairs.

// Escapes backslash, line breaks, tabs, other control bytes and (when `spaces`) spaces, so a
// value fits on one line or in one token (an empty token is "\0"); bytes above 0x7F pass
// unchanged.
std::string Escape(std::string_view text, bool spaces = false);
// Text from damaged data made safe to print on one line: control bytes and bytes that are not
// UTF-8 become \xHH, backslashes are doubled; readable text, other languages' included, stays.
std::string EscapedText(std::string_view text);
// The inverse of Escape; a malformed escape raises EGprError.
std::string Unescape(std::string_view text);

struct TTextLine {
  int Number = 0;    // 1-based, for messages
  int Indent = 0;    // leading spaces
  std::string Text;  // without the indentation and the line break
};
// Lines of a source text; empty lines and lines starting with "#" are dropped.
std::vector<TTextLine> SplitSource(std::string_view text);

// "Name = value" split at the first " = " (value unescaped); false when the line has none.
bool SplitPair(std::string_view line, std::string& name, std::string& value);
// Whitespace-separated tokens.
std::vector<std::string> Tokens(std::string_view line);

int32_t ParseInt(std::string_view text, const TTextLine& where);
double ParseDouble(std::string_view text, const TTextLine& where);
std::string FormatDouble(double v);
// Raises EGprError "line N: message".
[[noreturn]] void SourceError(const TTextLine& where, const std::string& message);
