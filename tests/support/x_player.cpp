/*
 * Launches the program as a child process on a virtual display, sends it input by running xdotool,
 * and measures rectangles of decoded screenshots. FindWindow has to succeed before Click, because
 * it stores the window id that Click aims at and gives that window the focus that Key relies on.
 * Fixed pauses around the input leave the program time to draw.
 */
#include "support/x_player.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a failed screenshot shows
// up in the decoder.
std::vector<uint8_t> ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the first of several lines, such as the first id when a search matches several windows;
// text without a line break comes back whole.
std::string FirstLine(std::string text) {
  if (const size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

bool XPlayerToolsAvailable() {
  return ProgramAvailable("Xvfb") && ProgramAvailable("xdotool") && ProgramAvailable("import");
}

fs::path XTestRoot(const std::string& name) {
  const fs::path root = fs::path(TZB_TEST_TMP) / (name + std::to_string(::getpid()));
  // Clears what an earlier process with the same id left behind. A second call with the same name
  // in one process wipes the first folder too.
  fs::remove_all(root);
  fs::create_directories(root);
  return root;
}

XPlayer::XPlayer(const VirtualScreen& screen, const fs::path& root, const std::vector<std::string>& args,
                 const std::string& logName, const EnvironmentChanges& environment)
    : display_(screen.Display()), shots_(root / "shots") {
  fs::create_directories(shots_);
  fs::create_directories(root / "run");
  // The XDG rules want the runtime folder open to its owner alone.
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> argv = {(fs::path(TZB_BIN_DIR) / "tezbrolin").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  EnvironmentChanges env = {{"DISPLAY", display_},
                            {"TEZBROLIN_BACKEND", "sdl"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"TEZBROLIN_TRACE", "1"},
                            {"TEZBROLIN_DEMO", std::nullopt},
                            {"TEZBROLIN_REGISTRY", (root / "user.reg").string()},
                            {"TEZBROLIN_DATA", (root / "data").string()},
                            {"XDG_RUNTIME_DIR", (root / "run").string()}};
  // Applied last, so a caller's value replaces a default of the same name.
  for (const auto& [name, value] : environment) env[name] = value;
  game_ = std::make_unique<ChildProcess>(argv, env, (root / logName).string());
}

std::string XPlayer::Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunAndCapture(argv, {{"DISPLAY", display_}});
}

bool XPlayer::FindWindow() {
  window_ = WaitForWindow("^Tezbrolin", 10000);
  if (window_.empty()) return false;
  // Without a window manager the window is given the keyboard directly.
  Xdotool({"windowfocus", "--sync", window_});
  std::this_thread::sleep_for(500ms);
  return true;
}

std::string XPlayer::WaitForWindow(const std::string& pattern, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::string id = FirstLine(Xdotool({"search", "--onlyvisible", "--name", pattern}));
    // The deadline is tested after the search, so even a timeout of 0 looks once.
    if (!id.empty() || std::chrono::steady_clock::now() >= deadline) return id;
    std::this_thread::sleep_for(100ms);
  }
}

void XPlayer::Click(int x, int y) {
  Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
  // Lets the program notice the pointer's new place before the button goes down.
  std::this_thread::sleep_for(150ms);
  Xdotool({"mousedown", "1"});
  std::this_thread::sleep_for(120ms);
  Xdotool({"mouseup", "1"});
  std::this_thread::sleep_for(400ms);
}

// Returns right after the click, without the closing pause of Click, so the caller has to wait for
// the effect.
void XPlayer::ClickInWindow(const std::string& window, int x, int y) {
  Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  std::this_thread::sleep_for(150ms);
  Xdotool({"click", "1"});
}

void XPlayer::Key(const std::string& key) {
  Xdotool({"key", "--clearmodifiers", key});
  std::this_thread::sleep_for(400ms);
}

// The crop offsets centre the window: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84. A repeated
// name overwrites the earlier file.
TBitmapImage XPlayer::Shot(const std::string& name) {
  std::this_thread::sleep_for(300ms);
  const fs::path file = shots_ / (name + ".bmp");
  // The server's screen is 1024 x 768 and the window of 800 x 600 stands in its middle.
  RunAndCapture({"import", "-display", display_, "-window", "root", "-crop", "800x600+112+84", "+repage",
                 "BMP3:" + file.string()},
                {});
  return DecodeBitmap(ReadFileBytes(file));
}

TBitmapImage XPlayer::ShotWhen(const std::string& name, const std::function<bool(const TBitmapImage&)>& shows,
                               int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    TBitmapImage shot = Shot(name);
    // No pause is needed here, as Shot itself waits 300 ms before each capture.
    if (shows(shot) || std::chrono::steady_clock::now() >= deadline) return shot;
  }
}

// The rectangle is clipped at the right and bottom edges only, so x and y must not be negative.
size_t Colours(const TBitmapImage& shot, int x, int y, int w, int h) {
  std::set<uint16_t> colours;
  for (int yy = y; yy < y + h && yy < shot.Height; ++yy)
    for (int xx = x; xx < x + w && xx < shot.Width; ++xx) colours.insert(shot.Pixel(xx, yy));
  return colours.size();
}

// Compares the area both shots have; pixels beyond the smaller one are not counted as changed.
size_t Changed(const TBitmapImage& a, const TBitmapImage& b, int x, int y, int w, int h) {
  size_t changed = 0;
  for (int yy = y; yy < y + h && yy < a.Height && yy < b.Height; ++yy)
    for (int xx = x; xx < x + w && xx < a.Width && xx < b.Width; ++xx)
      changed += a.Pixel(xx, yy) != b.Pixel(xx, yy);
  return changed;
}

size_t Bright(const TBitmapImage& shot, int x, int y, int w, int h) {
  size_t bright = 0;
  for (int yy = y; yy < y + h && yy < shot.Height; ++yy)
    for (int xx = x; xx < x + w && xx < shot.Width; ++xx) {
      const uint16_t p = shot.Pixel(xx, yy);
      // Green is halved to the 0 to 31 range of red and blue, so the sum runs to 93. White gives
      // 31 + 31 + 31 = 93 and counts; pure green gives 31 and does not.
      bright += ((p >> 11) & 31) + ((p >> 5) & 63) / 2 + (p & 31) > 60;
    }
  return bright;
}

}  // namespace test_support
