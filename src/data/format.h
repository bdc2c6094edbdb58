#pragma once
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One argument of Format: a whole number or a text.
using TFormatArg = std::variant<int64_t, std::string>;

// Raised when a pattern asks for an argument that is missing or of the other kind; callers
// that show texts from data keep the unformatted text then.
class EFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fills a text pattern: "%d" (also "%D", "%u") a number, "%s" ("%S") a text, "%x" a number in
// hexadecimal, "%%" a percent sign. Between "%" and the letter: an optional argument index with
// ":", "-" for left alignment, a width and a "." precision (a number's least digit count, a
// text's largest length). Arguments are used in order; unused ones are ignored.
std::string Format(std::string_view pattern, std::initializer_list<TFormatArg> args);
std::string Format(std::string_view pattern, const std::vector<TFormatArg>& args);
