// Record streams from arbitrary bytes, alone and as the settings of an archive: reads stop
// at the first failure and never leave the buffer.
#include <cstdlib>

#include "data/data_stream.h"
#include "data/resource_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TMemoryStream memory(data, size);
    TDataStream stream("", &memory, TDataStreamHeader::Standard(), fmOpenRead);
    uint8_t buffer[512];
    TRecordHeader header;
    // A declared size may itself be -1, so the stream's Failed field is what ends the loop.
    while (!stream.Failed) {
      stream.ReadRecordHeader(header);
      int32_t length = stream.ReadRecordData(buffer, sizeof buffer);
      if (length != -1 && (length < 0 || static_cast<size_t>(length) > sizeof buffer)) std::abort();
    }
  }
  TGPResource archive(std::make_unique<TMemoryStream>(data, size), "fuzz");
  if (archive.Status == TGPResource::kStatusOpen) ReadSettingsRecords(archive);
  return 0;
}
