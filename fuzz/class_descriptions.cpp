// Class descriptions read from arbitrary component streams: the first byte picks the class and
// how many components to read. What reads cleanly must write and read back without error.
#include "anim/formats/class_descriptions.h"

#include <cstdlib>
#include <exception>

#include "data/component_stream.h"

namespace {

template <class T>
void Check(TStream& stream, int32_t count) {
  auto items = ReadDescriptions<T>(stream, count);
  TMemoryStream out;
  for (const auto& item : items) WriteComponent(out, *item, item->Name);
  out.Seek(0);
  if (ReadDescriptions<T>(out, count).size() != items.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TMemoryStream stream(data + 1, size - 1);
  int32_t count = 1 + (data[0] >> 4) % 7;
  try {
    switch (data[0] % 6) {
      case 0:
        Check<TOneSlide>(stream, count);
        break;
      case 1:
        Check<TOneCursor>(stream, count);
        break;
      case 2:
        Check<TOneEffects>(stream, count);
        break;
      case 3:
        Check<TOneInterface>(stream, count);
        break;
      case 4:
        Check<TGPGeneralObject>(stream, count);
        break;
      default:
        Check<TGPWeaponStructure>(stream, count);
        break;
    }
  } catch (const std::exception&) {
  }
  return 0;
}
