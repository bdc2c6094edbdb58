#pragma once
#include <cmath>
#include <cstdint>

// 16.16 fixed point: positions, velocities and speeds of moving objects are int32_t values with
// 16 fraction bits, so the per-tick step is an integer addition.
namespace Fixed {

constexpr int32_t kOne = 65536;

constexpr int32_t FromInt(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }
// Pixels to fixed point, rounding halves to the even neighbour (the default rounding mode).
inline int32_t FromDouble(double v) { return static_cast<int32_t>(std::nearbyint(v * kOne)); }
constexpr double ToDouble(int32_t v) { return static_cast<double>(v) / kOne; }
// Whole pixels, rounded to nearest with halves up: the integer part plus one when the fraction
// is at least one half (an arithmetic shift keeps negative positions on the right side).
constexpr int32_t Round(int32_t v) { return (v >> 16) + ((v & 0x8000) != 0 ? 1 : 0); }

}  // namespace Fixed
