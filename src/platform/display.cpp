/*
 * Picks the display by walking a fixed table in order and returning the first backend that both
 * probes and starts.
 */
#include <cstdlib>

#include "platform/backend.h"
#include "platform/headless/headless_display.h"
#include "platform/sdl/sdl_display.h"

namespace platform {

std::span<const Backend> Backends() {
  static const Backend table[] = {
      {"sdl", false, &SdlDisplay::Available, &SdlDisplay::Create},
      {"headless", true, &HeadlessDisplay::Available, &HeadlessDisplay::Create},
  };
  return table;
}

std::string RequestedBackend() {
  // A variable set to an empty string counts as unset.
  const char* name = std::getenv("TEZBROLIN_BACKEND");
  return name ? name : "";
}

std::unique_ptr<Display> CreateDisplay(const std::string& caption, int32_t width, int32_t height) {
  const std::string wanted = RequestedBackend();
  for (const Backend& b : Backends()) {
    // A requested name must match exactly, and its failure does not fall back to another backend.
    if (wanted.empty() ? b.OnlyWhenNamed : wanted != b.Name) continue;
    if (!b.Available()) continue;
    if (auto display = b.Create(caption, width, height)) return display;
  }
  return nullptr;
}

}  // namespace platform
