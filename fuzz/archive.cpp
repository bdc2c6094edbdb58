// Resource archives from arbitrary bytes: opening never throws, and every section and entry
// the directory names can be looked up and read without leaving the image.
#include "data/resource_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGPResource archive(std::make_unique<TMemoryStream>(data, size), "fuzz");
  if (!archive.Directory) return 0;
  for (int32_t i = 0; i < archive.Directory->ItemCount() && i < 64; ++i) {
    std::string name = archive.Directory->Item(i)->Name();
    TGPHashCollection* section = archive.GetSection(name);
    if (!section) continue;
    for (int32_t k = 0; k < section->ItemCount() && k < 64; ++k) {
      std::string entry = section->Item(k)->Name();
      try {
        archive.ReadString(name, entry);
        archive.ReadInteger(name, entry);
        uint8_t record[140];
        archive.ReadSaveRecord(name, entry, record);
        std::unique_ptr<TBitmapImage> bitmap;
        archive.ReadBitmap(name, entry, bitmap);
      } catch (const EReadError&) {
      }
    }
  }
  return 0;
}
