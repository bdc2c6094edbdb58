// Binary component records from arbitrary bytes. What reads cleanly and is already in
// canonical form must survive binary -> text -> binary byte for byte.
#include "data/component_stream.h"

#include <cstdio>
#include <cstdlib>

#include "data/component_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> input(data, data + size);
  std::vector<TComponentRecord> records;
  try {
    records = ReadComponentRecords(input);
  } catch (const EReadError&) {
    return 0;
  }
  for (const auto& record : records) {
    TComponent component;
    try {
      ApplyComponentRecord(record, component);
    } catch (const EReadError&) {
    }
  }
  std::vector<uint8_t> canonical;
  std::string text;
  try {
    canonical = WriteComponentRecords(records);
    text = ComponentRecordsToText(records);
  } catch (const EWriteError&) {
    return 0;  // no faithful text form
  }
  if (canonical != input) return 0;
  // The text form of records that read cleanly must read back to the same bytes; a failure to
  // read it back is that assertion failing, not an error of the input.
  std::vector<uint8_t> back;
  try {
    back = WriteComponentRecords(ComponentRecordsFromText(text));
  } catch (const EReadError& e) {
    std::fprintf(stderr, "round trip: the text form does not read back (%s):\n%s\n", e.what(), text.c_str());
    std::abort();
  }
  if (back != input) {
    std::fprintf(stderr, "round trip: the text form reads back to other bytes:\n%s\n", text.c_str());
    std::abort();
  }
  return 0;
}
