#include "platform/sys/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/sys/paths.h"
#include "platform/sys/text.h"

namespace platform {
namespace {

// ParseRegText wants exactly this text on the first line that is not blank, and FormatRegText
// writes it.
constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// "a\\b\\\\c\\" -> "a\b\c": empty components are dropped.
std::string NormalizePath(std::string_view path) {
  std::string out;
  size_t start = 0;
  // The loop ends because start = end + 1 passes path.size() after the last component. An empty
  // path makes one round and adds nothing.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

// --- text form -------------------------------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class LineParser {
 public:
  LineParser(std::string_view line, int number) : s_(line), number_(number) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw ERegistryException("line " + std::to_string(number_) + ": " + what);
  }
  bool AtEnd() const { return pos_ >= s_.size(); }
  // The '\0' for the end cannot be mistaken for text, since ParseRegText rejects a line with a NUL
  // byte before parsing it.
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }
  std::string_view Rest() const { return s_.substr(pos_); }
  void Skip(size_t n) { pos_ += n; }
  // Moves on only when the whole token matches, so alternatives can be tried one after another at
  // the same position.
  bool Eat(std::string_view token) {
    if (s_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  void Expect(std::string_view token) {
    if (!Eat(token)) Fail("expected '" + std::string(token) + "'");
  }

  // Text up to `terminator`, with the escapes the .reg form uses; `\xHHHH` are UTF-16 units.
  std::string Escaped(char terminator) {
    std::string out;
    // A run of `\x` units is converted as a whole, so surrogate pairs join and a lone surrogate
    // becomes U+FFFD.
    std::u16string units;
    auto flushUnits = [&] {
      out += Utf8FromUtf16(units);
      units.clear();
    };
    while (true) {
      if (AtEnd()) Fail("unterminated text");
      char c = s_[pos_++];
      if (c == terminator) break;
      if (c != '\\') {
        flushUnits();
        out += c;
        continue;
      }
      if (AtEnd()) Fail("unterminated escape");
      c = s_[pos_++];
      if (c == 'x') {
        uint32_t unit = 0;
        int digits = 0;
        while (digits < 4 && !AtEnd() && HexDigit(s_[pos_]) >= 0)
          unit = unit * 16 + HexDigit(s_[pos_++]), ++digits;
        if (!digits) Fail("bad \\x escape");
        units += static_cast<char16_t>(unit);
        continue;
      }
      flushUnits();
      switch (c) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case '0':
          out += '\0';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'e':
          out += '\x1b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'v':
          out += '\v';
          break;
        default:
          out += c;
          break;  // \\ and \" and anything else stand for themselves
      }
    }
    flushUnits();
    return out;
  }

  uint32_t HexNumber(int maxDigits) {
    uint32_t v = 0;
    int digits = 0;
    while (digits < maxDigits && !AtEnd() && HexDigit(Peek()) >= 0)
      v = v * 16 + HexDigit(s_[pos_++]), ++digits;
    if (!digits) Fail("expected a hexadecimal number");
    return v;
  }

  uint32_t DecimalNumber() {
    uint32_t v = 0;
    int digits = 0;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9' && digits < 9)
      v = v * 10 + (s_[pos_++] - '0'), ++digits;
    if (!digits) Fail("expected a number");
    return v;
  }

  // "01,ff,0a" (possibly empty); a trailing "\" asks for the next line.
  bool HexBytes(std::vector<uint8_t>& out) {
    while (true) {
      while (Peek() == ' ' || Peek() == '\t') ++pos_;
      if (AtEnd()) return false;
      // Only a backslash that is the very last character asks for more; elsewhere HexNumber
      // rejects it. Bytes are appended to `out`, so a value grows over its continuation lines.
      if (Peek() == '\\' && pos_ + 1 == s_.size()) return true;
      out.push_back(static_cast<uint8_t>(HexNumber(2)));
      while (Peek() == ' ' || Peek() == '\t') ++pos_;
      if (AtEnd()) return false;
      if (!Eat(",")) Fail("expected ',' between bytes");
    }
  }

 private:
  std::string_view s_;
  int number_;
  size_t pos_ = 0;
};

// `closing` is the character that ends the text where it stands ('"', or ']' in a key path): it is
// escaped too, so the text reads back whole.
void AppendEscaped(std::string& out, std::string_view text, char closing = '"') {
  for (char c : text) {
    if (c == closing && c != '"') {
      out += '\\';
      out += c;
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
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
      case '\0':
        out += "\\0";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
}

// `lineStart` is where the entry began in `out`, so its name and type prefix count towards the
// width. Past 76 characters the line is broken after a comma with a backslash, which HexBytes
// takes as a request for the next line.
void AppendHexBytes(std::string& out, size_t lineStart, const std::vector<uint8_t>& bytes) {
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
    if (i + 1 < bytes.size()) {
      out += ',';
      if (out.size() - lineStart > 76) {
        out += "\\\n  ";
        // The two spaces just written belong to the new line, so its start lies two characters
        // back.
        lineStart = out.size() - 2;
      }
    }
  }
}

// --- files -----------------------------------------------------------------------------------

std::mutex gReporterMutex;
// ReportDamage calls it with gReporterMutex held, so a reporter must not call SetDamageReporter or
// cause another damage report itself.
Registry::DamageReporter gReporter;

void ReportDamage(const std::string& message) {
  std::lock_guard lock(gReporterMutex);
  if (gReporter)
    gReporter(message);
  else
    std::cerr << "tezbrolin: " << message << '\n';
}

// An advisory lock on a file beside the store (the store itself is replaced by rename, so it
// cannot carry the lock). flock belongs to an open file, so a second lock taken by the same
// process on a new descriptor would wait for itself: within the process the lock is counted
// instead, and a process-wide mutex keeps other threads out while it is held.
std::recursive_mutex gLockMutex;
// `depth` counts the StoreLock objects alive for one path; the descriptor is opened for the first
// and closed with the last.
struct HeldLock {
  int fd = -1;
  int depth = 0;
};
std::map<std::string, HeldLock> gHeldLocks;  // guarded by gLockMutex

int OpenAndLock(const std::string& storePath) {
  std::error_code ec;
  const auto dir = std::filesystem::path(storePath).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  const int fd = ::open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    throw ERegistryException("cannot create the lock of " + storePath + ": " + std::strerror(errno));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int err = errno;
      ::close(fd);
      throw ERegistryException("cannot lock " + storePath + ": " + std::strerror(err));
    }
  }
  return fd;
}

class StoreLock {
 public:
  explicit StoreLock(const std::string& storePath) : guard_(gLockMutex), path_(storePath) {
    HeldLock& held = gHeldLocks[path_];
    if (held.depth == 0) {
      try {
        held.fd = OpenAndLock(path_);
      } catch (...) {
        // Takes out the entry that the lookup above created, so that the map keeps only paths
        // whose lock is held.
        gHeldLocks.erase(path_);
        throw;
      }
    }
    ++held.depth;
  }
  ~StoreLock() {
    // The entry is there: a constructor that could not complete it has thrown, and then no
    // destructor runs.
    const auto it = gHeldLocks.find(path_);
    // Closing the descriptor gives up the flock; the .lock file itself stays in the folder.
    if (--it->second.depth == 0) {
      ::close(it->second.fd);
      gHeldLocks.erase(it);
    }
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> guard_;
  std::string path_;
};

struct LoadedFile {
  bool exists = false;
  std::string text;
  struct stat st {};
};

// Only ENOENT counts as "no store yet". Other errors throw, because an unreadable store taken for
// an empty one would be overwritten by the next save. The status comes from the open descriptor,
// so it belongs to the file being read even when another is renamed over the path meanwhile.
LoadedFile ReadWholeFile(const std::string& path) {
  LoadedFile f;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return f;
    throw ERegistryException("cannot open " + path + ": " + std::strerror(errno));
  }
  f.exists = true;
  ::fstat(fd, &f.st);
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw ERegistryException("cannot read " + path + ": " + std::strerror(err));
    }
    if (n == 0) break;
    f.text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return f;
}

// Repeats until everything is written, since one write() may take only a part. On failure the
// descriptor stays open; closing it is the caller's part.
void WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ERegistryException("cannot write " + path + ": " + std::strerror(errno));
    data.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// --- RegTree ---------------------------------------------------------------------------------

std::vector<RegKey>::iterator RegTree::LowerBound(std::string_view path) {
  // Gives the first key that is not less than `path`, which is also the place to insert it. This
  // needs keys_ in sorted order and a path already normalized.
  return std::lower_bound(keys_.begin(), keys_.end(), path,
                          [](const RegKey& k, std::string_view p) { return LessIgnoringCase(k.path, p); });
}

RegKey* RegTree::Find(std::string_view path) {
  const std::string p = NormalizePath(path);
  auto it = LowerBound(p);
  return (it != keys_.end() && SameTextAscii(it->path, p)) ? &*it : nullptr;
}

// The cast only shares the search: Find changes nothing, and the result is const again.
const RegKey* RegTree::Find(std::string_view path) const { return const_cast<RegTree*>(this)->Find(path); }

// Parents are not stored: a key exists when it is stored or when a stored key lies below it. So a
// store of deep keys holds each key once, not once for every level, and reading, writing and
// saving it stay linear in its size. Keys below one path are neighbours in the sorted vector.
RegTree::Range RegTree::Below(const std::string& prefix) const {
  auto first = std::lower_bound(keys_.begin(), keys_.end(), prefix, [](const RegKey& k, std::string_view p) {
    return LessIgnoringCase(k.path, p);
  });
  auto last = first;
  while (last != keys_.end() && StartsWithIgnoringCase(last->path, prefix)) ++last;
  return {first, last};
}

bool RegTree::Exists(std::string_view path) const {
  const std::string p = NormalizePath(path);
  if (p.empty() || Find(p)) return true;
  const auto [first, last] = Below(p + '\\');
  return first != last;
}

RegKey& RegTree::Create(std::string_view path) {
  const std::string p = NormalizePath(path);
  auto it = LowerBound(p);
  if (it == keys_.end() || !SameTextAscii(it->path, p)) it = keys_.insert(it, RegKey{p, {}});
  return *it;
}

bool RegTree::Erase(std::string_view path) {
  const std::string p = NormalizePath(path);
  if (p.empty()) return false;
  bool erased = false;
  const auto [first, last] = Below(p + '\\');
  if (first != last) {
    keys_.erase(first, last);
    erased = true;
  }
  auto it = LowerBound(p);
  if (it != keys_.end() && SameTextAscii(it->path, p)) {
    keys_.erase(it);
    erased = true;
  }
  // The parent stays: when nothing else below it is stored, it is stored itself.
  const size_t sep = p.rfind('\\');
  if (erased && sep != std::string::npos && !Exists(std::string_view(p).substr(0, sep)))
    Create(std::string_view(p).substr(0, sep));
  return erased;
}

std::vector<std::string> RegTree::ChildNames(std::string_view path) const {
  const std::string p = NormalizePath(path);
  const std::string prefix = p.empty() ? "" : p + '\\';
  const auto [first, last] = Below(prefix);
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;  // one child may be spelt in several keys below it
  for (auto k = first; k != last; ++k) {
    if (k->path.size() == prefix.size()) continue;
    std::string_view rest = std::string_view(k->path).substr(prefix.size());
    rest = rest.substr(0, rest.find('\\'));
    if (seen.insert(LowerAscii(rest)).second) names.emplace_back(rest);
  }
  return names;
}

// --- text form -------------------------------------------------------------------------------

namespace {

// Keys are limited to this many levels, as the registry itself limits them: a deeper key is
// damage, and the limit keeps reading linear in the size of the store.
constexpr size_t kMaxKeyDepth = 512;

// Collects keys and values in the order of the file, and makes the sorted tree once at the end.
class TreeBuilder {
 public:
  size_t Key(std::string path) {
    const auto [it, added] = index_.try_emplace(LowerAscii(path), keys_.size());
    if (added) {
      keys_.push_back(RegKey{std::move(path), {}});
      values_.emplace_back();
    }
    return it->second;
  }
  // The value of that name in key `k`, new or replaced (the later line wins).
  RegValue& Value(size_t k, RegValue v) {
    std::vector<RegValue>& values = keys_[k].values;
    const auto [it, added] = values_[k].try_emplace(LowerAscii(v.name), values.size());
    if (added) return values.emplace_back(std::move(v));
    return values[it->second] = std::move(v);
  }
  RegValue* FindValue(size_t k, std::string_view name) {
    const auto it = values_[k].find(LowerAscii(name));
    return it == values_[k].end() ? nullptr : &keys_[k].values[it->second];
  }
  void EraseValue(size_t k, std::string_view name) {
    const auto it = values_[k].find(LowerAscii(name));
    if (it == values_[k].end()) return;
    std::vector<RegValue>& values = keys_[k].values;
    const size_t erased = it->second;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(erased));
    values_[k].erase(it);
    for (auto& [name, at] : values_[k])
      if (at > erased) --at;
  }
  // Sorted by path ignoring case; parents are implied by their children.
  std::vector<RegKey> Finish() {
    std::sort(keys_.begin(), keys_.end(),
              [](const RegKey& a, const RegKey& b) { return LessIgnoringCase(a.path, b.path); });
    return std::move(keys_);
  }

 private:
  std::vector<RegKey> keys_;
  // Runs parallel to keys_: entry k maps the lower-case value names of key k to their positions in
  // its list.
  std::vector<std::unordered_map<std::string, size_t>> values_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace

// Takes the list as it is. The caller must pass it sorted by LessIgnoringCase and without
// duplicate paths, as Finish does, or lookups go wrong.
RegTree RegTree::FromSorted(std::vector<RegKey> keys) {
  RegTree tree;
  tree.keys_ = std::move(keys);
  return tree;
}

RegTree ParseRegText(std::string_view text, std::vector<std::string>* damaged) {
  TreeBuilder tree;
  std::optional<size_t> key;
  bool keyDamaged = false;  // the values of a damaged key line go aside with it
  size_t pos = 0;
  int number = 0;
  bool sawHeader = false;
  std::optional<size_t> continuedKey;  // a hex value going on over lines: its key and name
  std::string continuedName;
  auto fail = [&](int line, const std::string& what) {
    if (!damaged) throw ERegistryException("line " + std::to_string(line) + ": " + what);
    damaged->push_back("line " + std::to_string(line) + ": " + what);
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    try {
      // A NUL byte has no place in the text form (a value's NUL is written "\0").
      if (line.find('\0') != std::string_view::npos)
        throw ERegistryException("line " + std::to_string(number) + ": NUL byte");
      if (continuedKey) {
        RegValue* v = tree.FindValue(*continuedKey, continuedName);
        LineParser p(line, number);
        if (!v || !p.HexBytes(v->bytes)) continuedKey.reset();
        continue;
      }
      const size_t first = line.find_first_not_of(" \t");
      if (first == std::string_view::npos) continue;
      line.remove_prefix(first);
      if (!sawHeader) {
        if (line != kHeader)
          throw ERegistryException("line " + std::to_string(number) + ": not a registry file");
        sawHeader = true;
        continue;
      }
      if (line[0] == ';' || line[0] == '#') continue;  // comments and Wine's own key attributes
      LineParser p(line, number);
      if (line[0] == '[') {
        key.reset();
        keyDamaged = true;
        p.Skip(1);
        std::string path = NormalizePath(p.Escaped(']'));
        if (static_cast<size_t>(std::count(path.begin(), path.end(), '\\')) >= kMaxKeyDepth)
          p.Fail("key more than " + std::to_string(kMaxKeyDepth) + " levels deep");
        key = tree.Key(std::move(path));
        keyDamaged = false;
        continue;
      }
      if (!key) p.Fail(keyDamaged ? "value of a damaged key" : "value outside a key");
      RegValue v;
      if (!p.Eat("@")) {
        p.Expect("\"");
        v.name = p.Escaped('"');
      }
      p.Expect("=");
      bool more = false;  // a hex value whose line ends in "\" goes on on the next line
      if (p.Eat("\"")) {
        v.type = uint32_t(RegDataType::String);
        v.text = p.Escaped('"');
      } else if (p.Eat("str(")) {
        v.type = p.DecimalNumber();
        p.Expect("):\"");
        v.text = p.Escaped('"');
      } else if (p.Eat("dword:")) {
        v.type = uint32_t(RegDataType::Integer);
        const uint32_t d = p.HexNumber(8);
        v.bytes = {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
      } else if (p.Eat("hex:")) {
        v.type = uint32_t(RegDataType::Binary);
        more = p.HexBytes(v.bytes);
      } else if (p.Eat("hex(")) {
        v.type = p.HexNumber(8);
        p.Expect("):");
        more = p.HexBytes(v.bytes);
      } else {
        p.Fail("unknown value type");
      }
      if (!more && !p.AtEnd()) p.Fail("unexpected text after the value");
      const std::string name = v.name;
      tree.Value(*key, std::move(v));
      if (more) {
        continuedKey = key;
        continuedName = name;
      }
    } catch (const ERegistryException& e) {
      if (!damaged) throw;
      if (!sawHeader) throw;  // not a store at all: nothing in it can be trusted
      // A broken continuation takes its whole value with it.
      if (continuedKey) tree.EraseValue(*continuedKey, continuedName);
      continuedKey.reset();
      damaged->push_back(e.what());
    }
  }
  if (continuedKey) {
    tree.EraseValue(*continuedKey, continuedName);
    fail(number, "unterminated hex value");
  }
  if (!sawHeader && !text.empty() && text.find_first_not_of(" \t\r\n") != std::string_view::npos)
    throw ERegistryException("not a registry file");
  return RegTree::FromSorted(tree.Finish());
}

std::string FormatRegText(const RegTree& tree) {
  std::string out(kHeader);
  out += "\n;; All keys relative to the current user\n";
  for (const RegKey& key : tree.Keys()) {
    out += "\n[";
    AppendEscaped(out, key.path, ']');
    out += "] 0\n";
    for (const RegValue& v : key.values) {
      const size_t lineStart = out.size();
      if (v.name.empty()) {
        out += '@';
      } else {
        out += '"';
        AppendEscaped(out, v.name);
        out += '"';
      }
      out += '=';
      // A text type read in its hex form keeps its bytes: it is written in that form again.
      const bool asText = v.bytes.empty();
      if (v.type == uint32_t(RegDataType::String) && asText) {
        out += '"';
        AppendEscaped(out, v.text);
        out += '"';
      } else if ((v.type == uint32_t(RegDataType::ExpandString) ||
                  v.type == uint32_t(RegDataType::MultiString)) &&
                 asText) {
        out += "str(" + std::to_string(v.type) + "):\"";
        AppendEscaped(out, v.text);
        out += '"';
      } else if (v.type == uint32_t(RegDataType::Integer) && v.bytes.size() == 4) {
        char buf[16];
        const uint32_t d = v.bytes[0] | v.bytes[1] << 8 | v.bytes[2] << 16 | uint32_t(v.bytes[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
      } else {
        if (v.type == uint32_t(RegDataType::Binary)) {
          out += "hex:";
        } else {
          char buf[24];
          std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
          out += buf;
        }
        AppendHexBytes(out, lineStart, v.bytes);
      }
      out += '\n';
    }
  }
  return out;
}

// --- Registry --------------------------------------------------------------------------------

std::string Registry::DefaultStorePath() {
  // This variable names the store file itself, while the two below name a folder to which the rest
  // is added. A variable set to an empty text counts as unset.
  if (const char* p = std::getenv("TEZBROLIN_REGISTRY"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.config";
  else
    base = ".";
  return base + "/tezbrolin/user.reg";
}

void Registry::SetDamageReporter(DamageReporter reporter) {
  std::lock_guard lock(gReporterMutex);
  gReporter = std::move(reporter);
}

// Does not touch the file, so a missing or damaged store shows only when the first read or write
// loads it.
Registry::Registry(std::string storePath) : storePath_(std::move(storePath)) {}

// A leading backslash makes the path absolute; otherwise it is added to the current key. With "a"
// open, "b" gives "a\b" and "\b" gives "b". An empty path gives the current key itself.
std::string Registry::Resolve(std::string_view path) const {
  if (!path.empty() && path[0] == '\\') return NormalizePath(path);
  return NormalizePath(currentPath_ + '\\' + std::string(path));
}

namespace {

namespace fs = std::filesystem;

// Runs under the store lock, when no other program is saving: a temporary file beside the store
// is then what a program killed while saving left behind.
void RemoveLeftoverTemporaries(const std::string& path) {
  const fs::path store(path);
  // Matches temporaries of whatever process id, but not the .lock file or the copies with
  // ".damaged-" in their names.
  const std::string prefix = store.filename().string() + ".tmp.";
  const fs::path dir = store.has_parent_path() ? store.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->path().filename().string().rfind(prefix, 0) == 0) fs::remove(it->path(), ignored);
  }
}

// Replaces the store with `text` atomically: a temporary file of this process, flushed, renamed
// over it. Returns the new file's status.
struct stat WriteStoreFile(const std::string& path, std::string_view text) {
  // The caller must hold the store lock, or this could delete a file that another program is still
  // writing.
  RemoveLeftoverTemporaries(path);
  const std::string temp = path + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw ERegistryException("cannot create " + temp + ": " + std::strerror(errno));
  // Filled from the descriptor once all is written. The rename keeps device, inode, size and
  // modification time, so a stamp made from it matches the next stat of the store and spares a
  // second reading.
  struct stat st {};
  try {
    WriteAll(fd, text, temp);
    // Must come before the rename, or a crash could leave the store's name on incomplete content.
    if (::fsync(fd) != 0) throw ERegistryException("cannot write " + temp + ": " + std::strerror(errno));
    ::fstat(fd, &st);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // unlink() may change errno, so the reason for the failed rename is saved first.
    const int err = errno;
    ::unlink(temp.c_str());
    throw ERegistryException("cannot replace " + path + ": " + std::strerror(err));
  }
  return st;
}

// A new file that must not exist yet.
void WriteNewFile(const std::string& path, std::string_view text) {
  // O_EXCL makes the open fail when the name is taken, so a copy set aside earlier is not
  // overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw ERegistryException("cannot create " + path + ": " + std::strerror(errno));
  try {
    WriteAll(fd, text, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

// Shows three entries at most: with five damaged lines the text ends in "; and 2 more".
std::string Summary(const std::vector<std::string>& damaged) {
  std::string out;
  for (size_t i = 0; i < damaged.size() && i < 3; ++i) out += (i ? "; " : "") + damaged[i];
  if (damaged.size() > 3) out += "; and " + std::to_string(damaged.size() - 3) + " more";
  return out;
}

// Reads and parses the store. Lines that cannot be read are set aside under the lock: the
// original file is kept beside the store, the store is rewritten with everything that read
// cleanly, and it is said once. A file that is no store at all is renamed aside as a whole.
RegTree LoadStore(const std::string& path, LoadedFile& file, bool haveLock) {
  file = ReadWholeFile(path);
  if (!file.exists) return {};
  std::vector<std::string> damaged;
  std::string notAStore;
  RegTree tree;
  try {
    tree = ParseRegText(file.text, &damaged);
    if (damaged.empty()) return tree;
  } catch (const ERegistryException& e) {
    notAStore = e.what();
  }
  if (!haveLock) {
    StoreLock lock(path);
    return LoadStore(path, file, true);  // another program may have mended it meanwhile
  }
  const std::string aside = SetAsideName(path);
  if (!notAStore.empty()) {
    if (::rename(path.c_str(), aside.c_str()) != 0)
      throw ERegistryException("the registry store " + path + " is damaged (" + notAStore +
                               ") and cannot be set aside: " + std::strerror(errno));
    ReportDamage("the registry store " + path + " is damaged (" + notAStore + "); it was set aside as " +
                 aside);
    file = LoadedFile{};
    return {};
  }
  try {
    WriteNewFile(aside, file.text);
    file.st = WriteStoreFile(path, FormatRegText(tree));
  } catch (const ERegistryException& e) {
    ReportDamage("the registry store " + path + " has damaged lines (" + Summary(damaged) +
                 "); they are ignored, but the store cannot be mended: " + e.what());
    return tree;
  }
  ReportDamage("the registry store " + path + " had damaged lines (" + Summary(damaged) +
               "); they were set aside, and the file as it was is kept as " + aside);
  return tree;
}

}  // namespace

// Seconds and nanoseconds become one number, 5 s and 7 ns giving 5000000007. Device, inode and
// size belong to the stamp too, since a replaced file may carry the same time.
Registry::FileStamp Registry::StampOf(const struct stat& st) {
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

const RegTree& Registry::Snapshot() {
  if (batching_) return cache_;  // holds the changes not saved yet
  struct stat st {};
  FileStamp now;
  if (::stat(storePath_.c_str(), &st) == 0)
    now = StampOf(st);
  else
    now.mtimeNs = -2;  // no file
  if (now == cacheStamp_) return cache_;
  LoadedFile file;
  cache_ = LoadStore(storePath_, file, false);
  cacheStamp_ = file.exists ? StampOf(file.st) : FileStamp{0, 0, 0, -2};
  return cache_;
}

// In a batch the change is applied to the cache, where later reads of the batch see it, and is
// kept to be run again on the tree that Save reads. A Change may thus run twice and must carry its
// own data, not pointers into a tree.
void Registry::Modify(Change change) {
  if (!batching_) return Save({change});
  change(cache_);
  pending_.push_back(std::move(change));
}

void Registry::Batch(const std::function<void()>& writes) {
  if (batching_) return writes();
  // One locked read-modify-write: what the batch reads is the store as it is now, and no other
  // program can save between that reading and this saving.
  StoreLock lock(storePath_);
  LoadedFile file;
  cache_ = LoadStore(storePath_, file, true);
  cacheStamp_ = FileStamp{};  // the cache is about to hold changes not saved yet
  batching_ = true;
  try {
    writes();
  } catch (...) {
    batching_ = false;
    pending_.clear();
    throw;
  }
  batching_ = false;
  std::vector<Change> changes = std::move(pending_);
  pending_.clear();
  // Replayed on the file as it is now: another accessor of this process may have saved meanwhile.
  if (!changes.empty()) Save(changes);
}

// Applies the changes in order to a fresh reading, not to the cache, which may be older than what
// others have saved. The cache and its stamp are set only after the file has been replaced, so
// they stay as they were when a step throws.
void Registry::Save(const std::vector<Change>& changes) {
  StoreLock lock(storePath_);
  LoadedFile file;
  RegTree tree = LoadStore(storePath_, file, true);
  for (const Change& change : changes) change(tree);
  const struct stat st = WriteStoreFile(storePath_, FormatRegText(tree));
  cache_ = std::move(tree);
  cacheStamp_ = StampOf(st);
}

bool Registry::OpenKey(std::string_view path, bool canCreate) {
  const std::string p = Resolve(path);
  if (Snapshot().Exists(p)) {
    currentPath_ = p;
    return true;
  }
  if (!canCreate) return false;
  try {
    Modify([p](RegTree& t) { t.Create(p); });
  } catch (const ERegistryException&) {
    return false;
  }
  currentPath_ = p;
  return true;
}

// Goes back to the root. There is nothing to flush, since outside a batch each write has been
// saved at once.
void Registry::CloseKey() { currentPath_.clear(); }

bool Registry::KeyExists(std::string_view path) {
  const std::string p = Resolve(path);
  return Snapshot().Exists(p);
}

bool Registry::DeleteKey(std::string_view path) {
  const std::string p = Resolve(path);
  if (p.empty() || !Snapshot().Exists(p)) return false;
  Modify([p](RegTree& t) { t.Erase(p); });
  return true;
}

std::vector<std::string> Registry::GetKeyNames() { return Snapshot().ChildNames(currentPath_); }

std::vector<std::string> Registry::GetValueNames() {
  std::vector<std::string> names;
  if (const RegKey* k = Snapshot().Find(currentPath_))
    for (const RegValue& v : k->values) names.push_back(v.name);
  return names;
}

const RegValue* Registry::FindValue(std::string_view name) {
  const RegKey* k = Snapshot().Find(currentPath_);
  if (!k) return nullptr;
  for (const RegValue& v : k->values)
    if (SameTextAscii(v.name, name)) return &v;
  return nullptr;
}

bool Registry::ValueExists(std::string_view name) { return FindValue(name) != nullptr; }

bool Registry::DeleteValue(std::string_view name) {
  if (!FindValue(name)) return false;
  Modify([key = currentPath_, name = std::string(name)](RegTree& t) {
    if (RegKey* k = t.Find(key)) {
      const auto it = std::find_if(k->values.begin(), k->values.end(),
                                   [&](const RegValue& v) { return SameTextAscii(v.name, name); });
      if (it != k->values.end()) k->values.erase(it);
    }
  });
  return true;
}

// A missing value gives None instead of an exception, so callers can ask before they read.
RegDataType Registry::GetDataType(std::string_view name) {
  const RegValue* v = FindValue(name);
  return v ? static_cast<RegDataType>(v->type) : RegDataType::None;
}

// A missing value reads as empty text and only a wrong type throws, whereas ReadInteger and
// ReadBinaryData throw for a missing value too.
std::string Registry::ReadString(std::string_view name) {
  const RegValue* v = FindValue(name);
  if (!v) return {};
  if (v->type != uint32_t(RegDataType::String) && v->type != uint32_t(RegDataType::ExpandString))
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  return v->text;
}

int32_t Registry::ReadInteger(std::string_view name) {
  const RegValue* v = FindValue(name);
  if (!v || v->type != uint32_t(RegDataType::Integer) || v->bytes.size() != 4)
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  // The reverse of WriteInteger, low byte first: FE FF FF FF reads as -2.
  return int32_t(v->bytes[0] | v->bytes[1] << 8 | v->bytes[2] << 16 | uint32_t(v->bytes[3]) << 24);
}

std::vector<uint8_t> Registry::ReadBinaryData(std::string_view name) {
  const RegValue* v = FindValue(name);
  if (!v || v->type == uint32_t(RegDataType::String) || v->type == uint32_t(RegDataType::ExpandString) ||
      v->type == uint32_t(RegDataType::Integer))
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  return v->bytes;
}

void Registry::WriteValue(std::string_view name, RegValue value) {
  value.name = std::string(name);
  Modify([key = currentPath_, value = std::move(value)](RegTree& t) {
    RegKey& k = t.Create(key);
    const auto it = std::find_if(k.values.begin(), k.values.end(),
                                 [&](const RegValue& v) { return SameTextAscii(v.name, value.name); });
    if (it == k.values.end()) {
      k.values.push_back(value);
    } else {
      const std::string spelling = it->name;  // an existing value keeps the spelling it was created with
      *it = value;
      it->name = spelling;
    }
  });
}

// An existing value of another type is replaced together with its type, and the same holds for the
// other two Write methods.
void Registry::WriteString(std::string_view name, std::string_view value) {
  WriteValue(name, RegValue{{}, uint32_t(RegDataType::String), std::string(value), {}});
}

void Registry::WriteInteger(std::string_view name, int32_t value) {
  const uint32_t d = uint32_t(value);
  WriteValue(name, RegValue{{},
                            uint32_t(RegDataType::Integer),
                            {},
                            {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)}});
}

// An empty vector is stored too: it is written as "hex:" with nothing after it and reads back as
// no bytes.
void Registry::WriteBinaryData(std::string_view name, const std::vector<uint8_t>& value) {
  WriteValue(name, RegValue{{}, uint32_t(RegDataType::Binary), {}, value});
}

}  // namespace platform
