#include "platform/sdl/sdl_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

void WarpPointerTo(SDL_Window* window, int screenX, int screenY) {
  if (window != nullptr && SDL_GetMouseFocus() == window) {
    // Over the window SDL's state is what the window's events said last: the same position the
    // game reads the pointer from.
    int left = 0;
    int top = 0;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetMouseState(&x, &y);
    if (left + x == screenX && top + y == screenY) return;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screenX, screenY);
    XFlush(display);
    return;
  }
  SDL_WarpMouseGlobal(screenX, screenY);
}

}  // namespace platform
