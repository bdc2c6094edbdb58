#include "data/component_text.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/resource_archive.h"
#include "platform/sys/text.h"

namespace {

// Deepest level that Record and Value accept, counted from 0. It bounds the reader's recursion, so
// hostile or damaged nesting ends in an error and not in stack exhaustion.
constexpr int kMaxDepth = 32;
constexpr char kHex[] = "0123456789ABCDEF";

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Identifiers may be dotted ("Font.Size", "Form.Handler").
bool IsIdentifier(std::string_view s) {
  // True at the beginning and just after a dot, where a digit or another dot is not allowed.
  // "Font.Size" passes; ".a", "a..b", "a." and "Font.2" fail, the trailing dot because start is
  // still true at the end.
  bool start = true;
  for (char c : s) {
    if (c == '.') {
      if (start) return false;
      start = true;
    } else if (start ? !IsIdentStart(c) : !IsIdentChar(c)) {
      return false;
    } else {
      start = false;
    }
  }
  return !s.empty() && !start;
}

bool IsReservedValue(std::string_view s) {
  return SameTextAscii(s, "True") || SameTextAscii(s, "False") || SameTextAscii(s, "nil");
}

// ---- Writer ----

class Writer {
 public:
  // Grows as the walk proceeds. After a throw it holds a partial record, so it is usable only when
  // Record has returned.
  std::string out;

  void Record(const TComponentRecord& r, int indent) {
    Indent(indent);
    out += (r.Flags & ffInline) ? "inline " : (r.Flags & ffInherited) ? "inherited " : "object ";
    // The prefix has one keyword for the flags, so unknown bits, or inline together with
    // inherited, could not be recovered from the text and are refused.
    if (r.Flags & ~(ffInherited | ffChildPos | ffInline)) throw EWriteError("Unknown filer flags");
    if (r.Flags & ffInline && r.Flags & ffInherited) throw EWriteError("Filer flags have no text form");
    Name(r.ClassName, "class name");
    if (!r.Name.empty()) {
      Name(r.Name, "component name");
      out += r.Name + ": ";
    }
    out += r.ClassName;
    // The position is written only under its flag, so a ChildPos set without ffChildPos is
    // dropped.
    if (r.Flags & ffChildPos) out += " [" + std::to_string(r.ChildPos) + "]";
    out += '\n';
    Properties(r.Properties, indent + 1);
    for (const auto& child : r.Children) Record(child, indent + 1);
    Indent(indent);
    out += "end\n";
  }

 private:
  void Indent(int n) { out.append(static_cast<size_t>(n) * 2, ' '); }

  // Guards names that go into the text unquoted: a space or punctuation mark in one would change
  // how the line is parsed.
  void Name(const std::string& name, const char* what) {
    if (!IsIdentifier(name)) throw EWriteError(std::string("Invalid ") + what + " \"" + name + "\"");
  }

  void Properties(const std::vector<TStreamProperty>& properties, int indent) {
    for (const auto& p : properties) {
      Name(p.Name, "property name");
      Indent(indent);
      out += p.Name + " = ";
      Value(p.Value, indent);
      out += '\n';
    }
  }

  void Real(double v, char suffix) {
    char buffer[64];
    // Without a precision argument, to_chars gives the shortest digits that read back as the same
    // double, at most 24 characters, so the buffer cannot overflow.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, end);
    // Keeps a whole number recognisable as a float: 3 becomes "3.0", since a bare "3" would be
    // read as an integer.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out += text;
    if (suffix) out += suffix;
  }

  // Bits of a value that has no decimal form (infinities, NaNs), most significant first.
  void Raw(uint64_t bits, int digits, char suffix) {
    out += '!';
    // Walks from the top nibble down: with 8 digits the shifts run 28, 24 and so on to 0.
    for (int i = digits; i-- > 0;) out += kHex[(bits >> (4 * i)) & 15];
    out += suffix;
  }

  void Value(const TStreamValue& v, int indent) {
    switch (v.Type) {
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        if (TStreamValue::Integer(v.Int).Type != v.Type)
          throw EWriteError("Integer not in its smallest form");
        out += std::to_string(v.Int);
        break;
      case TValueType::vaExtended: {
        double d = ExtendedToDouble(v.Extended);
        if (std::isfinite(d) && DoubleToExtended(d) == v.Extended) {
          Real(d, 0);
        } else {
          out += '!';
          for (size_t i = 10; i-- > 0;) {
            out += kHex[v.Extended[i] >> 4];
            out += kHex[v.Extended[i] & 15];
          }
        }
        break;
      }
      case TValueType::vaSingle:
        if (std::isfinite(v.Real))
          Real(v.Real, 's');
        else
          Raw(std::bit_cast<uint32_t>(static_cast<float>(v.Real)), 8, 's');
        break;
      case TValueType::vaDouble:
      case TValueType::vaDate: {
        char suffix = v.Type == TValueType::vaDouble ? 'r' : 't';
        if (std::isfinite(v.Real))
          Real(v.Real, suffix);
        else
          Raw(std::bit_cast<uint64_t>(v.Real), 16, suffix);
        break;
      }
      case TValueType::vaCurrency: {
        uint64_t magnitude = v.Int < 0 ? 0 - static_cast<uint64_t>(v.Int) : static_cast<uint64_t>(v.Int);
        std::string fraction = std::to_string(magnitude % 10000);
        out += (v.Int < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." +
               std::string(4 - fraction.size(), '0') + fraction + "c";
        break;
      }
      case TValueType::vaString:
      case TValueType::vaLString:
        if (TStreamValue::String(v.Text).Type != v.Type)
          throw EWriteError("String not in its canonical form");
        Quoted(v.Text);
        break;
      case TValueType::vaWString:
      case TValueType::vaUTF8String:
        throw EWriteError("Wide and UTF-8 string values have no text form");
      case TValueType::vaIdent:
        if (!IsIdentifier(v.Text) || IsReservedValue(v.Text))
          throw EWriteError("Invalid identifier value \"" + v.Text + "\"");
        out += v.Text;
        break;
      case TValueType::vaFalse:
        out += "False";
        break;
      case TValueType::vaTrue:
        out += "True";
        break;
      case TValueType::vaNil:
        out += "nil";
        break;
      case TValueType::vaSet:
        out += '[';
        for (size_t i = 0; i < v.Names.size(); ++i) {
          Name(v.Names[i], "set member");
          if (i) out += ", ";
          out += v.Names[i];
        }
        out += ']';
        break;
      case TValueType::vaList:
        out += "(";
        for (const auto& item : v.List) {
          out += '\n';
          Indent(indent + 1);
          Value(item, indent + 1);
        }
        out += ")";
        break;
      case TValueType::vaBinary:
        out += '{';
        for (size_t i = 0; i < v.Bytes.size(); ++i) {
          if (i % 32 == 0) {
            out += '\n';
            Indent(indent + 1);
          }
          out += kHex[v.Bytes[i] >> 4];
          out += kHex[v.Bytes[i] & 15];
        }
        out += '}';
        break;
      case TValueType::vaCollection:
        out += '<';
        for (const auto& item : v.Items) {
          out += '\n';
          Indent(indent + 1);
          out += "item";
          if (item.HasOrder) out += " [" + std::to_string(item.Order) + "]";
          out += '\n';
          Properties(item.Properties, indent + 2);
          Indent(indent + 1);
          out += "end";
        }
        out += '>';
        break;
      case TValueType::vaNull:
        throw EWriteError("A value cannot be null");
    }
  }

  void Quoted(const std::string& s) {
    // Without this the loop would write nothing and leave the property with no value after its
    // "=".
    if (s.empty()) {
      out += "''";
      return;
    }
    bool in_quotes = false;
    for (char c : s) {
      // Bytes of 128 and up would be negative where char is signed and would pass the test below
      // 32; as unsigned they go out unchanged inside quotes.
      auto u = static_cast<unsigned char>(c);
      // Control characters leave the quotes and become decimal codes, because the reader rejects a
      // line break inside quotes. "a", a line feed and "b" give 'a'#10'b'. A code is always
      // followed by a quote, another # or the end of the string, so a digit in the text cannot
      // extend it.
      if (u < 32 || u == 127) {
        if (in_quotes) out += '\'';
        in_quotes = false;
        out += '#' + std::to_string(u);
        continue;
      }
      if (!in_quotes) out += '\'';
      in_quotes = true;
      out += c;
      // A quote inside the string is doubled: it's becomes 'it''s'.
      if (c == '\'') out += '\'';
    }
    if (in_quotes) out += '\'';
  }
};

// ---- Reader ----

class Reader {
 public:
  // Keeps a view and no copy, so the characters must outlive the Reader.
  explicit Reader(std::string_view text) : text_(text) {}

  std::vector<TComponentRecord> Records() {
    std::vector<TComponentRecord> records;
    SkipSpace();
    // Relies on SkipSpace having run first: trailing blank lines would otherwise start another
    // record and fail.
    while (pos_ < text_.size()) {
      records.push_back(Record(0));
      SkipSpace();
    }
    return records;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) { throw ETextError(line_, what); }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  // Skips blanks, then returns the next character without consuming it. End of text gives '\0',
  // which a NUL in the text gives too, so loops that must stop at the end test pos_ themselves.
  char Peek() {
    SkipSpace();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  // Peeks across line breaks first, so a missing character is reported at the line of the next
  // token, which can be below the line that lacks it.
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++pos_;
  }

  std::string Identifier() {
    SkipSpace();
    size_t start = pos_;
    while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.')) ++pos_;
    std::string id(text_.substr(start, pos_ - start));
    // The scan takes digits and dots freely and leaves the shape to IsIdentifier, which also
    // catches an empty match.
    if (!IsIdentifier(id)) Fail("identifier expected");
    return id;
  }

  // Consumes the keyword when it comes next as a whole word (unless only peeking).
  bool Keyword(std::string_view word, bool consume = true) {
    SkipSpace();
    // The comparison is exact, so "End" is not a keyword. The check of the following character
    // keeps "endpoint" and "end.x" from matching "end".
    if (text_.substr(pos_, word.size()) != word) return false;
    size_t after = pos_ + word.size();
    if (after < text_.size() && (IsIdentChar(text_[after]) || text_[after] == '.')) return false;
    if (consume) pos_ = after;
    return true;
  }

  // True when a property assignment ("Name =") comes next. A property may be called like a
  // keyword ("end", "object", "inherited"): only what follows the word tells them apart.
  bool PropertyNext() {
    SkipSpace();
    size_t at = pos_;
    while (at < text_.size() && (IsIdentChar(text_[at]) || text_[at] == '.')) ++at;
    if (at == pos_) return false;
    while (at < text_.size() &&
           (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\r' || text_[at] == '\n'))
      ++at;
    return at < text_.size() && text_[at] == '=';
  }

  // Goes through Number, so "[$10]" gives 16 and "[1.5]" is refused.
  int64_t BracketInteger() {
    Expect('[');
    TStreamValue v = Number();
    if (!v.IsInteger()) Fail("integer expected");
    Expect(']');
    return v.Int;
  }

  TComponentRecord Record(int depth) {
    // The outermost record is depth 0 and its values start at the record's own depth, so nested
    // objects and nested lists draw on the same limit.
    if (depth > kMaxDepth) Fail("objects nested too deeply");
    TComponentRecord r;
    if (Keyword("inherited"))
      r.Flags = ffInherited;
    else if (Keyword("inline"))
      r.Flags = ffInline;
    else if (!Keyword("object"))
      Fail("'object' expected");
    std::string first = Identifier();
    // The first word is the component name only if a colon follows; otherwise the record is
    // unnamed and the word is its class.
    if (Peek() == ':') {
      ++pos_;
      r.Name = first;
      r.ClassName = Identifier();
    } else {
      r.ClassName = first;
    }
    if (Peek() == '[') {
      r.Flags |= ffChildPos;
      r.ChildPos = BracketInteger();
    }
    while (true) {
      SkipSpace();
      // Must come before the keyword tests, so that "end = 1" is stored as a property and does not
      // close the record.
      if (PropertyNext()) {
        r.Properties.push_back(Property(depth));
        continue;
      }
      if (Keyword("end")) return r;
      // Only peeks, because the nested Record call consumes the keyword itself to set the flags.
      if (Keyword("object", false) || Keyword("inherited", false) || Keyword("inline", false)) {
        r.Children.push_back(Record(depth + 1));
        continue;
      }
      if (pos_ >= text_.size()) Fail("'end' expected");
      // No "=" follows the next word here, so this call always throws, with Property choosing the
      // message that fits.
      r.Properties.push_back(Property(depth));
    }
  }

  TStreamProperty Property(int depth) {
    TStreamProperty p;
    p.Name = Identifier();
    Expect('=');
    p.Value = Value(depth);
    return p;
  }

  TStreamValue Value(int depth) {
    if (depth > kMaxDepth) Fail("values nested too deeply");
    char c = Peek();
    if (c == '\'' || c == '#') return TStreamValue::String(StringValue());
    if (c == '-' || c == '+' || c == '$' || (c >= '0' && c <= '9')) return Number();
    if (c == '!') return RawValue();
    if (c == '[') return SetValue();
    if (c == '(') return ListValue(depth);
    if (c == '{') return BinaryValue();
    if (c == '<') return CollectionValue(depth);
    std::string id = Identifier();
    if (SameTextAscii(id, "True")) return TStreamValue::Boolean(true);
    if (SameTextAscii(id, "False")) return TStreamValue::Boolean(false);
    if (SameTextAscii(id, "nil")) return TStreamValue{};
    return TStreamValue::Ident(id);
  }

  // Quoted pieces and #nn codes written next to each other are one string; a "+" joins the next
  // piece wherever it stands. Pieces apart are separate values (the items of a list).
  std::string StringValue() {
    std::string s;
    SkipSpace();
    while (true) {
      const char c = pos_ < text_.size() ? text_[pos_] : '\0';
      if (c == '\'') {
        ++pos_;
        while (true) {
          if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("unterminated string");
          if (text_[pos_] == '\'') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              s += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          s += text_[pos_++];
        }
      } else if (c == '#') {
        ++pos_;
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        int code = 0;
        auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, code);
        if (ec != std::errc() || start == pos_ || code > 255) Fail("character code expected");
        s += static_cast<char>(code);
      } else {
        const size_t before = pos_;
        const int lineBefore = line_;
        bool joined = Peek() == '+';
        if (joined) {
          ++pos_;
          joined = Peek() == '\'' || Peek() == '#';
        }
        if (!joined) {
          pos_ = before;  // what follows is the next value's ("+1" in a list is a number)
          line_ = lineBefore;
          return s;
        }
      }
    }
  }

  TStreamValue Number() {
    SkipSpace();
    size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
    bool hex = pos_ < text_.size() && text_[pos_] == '$';
    if (hex) ++pos_;
    auto in_number = [&](size_t i) {
      char ch = text_[i];
      if (hex) return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
      bool exponent_sign = (ch == '-' || ch == '+') && (text_[i - 1] == 'e' || text_[i - 1] == 'E');
      return (ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' || exponent_sign;
    };
    while (pos_ < text_.size() && in_number(pos_)) ++pos_;
    std::string token(text_.substr(start, pos_ - start));
    char suffix = 0;
    if (pos_ < text_.size() && text_[pos_] && std::strchr("srtc", text_[pos_]) && !hex)
      suffix = text_[pos_++];
    if (pos_ < text_.size() && IsIdentChar(text_[pos_])) Fail("invalid number");
    if (hex || (token.find_first_of(".eE") == std::string::npos && !suffix)) {
      std::string digits = token;
      bool negative = !digits.empty() && digits[0] == '-';
      if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.erase(0, 1);
      if (hex) digits.erase(0, 1);
      uint64_t magnitude = 0;
      auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, hex ? 16 : 10);
      if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        Fail("invalid integer");
      if (magnitude > (negative ? uint64_t{1} << 63 : uint64_t(INT64_MAX))) Fail("integer out of range");
      return TStreamValue::Integer(negative ? static_cast<int64_t>(0 - magnitude)
                                            : static_cast<int64_t>(magnitude));
    }
    if (suffix == 'c') return Currency(token);
    char* end = nullptr;
    double d = std::strtod(token.c_str(), &end);
    if (token.empty() || end != token.c_str() + token.size()) Fail("invalid number");
    TStreamValue v;
    v.Real = d;
    switch (suffix) {
      case 's':
        v.Type = TValueType::vaSingle;
        break;
      case 'r':
        v.Type = TValueType::vaDouble;
        break;
      case 't':
        v.Type = TValueType::vaDate;
        break;
      default:
        return TStreamValue::Float(d);
    }
    return v;
  }

  TStreamValue Currency(const std::string& token) {
    // Exact: whole part and up to four fraction digits, in ten-thousandths.
    size_t dot = token.find('.');
    std::string whole = token.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : token.substr(dot + 1);
    bool negative = !whole.empty() && whole[0] == '-';
    if (!whole.empty() && (whole[0] == '-' || whole[0] == '+')) whole.erase(0, 1);
    if (fraction.size() > 4 || whole.empty()) Fail("invalid currency");
    fraction.append(4 - fraction.size(), '0');
    uint64_t w = 0, f = 0;
    auto r1 = std::from_chars(whole.data(), whole.data() + whole.size(), w);
    auto r2 = std::from_chars(fraction.data(), fraction.data() + fraction.size(), f);
    // The whole 64-bit range: down to -922337203685477.5808c, up to 922337203685477.5807c.
    const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t(INT64_MAX);
    if (r1.ec != std::errc() || r1.ptr != whole.data() + whole.size() || r2.ec != std::errc() ||
        r2.ptr != fraction.data() + fraction.size() || w > limit / 10000 || w * 10000 > limit - f)
      Fail("invalid currency");
    TStreamValue v;
    v.Type = TValueType::vaCurrency;
    const uint64_t magnitude = w * 10000 + f;
    v.Int = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return v;
  }

  // !hex: 20 digits for an extended value, 8 with "s" for a single, 16 with "r" or "t".
  TStreamValue RawValue() {
    Expect('!');
    std::vector<uint8_t> nibbles;
    while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_])) &&
           nibbles.size() < 20) {
      const char c = platform::UpperAscii(text_[pos_++]);
      nibbles.push_back(static_cast<uint8_t>(std::strchr(kHex, c) - kHex));
    }
    char suffix = pos_ < text_.size() ? text_[pos_] : '\0';
    uint64_t bits = 0;
    for (size_t i = 0; i < nibbles.size() && i < 16; ++i) bits = bits << 4 | nibbles[i];
    TStreamValue v;
    if (nibbles.size() == 8 && suffix == 's') {
      v.Type = TValueType::vaSingle;
      v.Real = std::bit_cast<float>(static_cast<uint32_t>(bits));
    } else if (nibbles.size() == 16 && (suffix == 'r' || suffix == 't')) {
      v.Type = suffix == 'r' ? TValueType::vaDouble : TValueType::vaDate;
      v.Real = std::bit_cast<double>(bits);
    } else if (nibbles.size() == 20) {
      v.Type = TValueType::vaExtended;
      for (size_t i = 0; i < 10; ++i)
        v.Extended[9 - i] = static_cast<uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
      return v;
    } else {
      Fail("raw value of 20 digits, 8 digits and s, or 16 digits and r or t expected");
    }
    ++pos_;
    return v;
  }

  TStreamValue SetValue() {
    Expect('[');
    std::vector<std::string> names;
    // Tested apart so that "[]" gives an empty set; after a comma a name is required.
    if (Peek() != ']') {
      names.push_back(Identifier());
      while (Peek() == ',') {
        ++pos_;
        names.push_back(Identifier());
      }
    }
    Expect(']');
    return TStreamValue::Set(std::move(names));
  }

  TStreamValue ListValue(int depth) {
    Expect('(');
    TStreamValue v;
    v.Type = TValueType::vaList;
    while (Peek() != ')') {
      // At the end of the text Peek keeps returning '\0', so without this check the missing
      // parenthesis would surface as a misleading identifier error.
      if (pos_ >= text_.size()) Fail("')' expected");
      v.List.push_back(Value(depth + 1));
    }
    ++pos_;
    return v;
  }

  TStreamValue BinaryValue() {
    Expect('{');
    TStreamValue v;
    v.Type = TValueType::vaBinary;
    while (Peek() != '}') {
      if (pos_ + 1 >= text_.size()) Fail("'}' expected");
      const char* hi = std::strchr(kHex, platform::UpperAscii(text_[pos_]));
      const char* lo = std::strchr(kHex, platform::UpperAscii(text_[pos_ + 1]));
      if (!text_[pos_] || !text_[pos_ + 1] || !hi || !lo) Fail("hexadecimal digits expected");
      v.Bytes.push_back(static_cast<uint8_t>((hi - kHex) * 16 + (lo - kHex)));
      pos_ += 2;
    }
    ++pos_;
    return v;
  }

  TStreamValue CollectionValue(int depth) {
    Expect('<');
    TStreamValue v;
    v.Type = TValueType::vaCollection;
    while (Peek() != '>') {
      if (!Keyword("item")) Fail("'item' expected");
      TCollectionItem item;
      if (Peek() == '[') {
        item.HasOrder = true;
        item.Order = BracketInteger();
      }
      while (!Keyword("end")) {
        if (pos_ >= text_.size()) Fail("'end' expected");
        // One level deeper than the collection, so collections nested through item properties also
        // reach the depth limit.
        item.Properties.push_back(Property(depth + 1));
      }
      v.Items.push_back(std::move(item));
    }
    ++pos_;
    return v;
  }

  std::string_view text_;
  size_t pos_ = 0;
  // Counted from 1 and advanced in SkipSpace alone, so code that moves pos_ elsewhere must not
  // step over a line break.
  int line_ = 1;
};

}  // namespace

ETextError::ETextError(int line, const std::string& what)
    : EReadError("Line " + std::to_string(line) + ": " + what), Line(line) {}

// Records follow one another at indent 0 with no separator, and an empty vector gives an empty
// string. If one record throws, the caller gets none of the text.
std::string ComponentRecordsToText(const std::vector<TComponentRecord>& records) {
  Writer writer;
  for (const auto& record : records) writer.Record(record, 0);
  return writer.out;
}

std::vector<TComponentRecord> ComponentRecordsFromText(std::string_view text) {
  return Reader(text).Records();
}
