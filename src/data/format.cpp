/*
 * Expands a text pattern in one pass from left to right, copying ordinary characters and replacing
 * each placeholder with text made from an argument. Index, alignment, width and precision are
 * parsed in that fixed order; numbers then go through Digits, and Pad brings the result to its
 * width. A malformed pattern or an unsuitable argument throws, so no partly filled text is
 * returned.
 */
#include "data/format.h"

#include <cctype>
#include <vector>

#include "platform/sys/text.h"

namespace {

// Reads a run of digits at `at`; -1 when there is none.
int ReadNumber(std::string_view p, size_t& at) {
  if (at >= p.size() || !std::isdigit(static_cast<unsigned char>(p[at]))) return -1;
  int value = 0;
  while (at < p.size() && std::isdigit(static_cast<unsigned char>(p[at])))
    value = value * 10 + (p[at++] - '0');
  return value;
}

// A missing width arrives as -1 and adds nothing; a text longer than the width stays whole.
std::string Pad(std::string text, int width, bool left) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    const std::string fill(static_cast<size_t>(width) - text.size(), ' ');
    text = left ? text + fill : fill + text;
  }
  return text;
}

std::string Digits(int64_t value, char type, int precision) {
  std::string digits;
  const bool negative = value < 0 && type != 'x';
  // Negating in unsigned arithmetic also covers the smallest int64_t, whose magnitude does not fit
  // the signed type.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (type == 'u' && value < 0) magnitude = static_cast<uint32_t>(value);
  const unsigned base = type == 'x' ? 16 : 10;
  // Hexadecimal shows a negative number as its low 32 bits without a sign: -1 gives FFFFFFFF.
  if (type == 'x' && value < 0) magnitude = static_cast<uint32_t>(value);
  // The body runs before the test so that 0 still yields one digit.
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  // Zeros go in before the sign is added, so -7 with precision 3 becomes "-007".
  if (precision > 0 && static_cast<int>(digits.size()) < precision)
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

}  // namespace

std::string Format(std::string_view pattern, const std::vector<TFormatArg>& args) {
  std::string out;
  size_t next = 0;
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%') {
      out += pattern[at];
      continue;
    }
    if (++at >= pattern.size()) throw EFormatError("Format string ends after %");
    if (pattern[at] == '%') {
      out += '%';
      continue;
    }
    size_t index = next;
    const size_t start = at;
    int number = ReadNumber(pattern, at);
    if (number >= 0 && at < pattern.size() && pattern[at] == ':') {
      index = static_cast<size_t>(number);
      ++at;
    } else {
      // Digits without a ":" were the width, so "%5d" goes back and reads the 5 again below.
      at = start;
    }
    const bool left = at < pattern.size() && pattern[at] == '-';
    if (left) ++at;
    const int width = ReadNumber(pattern, at);
    int precision = -1;
    if (at < pattern.size() && pattern[at] == '.') {
      ++at;
      precision = ReadNumber(pattern, at);
    }
    if (at >= pattern.size()) throw EFormatError("Format string ends inside a placeholder");
    const char type = platform::LowerAscii(pattern[at]);
    if (index >= args.size()) throw EFormatError("Format needs more arguments than it was given");
    const TFormatArg& arg = args[index];
    // An explicit index moves the sequence too: after "%1:s" a plain "%s" takes argument 2.
    next = index + 1;
    if (type == 'd' || type == 'u' || type == 'x') {
      const auto* value = std::get_if<int64_t>(&arg);
      if (!value) throw EFormatError("Format expects a number for %" + std::string(1, pattern[at]));
      out += Pad(Digits(*value, type, precision), width, left);
    } else if (type == 's') {
      const auto* value = std::get_if<std::string>(&arg);
      if (!value) throw EFormatError("Format expects a text for %" + std::string(1, pattern[at]));
      std::string text = *value;
      // Cutting comes before padding: "%-6.3s" turns "abcdef" into "abc" and three spaces.
      if (precision >= 0 && static_cast<int>(text.size()) > precision)
        text.resize(static_cast<size_t>(precision));
      out += Pad(std::move(text), width, left);
    } else {
      throw EFormatError("Format does not know %" + std::string(1, pattern[at]));
    }
  }
  return out;
}

std::string Format(std::string_view pattern, std::initializer_list<TFormatArg> args) {
  return Format(pattern, std::vector<TFormatArg>(args));
}
