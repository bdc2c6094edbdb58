// Component records in text form from arbitrary bytes. Text that reads cleanly gives binary
// records that read back and write again to the same bytes.
#include "data/component_text.h"

#include <cstdlib>
#include <string_view>

#include "data/component_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TComponentRecord> records;
  try {
    records = ComponentRecordsFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EReadError&) {
    return 0;
  }
  std::vector<uint8_t> binary;
  try {
    binary = WriteComponentRecords(records);
  } catch (const EWriteError&) {
    return 0;  // names longer than the binary form allows
  }
  if (WriteComponentRecords(ReadComponentRecords(binary)) != binary) std::abort();
  return 0;
}
