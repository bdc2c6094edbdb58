// Messages of the library for the user. The library links no toolkit: with a display it shows a
// small dialog program and waits for it, as a message box would; without one the text goes to
// standard error, so a caller without a display never waits.
#pragma once

#include <string>

namespace kolvatra {

void ShowMessage(const std::string& text);

}  // namespace kolvatra
