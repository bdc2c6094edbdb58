#pragma once
#include <array>
#include <cstdint>

namespace platform {

// The spacing of drawn frames, kept as a histogram of the intervals between them in tenths of a
// millisecond (up to a quarter of a second; longer pauses count in the last bucket), so a whole
// session can be summed up in a fixed amount of memory.
class FramePacing {
 public:
  static constexpr int32_t kBuckets = 2500;

  // A frame drawn at `nowUs` (monotonic microseconds).
  void Frame(uint64_t nowUs);
  // Intervals counted (one fewer than the frames).
  uint64_t Intervals() const { return intervals_; }
  // The interval in milliseconds below which `fraction` (0..1) of the intervals lie, to a tenth
  // of a millisecond; 0 before the second frame.
  double Percentile(double fraction) const;

 private:
  std::array<uint64_t, kBuckets> buckets_{};
  uint64_t intervals_ = 0;
  uint64_t last_ = 0;
  bool started_ = false;
};

}  // namespace platform
