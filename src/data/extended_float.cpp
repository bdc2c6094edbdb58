#include "data/extended_float.h"

#include <bit>
#include <cmath>
#include <limits>

double ExtendedToDouble(const TExtended& value) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | value[static_cast<size_t>(i)];
  unsigned top = value[8] | (value[9] << 8);
  bool negative = top & 0x8000;
  int exponent = static_cast<int>(top & 0x7FFF);
  double result;
  if (exponent == 0x7FFF) {
    result = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::quiet_NaN();
  } else {
    // Denormals (exponent 0) use the exponent of 1 with no integer bit.
    int scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // Split the mantissa so the conversion to double rounds once, in ldexp's final step,
    // only when the result itself is not representable.
    double high = std::ldexp(static_cast<double>(mantissa >> 32), scale + 32);
    double low = std::ldexp(static_cast<double>(mantissa & 0xFFFFFFFFu), scale);
    result = high + low;
  }
  return negative ? -result : result;
}

TExtended DoubleToExtended(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bool negative = bits >> 63;
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  uint64_t mantissa = 0;
  int ext_exponent = 0;
  if (exponent == 0x7FF) {
    ext_exponent = 0x7FFF;
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
  } else if (exponent == 0) {
    if (fraction != 0) {  // a subnormal double is a normal extended value
      int shift = std::countl_zero(fraction);
      mantissa = fraction << shift;
      // value = fraction * 2^-1074 = mantissa * 2^(-1074 - shift)
      ext_exponent = 16383 + 63 - 1074 - shift;
    }
  } else {
    ext_exponent = exponent - 1023 + 16383;
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
  }
  TExtended out{};
  for (size_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  unsigned top = static_cast<unsigned>(ext_exponent) | (negative ? 0x8000u : 0u);
  out[8] = static_cast<uint8_t>(top);
  out[9] = static_cast<uint8_t>(top >> 8);
  return out;
}
