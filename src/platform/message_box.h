#pragma once
#include <string>

namespace platform {

class Display;

// A message with one OK button. It appears as a window when `display` can show one and goes to
// standard error otherwise (headless backend, no display yet), so it never waits for a click
// that cannot come.
void ShowMessageBox(const std::string& caption, const std::string& text, const Display* display);

}  // namespace platform
