// Picture-set reader on arbitrary bytes; what reads cleanly must read back the same.
#include "anim/formats/picture_set.h"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream stream(data, size);
    TPictureSet set = ReadPictureSet(stream);
    TMemoryStream again(WritePictureSet(set));
    if (ReadPictureSet(again).Lists != set.Lists) std::abort();
    TPictureNames names;
    names.Apply(set);
  } catch (const std::exception&) {
  }
  return 0;
}
