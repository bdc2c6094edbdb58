#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/display.h"

namespace platform {

void ShowMessageBox(const std::string& caption, const std::string& text, const Display* display) {
  if (display && display->CanShowMessageBox() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr) == 0)
    return;
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace platform
