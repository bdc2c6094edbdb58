#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media_versions.h"
#include "platform/sys/geometry.h"
#include "platform/sys/system_info.h"

// What the start-up check looks at.
struct TSystemFacts {
  bool DisplayReady = false;  // the window and its back buffer could be made
  TPoint Screen;              // desktop size
  int32_t BitsPerPixel = 0;   // desktop depth
  platform::MediaVersions Versions;
  TSystemInfoRecord Info;
};

// A system message to show: index into the table, and -1 (fatal) or 0 (warning).
struct TSystemMessageRequest {
  int Index = 0;
  int Mode = 0;
  friend bool operator==(const TSystemMessageRequest&, const TSystemMessageRequest&) = default;
};

struct TSystemCheckResult {
  bool Passed = false;
  // In the order to show them; when the check fails, the last one is fatal.
  std::vector<TSystemMessageRequest> Messages;
  std::string Language;          // "407", "409" or "419"
  uint8_t InterfaceCharset = 1;  // 238, 1 or 204, following the language
};

// The decisions of the start-up check, apart from the machine. The "Lang" option of the command
// line (see SetCommandLineArguments) can choose the language.
TSystemCheckResult DecideSystemCheck(const TSystemFacts& facts);
