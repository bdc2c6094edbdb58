#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/display.h"

namespace platform {

// One way of putting the game on a screen. `Available` is a cheap probe; `Create` may still fail
// and then returns nullptr, so the next backend gets its turn.
struct Backend {
  const char* Name;
  // A backend that puts nothing on a screen is never a silent fallback: a player without a
  // display is told so instead of getting a game nobody can see.
  bool OnlyWhenNamed;
  bool (*Available)();
  std::unique_ptr<Display> (*Create)(const std::string& caption, int32_t width, int32_t height);
};

// The backends in order of preference: the real window first, memory only last.
std::span<const Backend> Backends();

// The backend named by TEZBROLIN_BACKEND, or empty when the variable is unset.
std::string RequestedBackend();

}  // namespace platform
