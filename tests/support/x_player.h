// The real program in a real window on a virtual X server, played as a player plays it: the
// pointer is moved and clicked and keys are typed with xdotool, and what the window shows is read
// back from screenshots taken with ImageMagick.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/bitmap_codec.h"
#include "support/child_process.h"
#include "support/virtual_screen.h"

namespace test_support {

// Whether the virtual X server, xdotool and ImageMagick's import are installed.
bool XPlayerToolsAvailable();

// A fresh folder of the test programs' scratch space for one test.
std::filesystem::path XTestRoot(const std::string& name);

// The game on the SDL backend, tracing, without sound hardware. Its user data, registry store
// and runtime folder live in `root`, so a second start on the same root finds what the first one
// wrote. Screenshots go to root/shots, the program's output to root/`logName`.
class XPlayer {
 public:
  XPlayer(const VirtualScreen& screen, const std::filesystem::path& root,
          const std::vector<std::string>& args, const std::string& logName,
          const EnvironmentChanges& environment = {});

  ChildProcess& Game() { return *game_; }

  std::string Xdotool(const std::vector<std::string>& args);

  // Finds the game window once it shows and gives it the keyboard; false when it never shows.
  bool FindWindow();
  // The id of a shown window whose title matches the regular expression `pattern`, "" when none
  // shows within `timeoutMs`.
  std::string WaitForWindow(const std::string& pattern, int timeoutMs);

  // A press long enough for the screens, which look at the button once per drawn frame.
  void Click(int x, int y);
  // The same in another window (a window message box), at a point of its own.
  void ClickInWindow(const std::string& window, int x, int y);
  void Key(const std::string& key);

  // The game window's client area as the screen shows it now, saved under `name` as well.
  TBitmapImage Shot(const std::string& name);
  // Shots until `shows` holds for one, at most for `timeoutMs`; the last shot either way.
  TBitmapImage ShotWhen(const std::string& name, const std::function<bool(const TBitmapImage&)>& shows,
                        int timeoutMs);

 private:
  std::string display_;
  std::filesystem::path shots_;
  std::string window_;
  std::unique_ptr<ChildProcess> game_;
};

// Distinct colours inside a rectangle: text and pictures give many, a blank area one or two.
size_t Colours(const TBitmapImage& shot, int x, int y, int w, int h);
// Pixels of a rectangle that differ between two shots.
size_t Changed(const TBitmapImage& a, const TBitmapImage& b, int x, int y, int w, int h);
// Bright pixels (text on the dark screens) in a rectangle.
size_t Bright(const TBitmapImage& shot, int x, int y, int w, int h);

}  // namespace test_support
