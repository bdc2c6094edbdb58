#pragma once
#include <cmath>
#include <cstdint>
#include <stdexcept>

// Arithmetic as the game rules state it: "round" goes halves to the even neighbour, "div" and
// "mod" truncate toward zero, and positions and speeds are 16.16 fixed point in an int32_t.

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline int64_t Round(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// As Round, for results that must fit 32 bits; a value outside that range is an error.
inline int32_t Round32(double value) {
  double r = std::nearbyint(value);
  if (!(r >= INT32_MIN && r <= INT32_MAX)) throw std::out_of_range("Invalid floating point operation");
  return static_cast<int32_t>(r);
}

// Truncating division and remainder: Div(-7, 2) = -3, Mod(-7, 2) = -1.
constexpr int32_t Div(int32_t a, int32_t b) { return a / b; }
constexpr int32_t Mod(int32_t a, int32_t b) { return a % b; }

// 16.16 fixed point.
using TFixed = int32_t;
inline constexpr TFixed kFixedOne = 1 << 16;

constexpr TFixed IntToFixed(int32_t value) { return static_cast<TFixed>(static_cast<uint32_t>(value) << 16); }
// Whole part, the fraction dropped toward minus infinity (an arithmetic shift).
constexpr int32_t FixedToInt(TFixed value) { return value >> 16; }
inline TFixed DoubleToFixed(double value) { return static_cast<TFixed>(Round(value * kFixedOne)); }
constexpr double FixedToDouble(TFixed value) { return static_cast<double>(value) / kFixedOne; }
constexpr TFixed FixedMul(TFixed a, TFixed b) {
  return static_cast<TFixed>((static_cast<int64_t>(a) * b) >> 16);
}
// Truncating fixed-point division; b must not be 0.
constexpr TFixed FixedDiv(TFixed a, TFixed b) {
  return static_cast<TFixed>((static_cast<int64_t>(a) * kFixedOne) / b);
}
