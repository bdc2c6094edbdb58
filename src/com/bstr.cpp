/*
 * Keeps UTF-16 strings in blocks that carry their byte length just before the first character.
 * Callers hold a pointer to the characters, and freeing and measuring step back over the prefix,
 * so both accept only null or pointers allocated here.
 */
#include "com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/sys/text.h"

namespace com {

// Length 3 gives 6 bytes of text in a 12-byte block: 4 for the prefix, 6 for the text, 2 for the
// closing zero. Null text gives zeroed characters.
BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
  const size_t bytes = size_t(length) * sizeof(char16_t);
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
  if (!block) throw std::bad_alloc();
  const uint32_t prefix = static_cast<uint32_t>(bytes);
  std::memcpy(block, &prefix, sizeof prefix);
  auto* s = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
  if (text)
    std::memcpy(s, text, bytes);
  else
    std::memset(s, 0, bytes);
  s[length] = 0;
  return s;
}

BSTR SysAllocString(std::u16string_view text) {
  return SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

void SysFreeString(BSTR s) {
  if (s) std::free(reinterpret_cast<unsigned char*>(s) - sizeof(uint32_t));
}

uint32_t SysStringLen(const char16_t* s) {
  if (!s) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(s) - sizeof(uint32_t), sizeof bytes);
  return bytes / sizeof(char16_t);
}

BSTR BstrFromUtf8(std::string_view text) { return SysAllocString(platform::Utf16FromUtf8(text)); }

// The length comes from the prefix, so zeros inside the text do not end it.
std::string Utf8FromBstr(const char16_t* s) {
  return s ? platform::Utf8FromUtf16(std::u16string_view(s, SysStringLen(s))) : std::string();
}

}  // namespace com
