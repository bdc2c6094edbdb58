// The registry store's text form from arbitrary bytes. Damaged lines are set aside, never
// thrown; what reads is written again in a form that reads back to the same text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::RegTree tree;
  std::vector<std::string> damaged;
  try {
    tree = platform::ParseRegText(text, &damaged);
  } catch (const platform::ERegistryException&) {
    return 0;  // no store at all
  }
  const std::string written = platform::FormatRegText(tree);
  std::string again;
  try {
    again = platform::FormatRegText(platform::ParseRegText(written));
  } catch (const platform::ERegistryException& e) {
    std::fprintf(stderr, "round trip: the written store does not read back (%s):\n%s\n", e.what(),
                 written.c_str());
    std::abort();
  }
  if (again != written) {
    std::fprintf(stderr, "round trip: the written store reads back to another:\n%s\n", written.c_str());
    std::abort();
  }
  return 0;
}
