#include "platform/frame_pacing.h"

#include <algorithm>
#include <cmath>

namespace platform {

void FramePacing::Frame(uint64_t nowUs) {
  if (started_ && nowUs >= last_) {
    const uint64_t tenths = (nowUs - last_) / 100;
    ++buckets_[static_cast<size_t>(std::min<uint64_t>(tenths, kBuckets - 1))];
    ++intervals_;
  }
  started_ = true;
  last_ = nowUs;
}

double FramePacing::Percentile(double fraction) const {
  if (intervals_ == 0) return 0.0;
  // The smallest interval with at least that share of all intervals at or below it.
  const double wanted = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(intervals_);
  const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(wanted)));
  uint64_t seen = 0;
  for (int32_t i = 0; i < kBuckets; ++i) {
    seen += buckets_[static_cast<size_t>(i)];
    if (seen >= rank) return i / 10.0;
  }
  return (kBuckets - 1) / 10.0;
}

}  // namespace platform
