// Wide strings of the binary interface: UTF-16 text preceded by its length in bytes (4 bytes) and
// followed by a 0 unit, in a malloc block that starts at the length. Whoever allocates a string
// hands it over and the receiver frees it with free() of that block, so both sides must agree on
// exactly this layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

using BSTR = char16_t*;

namespace com {

BSTR SysAllocStringLen(const char16_t* text, uint32_t length);  // text may be null: zero-filled
BSTR SysAllocString(std::u16string_view text);
void SysFreeString(BSTR s);                // null is fine
uint32_t SysStringLen(const char16_t* s);  // in UTF-16 units; 0 for null

// Converted as platform::Utf16FromUtf8 and Utf8FromUtf16 do: bad input becomes U+FFFD.
BSTR BstrFromUtf8(std::string_view text);
std::string Utf8FromBstr(const char16_t* s);  // null reads as ""

// Owns one BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR owned) : p_(owned) {}
  static Bstr FromUtf8(std::string_view text) { return Bstr(BstrFromUtf8(text)); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Bstr& operator=(Bstr&& o) noexcept {
    if (this != &o) SysFreeString(std::exchange(p_, std::exchange(o.p_, nullptr)));
    return *this;
  }
  ~Bstr() { SysFreeString(p_); }

  const char16_t* Get() const { return p_; }
  BSTR Release() { return std::exchange(p_, nullptr); }
  BSTR* Receive() {  // for an out parameter that the callee fills
    SysFreeString(std::exchange(p_, nullptr));
    return &p_;
  }
  std::string Utf8() const { return Utf8FromBstr(p_); }

 private:
  BSTR p_ = nullptr;
};

}  // namespace com
