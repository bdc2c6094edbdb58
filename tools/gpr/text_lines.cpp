/*
 * Converts values to and from the escaped text of the source forms, and cuts that text into lines,
 * pairs, tokens and numbers. Reading starts with SplitSource, whose lines go on to SplitPair or
 * Tokens; the line number travels along so that ParseInt and ParseDouble can report through
 * SourceError. SplitPair already unescapes its value, while Tokens returns raw pieces that the
 * caller has to unescape. Malformed escapes and numbers raise EGprError.
 */
#include "text_lines.h"

#include <charconv>
#include <cstdlib>

#include "archive_files.h"
#include "platform/sys/text.h"

std::string Escape(std::string_view text, bool spaces) {
  static const char kHex[] = "0123456789ABCDEF";
  // An empty token still has to be a token.
  if (spaces && text.empty()) return "\\0";
  std::string out;
  for (char c : text) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative, pass the test
    // below 0x20 and index kHex out of range.
    auto b = static_cast<uint8_t>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // With `spaces`, "a b" becomes a\x20b, which Tokens keeps in one piece.
        if (b < 0x20 || b == 0x7F || (spaces && c == ' ')) {
          out += "\\x";
          out += kHex[b >> 4];
          out += kHex[b & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string EscapedText(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  auto hex = [&](uint8_t b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      if (b == '\\')
        out += "\\\\";
      else if (b < 0x20 || b == 0x7F)
        hex(b);
      else
        out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence is kept as it is.
    const size_t n = platform::Utf8SequenceLength(text, i);
    // A byte that starts no valid sequence is escaped alone and the scan resumes at the very next
    // byte, so readable text after it survives.
    if (n == 0) {
      hex(b);
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) throw EGprError("escape at the end of \"" + std::string(text) + "\"");
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      // Adds no byte: this marks an empty token, while a real zero byte is written \x00.
      case '0':
        break;
      case 'x': {
        unsigned v = 0;
        if (i + 2 >= text.size()) throw EGprError("short \\x escape in \"" + std::string(text) + "\"");
        auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
        // from_chars stops quietly at the first non-digit: for \x4G it reads 4 and ends one
        // character short, which only the pointer test catches.
        if (ec != std::errc() || p != text.data() + i + 3)
          throw EGprError("bad \\x escape in \"" + std::string(text) + "\"");
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      default:
        throw EGprError("unknown escape in \"" + std::string(text) + "\"");
    }
  }
  return out;
}

std::vector<TTextLine> SplitSource(std::string_view text) {
  std::vector<TTextLine> lines;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are dropped, so that messages give the line's place
    // in the source text.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos || line[indent] == '#') continue;
    lines.push_back({number, static_cast<int>(indent), std::string(line.substr(indent))});
  }
  return lines;
}

bool SplitPair(std::string_view line, std::string& name, std::string& value) {
  // Later separators stay in the value: "a = b = c" gives "a" and "b = c".
  size_t at = line.find(" = ");
  if (at == std::string_view::npos) {
    // "Name =" with nothing after it is an empty value.
    if (line.size() >= 2 && line.substr(line.size() - 2) == " =") {
      name = std::string(line.substr(0, line.size() - 2));
      value.clear();
      return true;
    }
    return false;
  }
  name = std::string(line.substr(0, at));
  value = Unescape(line.substr(at + 3));
  return true;
}

// A run of spaces separates once, so no token is empty. Quotes do not group, so spaces inside a
// quoted string must be escaped.
std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) tokens.emplace_back(line.substr(start, i - start));
  }
  return tokens;
}

void SourceError(const TTextLine& where, const std::string& message) {
  throw EGprError("line " + std::to_string(where.Number) + ": " + message);
}

int32_t ParseInt(std::string_view text, const TTextLine& where) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The range spans signed and unsigned 32-bit spellings: 4294967295 is accepted and returned as
  // -1.
  if (ec != std::errc() || p != text.data() + text.size() || v < INT32_MIN || v > UINT32_MAX)
    SourceError(where, "not an integer: \"" + std::string(text) + "\"");
  return static_cast<int32_t>(v);
}

double ParseDouble(std::string_view text, const TTextLine& where) {
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size())
    SourceError(where, "not a number: \"" + std::string(text) + "\"");
  return v;
}

std::string FormatDouble(double v) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 stays "0.1"; 32 characters hold the longest result.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}
