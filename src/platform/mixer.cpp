#include "platform/mixer.h"

#include <cstdlib>
#include <string_view>

#include "platform/backend.h"
#include "platform/sdl/sdl_mixer.h"

namespace platform {

std::unique_ptr<Mixer> CreateMixer() {
  const char* wanted = std::getenv("TEZBROLIN_AUDIO");
  if (wanted != nullptr && std::string_view(wanted) == "none") return nullptr;
  // Runs without a screen (tests, the simulator, benchmarks) stay off the machine's speakers
  // unless they name an audio driver, such as one that writes to a file.
  return SdlMixer::Create(/*onlyNamedDriver=*/RequestedBackend() == "headless");
}

}  // namespace platform
