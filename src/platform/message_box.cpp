/*
 * Tries an SDL window first and falls through to standard error when the display is null, cannot
 * show one or SDL's attempt fails.
 */
#include "platform/message_box.h"

#include <cstdio>

#include "platform/display.h"
#include "platform/sdl/sdl_message_box.h"

namespace platform {

void ShowMessageBox(const std::string& caption, const std::string& text, const Display* display) {
  if (display && display->CanShowMessageBox() && ShowSdlMessageBox(caption, text)) return;
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace platform
