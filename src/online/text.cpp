/*
 * String helpers that keep no state between calls: space clean-up, splitting and joining, number
 * parsing, form encoding and a formatted date. ParseInt holds the one check for numbers and
 * reports bad input as an empty optional; StrToInt turns that into an exception. Results are new
 * strings, so the views passed in need to live only for the call.
 */
#include "online/text.h"

#include <charconv>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace kolvatra {

std::string NormalizeSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingSpace = false;
  for (char c : text) {
    if (c == ' ') {
      // A space is only noted here and written before the next other character, so none is left at
      // either end: "  a   b " gives "a b".
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += c;
  }
  return out;
}

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += separator;
    out += lines[i];
  }
  return out;
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t pos; (pos = text.find(separator, start)) != std::string_view::npos; start = pos + 1)
    pieces.emplace_back(text.substr(start, pos - start));
  // Empty pieces between separators are kept: "a,,b," split at commas gives "a", "" and "b".
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  int32_t value = 0;
  // from_chars accepts no leading plus, hence its removal above. The end check refuses "12x", and
  // ec reports values beyond 32 bits.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int32_t StrToInt(std::string_view text) {
  if (const auto v = ParseInt(text)) return *v;
  throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // The shift below indexes kHex, so the byte must not be negative: 0xE9 becomes "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ShortDateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  std::ostringstream out;
  try {
    out.imbue(std::locale(""));
  } catch (const std::runtime_error&) {
    // An unknown locale in the environment: the classic form will do.
  }
  out << std::put_time(&tm, "%x");
  return out.str();
}

}  // namespace kolvatra
