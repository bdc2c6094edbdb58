#pragma once
#include <array>
#include <cstdint>

// The 10-byte extended floating-point form of the component streams (64-bit mantissa with
// an explicit integer bit, 15-bit exponent, sign), little-endian.
using TExtended = std::array<uint8_t, 10>;

// Exact for every double; the nearest double for values with more precision, and 0 or
// infinity beyond a double's range.
double ExtendedToDouble(const TExtended& value);
// Exact: every double is an extended value.
TExtended DoubleToExtended(double value);
