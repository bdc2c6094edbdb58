#include "platform/sdl/sdl_wake.h"

#include <SDL.h>

namespace platform {

uint32_t WakeEventType() {
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

void PushWake() {
  const uint32_t type = WakeEventType();
  if (type == static_cast<uint32_t>(-1)) return;  // SDL had no event number left
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

}  // namespace platform
