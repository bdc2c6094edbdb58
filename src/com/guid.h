// Class and interface identifiers in the binary layout every COM caller expects.
#pragma once

#include <cstdint>
#include <string>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

bool operator==(const GUID& a, const GUID& b);

namespace com {

// "{7FB3E3A1-829C-11D3-8032-00A0C941A56C}": upper-case hexadecimal in braces, as the registry keeps it.
std::string GuidToString(const GUID& g);

}  // namespace com
