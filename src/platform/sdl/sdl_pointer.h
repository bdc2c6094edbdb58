#pragma once

struct SDL_Window;

namespace platform {

// Moves the system pointer to a screen position. The bat takes the pointer along on every tick
// it moves, so this is on the frame's path: SDL's own warp waits for the X server to answer
// (and asks it for the pointer device first), two round trips a tick. On X the request is only
// sent here, and a pointer already in place is not moved at all; the server's motion event that
// follows reaches the window like any other move, as it did after SDL's warp.
void WarpPointerTo(SDL_Window* window, int screenX, int screenY);

}  // namespace platform
