#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The small text helpers every library shares. Names in the data, the registry store and the
// protocols compare ignoring ASCII case only: the user's locale never changes what a name means.
namespace platform {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
// Equal when only ASCII letters differ in case.
bool SameTextAscii(std::string_view a, std::string_view b);

// Lines separated by CR LF, LF or a lone CR; a final line break adds no line.
std::vector<std::string> SplitLines(std::string_view text);

// UTF-8 and UTF-16 (the COM boundary, wide strings in component streams). Bad input never
// passes through: each byte of an invalid, overlong, cut or surrogate-encoding UTF-8 sequence
// and each unpaired UTF-16 surrogate becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);
// The length of the whole, valid UTF-8 sequence starting at `at` (1 to 4), or 0 for bad input.
size_t Utf8SequenceLength(std::string_view text, size_t at);
std::string Utf8FromUtf16(std::u16string_view text);
// Appends one code point (at most U+10FFFF; surrogates become U+FFFD) in UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform
