#include "data/utilities.h"

#include <fnmatch.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <system_error>

#include "data/numbers.h"
#include "data/random.h"
#include "platform/sys/build_info.h"

namespace fs = std::filesystem;

namespace {

constexpr double kStepToRadians = 2 * std::numbers::pi / 256;

struct Tables {
  std::array<double, 256> cos{}, sin{};
  Tables() {
    for (int i = 0; i < 256; ++i) {
      cos[i] = std::cos(i * kStepToRadians);
      sin[i] = std::sin(i * kStepToRadians);
    }
  }
};

const Tables& AngleTables() {
  static const Tables tables;
  return tables;
}

// Only ASCII letters change, whatever the locale; bytes of multi-byte characters pass through
// untouched.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

// Key names by code; codes 48-57, 65-90 and 112-126 are computed.
struct NamedKey {
  int32_t code;
  const char* name;
  bool reversible;  // KeyCode gives the code back from the name
};
constexpr NamedKey kNamedKeys[] = {
    {16, "Shift", true}, {17, "Ctrl", true},  {18, "Alt", true},     {19, "Pause", true},
    {27, "Esc", false},  {32, "Space", true}, {37, "Left", true},    {38, "Up", true},
    {39, "Right", true}, {40, "Down", true},  {46, "Delete", false}, {106, "*", false},
    {107, "+", false},   {109, "-", false},   {110, ".", false},     {111, "/", false},
};

constexpr uint8_t kCipherKey = 0x5A;
constexpr uint8_t kCipherStep = 0x3D;

}  // namespace

// The cast to a byte wraps the step, so -1 reads entry 255 and 256 reads entry 0; no index can
// leave the table.
double Cos256(int32_t step) { return AngleTables().cos[static_cast<uint8_t>(step)]; }
double Sin256(int32_t step) { return AngleTables().sin[static_cast<uint8_t>(step)]; }
double AngleCos(double step) { return std::cos(step * kStepToRadians); }
double AngleSin(double step) { return std::sin(step * kStepToRadians); }

int32_t DirectionOf(double dy, double dx) {
  double degrees;
  if (dx == 0 && dy == 0) {
    degrees = 0;
  } else if (dy == 0) {
    degrees = dx > 0 ? 360 : 180;
  } else if (dx == 0) {
    degrees = dy > 0 ? 90 : 270;
  } else {
    // The absolute value gives an acute angle and the signs then pick the quadrant. For dx = -1,
    // dy = 1 it is 45 degrees, which becomes 180 - 45 = 135 and so 96 steps.
    double g = std::abs(std::atan(dy / dx)) * 180 / std::numbers::pi;
    if (dx > 0)
      degrees = dy > 0 ? g : 360 - g;
    else
      degrees = dy > 0 ? 180 - g : 180 + g;
  }
  return static_cast<int32_t>(Round(degrees * 256 / 360));
}

// Step 0 gives (x0 - rx, y0 - ry) before the shift by dx and dy, and step 64 gives (x0 + rx, y0 -
// ry). The x result uses only rx and the y result only ry.
TPoint OffsetByAngle(int32_t x0, int32_t y0, int32_t rx, int32_t ry, int32_t dx, int32_t dy, int32_t step) {
  double c = Cos256(step), s = Sin256(step);
  // The turned point is rounded before dx is added, and the sum is made in 64 bits so that
  // overflow can be detected. The floating-point form adds dx first and rounds once.
  int64_t x = static_cast<int64_t>(Round32(x0 - rx * c + rx * s)) + dx;
  int64_t y = static_cast<int64_t>(Round32(y0 - ry * s - ry * c)) + dy;
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
    throw std::out_of_range("Integer overflow");
  return TPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

TPoint OffsetByAngleF(double x0, double y0, double rx, double ry, double dx, double dy, double step) {
  double c = AngleCos(step), s = AngleSin(step);
  return TPoint{Round32(x0 - rx * c + rx * s + dx), Round32(y0 - ry * s - ry * c + dy)};
}

// The sign depends on the half of the range, so negative results have the larger magnitudes. With
// range 10 and divisor 10, draws 0 to 4 give 0 to 0.4 and draws 5 to 9 give -0.5 to -0.9.
double RandomSigned(int32_t range, double divisor) {
  int32_t r = Random(range);
  return r < range / 2 ? r / divisor : -(r / divisor);
}

bool RectInside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

std::string KeyName(int32_t code) {
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
    return std::string(1, static_cast<char>(code));
  if (code >= 112 && code <= 126) return "F" + std::to_string(code - 111);
  for (const auto& key : kNamedKeys)
    if (key.code == code) return key.name;
  return {};
}

int16_t KeyCode(std::string_view name) {
  if (name.empty()) return -1;
  // The byte is returned as written, without folding case: "A" gives 65 but "a" gives 97.
  if (name.size() == 1) return static_cast<uint8_t>(name[0]);
  for (const auto& key : kNamedKeys)
    if (key.reversible && name == key.name) return static_cast<int16_t>(key.code);
  return -1;
}

void SetCommandLineArguments(std::vector<std::string> arguments) { Arguments() = std::move(arguments); }

void SetCommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  SetCommandLineArguments(std::move(arguments));
}

const std::vector<std::string>& CommandLineArguments() { return Arguments(); }

// The test is for containment, so "log" also matches an argument "catalog", and an empty name
// matches the first argument. The earliest match wins.
TOptionMatch FindOption(std::string_view name) {
  const auto& arguments = Arguments();
  std::string wanted = Upper(name);
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (Upper(arguments[i]).find(wanted) == std::string::npos) continue;
    TOptionMatch match{true, arguments[i], {}};
    if (i + 1 < arguments.size()) match.Value = Upper(arguments[i + 1]);
    return match;
  }
  return {};
}

// An empty result can mean no match or a match in the last argument; FindOption's Found flag tells
// these apart.
std::string FindOptionExact(std::string_view name) {
  const auto& arguments = Arguments();
  for (size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i].find(name) != std::string::npos) return i + 1 < arguments.size() ? arguments[i + 1] : "";
  return {};
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask, int64_t large_size) {
  if (::chdir(folder.c_str()) != 0) throw std::runtime_error("Folder \"" + folder + "\" does not exist");
  std::vector<std::string> front, back;
  std::error_code ec;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    // When the size cannot be read this becomes -1, so the file is still listed, among the small
    // ones. The increment resets the error code, so the walk goes on.
    auto size = static_cast<int64_t>(it->file_size(ec));
    // Each large file goes before the earlier ones, so they end up in reverse directory order:
    // small a, large b, large c are returned as c, b, a.
    if (large_size > 0 && size > large_size)
      front.insert(front.begin(), name);
    else
      back.push_back(name);
  }
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// Only the file's extension is upper-cased, so the caller must pass capitals; ".tmp" would match
// nothing. Folders themselves stay, even when emptied.
void DeleteFiles(const std::string& folder, std::string_view extension) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      // The nested call has its own error code, so a failure in a subfolder does not end the walk
      // of its parent.
      DeleteFiles(path.string(), extension);
    } else if (extension == "*.*" || Upper(path.extension().string()) == extension) {
      fs::remove(path, ec);
      if (ec) return;
    }
  }
}

// Both slash styles separate folders. "data\a.b.ig" gives "a", and a name that starts with a dot
// gives an empty string.
std::string BareName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(name.substr(0, name.find('.')));
}

std::string ParamValue(std::string_view key, std::string_view text) {
  size_t at = key.empty() ? std::string_view::npos : text.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view rest = text.substr(at + key.size());
  // The terminators are tried by kind, not by position: key "x=" in "x=1;y=2,z" yields "1;y=2",
  // because the comma is looked for first.
  for (char end : {',', ')', ';'}) {
    size_t stop = rest.find(end);
    if (stop != std::string_view::npos) return std::string(rest.substr(0, stop));
  }
  return std::string(rest);
}

bool FillFileInfo(const std::string& file_name, TVSFillFileInfo& info) {
  std::error_code ec;
  // Both paths are resolved to canonical form, so a symbolic link or a relative spelling of the
  // program still matches. On failure info is left untouched.
  fs::path self = fs::canonical("/proc/self/exe", ec);
  if (ec) return false;
  fs::path file = fs::canonical(file_name, ec);
  if (ec || file != self) return false;
  namespace build = platform::build;
  info = TVSFillFileInfo{};
  info.Major = build::VersionMajor;
  info.Minor = build::VersionMinor;
  info.Release = build::VersionPatch;
  info.Build = build::VersionBuild;
  info.CompanyName = build::CompanyName;
  info.FileDescription = build::FileDescription;
  info.FileVersion = std::string(build::ProductVersion) + "." + std::to_string(build::VersionBuild);
  info.InternalName = build::FileDescription;
  info.ProductName = build::ProductName;
  info.ProductVersion = build::ProductVersion;
  return true;
}

// Each cipher byte feeds into the next key, so equal characters encipher differently. For "AA", 41
// ^ 5A gives 1B, the key becomes 5A + 3D + 1B = B2, and 41 ^ B2 gives F3, so the result is "1BF3".
std::string EncipherString(std::string_view plain) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  uint8_t key = kCipherKey;
  for (char c : plain) {
    auto b = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ key);
    out += kHex[b >> 4];
    out += kHex[b & 15];
    key = static_cast<uint8_t>(key + kCipherStep + b);
  }
  return out;
}

std::string DecipherString(std::string_view cipher) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not an enciphered string");
  };
  if (cipher.size() % 2) throw std::invalid_argument("not an enciphered string");
  std::string out;
  uint8_t key = kCipherKey;
  for (size_t i = 0; i < cipher.size(); i += 2) {
    auto b = static_cast<uint8_t>(nibble(cipher[i]) * 16 + nibble(cipher[i + 1]));
    out += static_cast<char>(b ^ key);
    // The key advances by the cipher byte, not the deciphered one, to retrace the sequence
    // EncipherString used.
    key = static_cast<uint8_t>(key + kCipherStep + b);
  }
  return out;
}
