// Small text helpers of the online library: its lines, fields and numbers come from the registry
// store, the server and the caller, so every parser here accepts any input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/text.h"

namespace kolvatra {

// Trims spaces at both ends and reduces every inner run of spaces to one.
std::string NormalizeSpaces(std::string_view text);
std::string Trim(std::string_view text);  // spaces and control characters
using platform::LowerAscii;

// Lines separated by LF or CR LF (a lone CR ends a line too); a final line break adds no line.
using platform::SplitLines;
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator = "\r\n");
// Pieces between separators; the piece after the last separator is dropped when empty.
std::vector<std::string> SplitList(std::string_view text, char separator);

// A whole decimal integer with an optional sign, within 32 bits; nothing else.
std::optional<int32_t> ParseInt(std::string_view text);
// The same, or throws std::invalid_argument naming the text.
int32_t StrToInt(std::string_view text);

// Form data: letters, digits and "-._~" as they are, every other byte as %XX (a space too).
std::string PercentEncode(std::string_view text);

// Today's date in the user's short date form.
std::string ShortDateToday();

}  // namespace kolvatra
