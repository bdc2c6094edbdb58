/*
 * Builds JSON values and writes them as text. Push and Set grow a tree of nested values, and Dump
 * walks it recursively, with each level appending to the same string. Texts and object keys alike
 * go through JsonQuote, which uses Utf8Length to choose between copying a whole sequence and
 * escaping a single byte.
 */
#include "json.h"

#include <charconv>
#include <cmath>

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when there is none.
size_t Utf8Length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i);
  size_t n;
  uint32_t cp;
  // C0 and C1 could start nothing but overlong forms and are refused here, so the check further
  // down needs no two-byte case.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else
    return 0;
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

void AppendEscape(std::string& out, uint32_t cp) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[(cp >> 4) & 0xF];
  out += kHex[cp & 0xF];
}

}  // namespace

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      switch (b) {
        case '"':
          out += "\\\"";
          break;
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
          if (b < 0x20 || b == 0x7F)
            AppendEscape(out, b);
          else
            out += static_cast<char>(b);
      }
      ++i;
    } else if (size_t n = Utf8Length(s, i)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      // Moves on by one byte only, so a valid sequence starting right after a stray byte is still
      // recognised.
      AppendEscape(out, b);
      ++i;
    }
  }
  out += '"';
  return out;
}

Json& Json::Push(Json v) {
  // std::get throws when the value is not an array; Push never converts it. The returned reference
  // holds until the next Push.
  auto& array = std::get<Array>(value_);
  array.push_back(std::move(v));
  return array.back();
}

Json& Json::Set(std::string key, Json v) {
  auto& object = std::get<Object>(value_);
  // Existing keys are not searched, so setting a key twice prints it twice.
  object.emplace_back(std::move(key), std::move(v));
  return object.back().second;
}

std::string Json::Dump() const {
  std::string out;
  DumpTo(out);
  return out;
}

void Json::DumpTo(std::string& out) const {
  struct Visitor {
    std::string& out;
    void operator()(std::nullptr_t) { out += "null"; }
    void operator()(bool v) { out += v ? "true" : "false"; }
    void operator()(int64_t v) { out += std::to_string(v); }
    void operator()(double v) {
      // JSON has no way to write infinity or NaN.
      if (!std::isfinite(v)) {
        out += "null";
        return;
      }
      char buf[32];
      // Gives the shortest digits that read back to the same double, whatever the locale. No
      // terminating zero is written, hence the append up to `end`.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
      out.append(buf, end);
    }
    void operator()(const std::string& v) { out += JsonQuote(v); }
    void operator()(const Array& v) {
      out += '[';
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        v[i].DumpTo(out);
      }
      out += ']';
    }
    void operator()(const Object& v) {
      out += '{';
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        out += JsonQuote(v[i].first);
        out += ": ";
        v[i].second.DumpTo(out);
      }
      out += '}';
    }
  };
  std::visit(Visitor{out}, value_);
}
