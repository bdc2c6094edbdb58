#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/component_stream.h"

// The text form of component records, in which content sources are kept:
//
//   object Bat: TOneSlide
//     IDSlide = 'Bat'
//     PatternWidth = 64
//     StyleAniSprite = swSize
//     Scale = 1.5
//   end
//
// Values: integers in decimal (or $hex), floats with a "." or an exponent (suffix s single,
// r double, t date and time, c currency), strings in quotes with #nn for control characters,
// identifiers bare, sets in [ ], lists in ( ), binary data in { hex }, collections in
// < item ... end >. Values without an exact decimal form are written as their bits in hex,
// most significant first: !<20 digits> for an extended value that a double cannot hold, and
// !<8 digits>s, !<16 digits>r or t for infinite and NaN singles, doubles and dates. So text
// made from any record turns back into the same record.
//
// Binary -> text -> binary gives the same bytes for records in canonical form (the smallest
// integer tag, short strings up to 255 bytes, as our writer makes them).

class ETextError : public EReadError {
 public:
  ETextError(int line, const std::string& what);
  int Line;
};

// Throws EWriteError for a record that has no faithful text (an identifier that is not one,
// or names "True", "False", "nil" as an identifier value).
std::string ComponentRecordsToText(const std::vector<TComponentRecord>& records);
// Throws ETextError with the line number on malformed text.
std::vector<TComponentRecord> ComponentRecordsFromText(std::string_view text);
