#pragma once
#include <string>

namespace platform {

// Product versions ("2.26.5") of the libraries that draw, read input and play sound. The start-up
// check asks them where a Windows game asked its DirectX libraries.
struct MediaVersions {
  std::string Display;
  std::string Input;
  std::string Sound;
};

MediaVersions LinkedMediaVersions();

}  // namespace platform
