#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/media_versions.h"

namespace platform {
namespace {

std::string Text(int major, int minor, int patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace

MediaVersions LinkedMediaVersions() {
  SDL_version sdl;
  SDL_GetVersion(&sdl);  // the library loaded at run time, not the headers built against
  const SDL_version* mixer = Mix_Linked_Version();
  MediaVersions v;
  v.Display = v.Input = Text(sdl.major, sdl.minor, sdl.patch);
  v.Sound = mixer ? Text(mixer->major, mixer->minor, mixer->patch) : "";
  return v;
}

}  // namespace platform
