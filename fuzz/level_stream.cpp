// Level stream reader on arbitrary bytes: every level is loaded; what reads cleanly must be
// written and read back to the same records.
#include "levels/level_stream.h"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream stream(data, size);
    TLevelFile file = ReadLevelFile("fuzz", stream);
    auto written = WriteLevelStream(file, 0);
    TMemoryStream again(written);
    TLevelFile back = ReadLevelFile("fuzz", again);
    if (WriteLevelStream(back, 0) != written) std::abort();
  } catch (const std::exception&) {
  }
  return 0;
}
