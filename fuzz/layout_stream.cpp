// Layout stream reader on arbitrary bytes; what reads cleanly must be written and read back to
// the same tree (negative lengths and counts read as empty, so the first copy may differ).
#include "levels/layout_stream.h"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream stream(data, size);
    TLayoutFile file = ReadLayoutStream("fuzz", stream);
    for (const auto& e : file.Elements) (void)e.Events();
    auto written = WriteLayoutStream(file);
    TMemoryStream again(written);
    if (WriteLayoutStream(ReadLayoutStream("fuzz", again)) != written) std::abort();
  } catch (const std::exception&) {
  }
  return 0;
}
