/*
 * Feeds made-up microsecond clock readings to FramePacing and checks the median and the 99th
 * percentile it reports in milliseconds.
 */
#include "platform/frame_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(FramePacing, MedianAndTailOfTheIntervalsBetweenFrames) {
  struct Case {
    const char* what;
    std::vector<uint64_t> intervalsUs;
    double median;
    double p99;
  };
  // Values are cut down to tenths, not rounded: 16950 us gives 16.9. Of 100 sorted intervals the
  // 99th is 51.0, so the 68 ms one does not show.
  const Case cases[] = {
      {"no frames yet", {}, 0.0, 0.0},
      {"steady 34 ms", std::vector<uint64_t>(100, 34000), 34.0, 34.0},
      // 98 on time and two late ones: the median stays, the 99th percentile shows the late.
      {"two late of a hundred",
       [] {
         std::vector<uint64_t> v(98, 34000);
         v.push_back(51000);
         v.push_back(68000);
         return v;
       }(),
       34.0, 51.0},
      {"tenths of a millisecond kept", {16950, 16950, 17049}, 16.9, 17.0},
      {"a long pause lands in the last bucket", {34000, 5000000, 34000}, 34.0, 249.9},
  };
  for (const Case& c : cases) {
    FramePacing pacing;
    uint64_t now = 1000000;
    // The first frame only starts the clock and gives no interval.
    pacing.Frame(now);
    for (uint64_t interval : c.intervalsUs) pacing.Frame(now += interval);
    EXPECT_EQ(pacing.Intervals(), c.intervalsUs.size()) << c.what;
    EXPECT_DOUBLE_EQ(pacing.Percentile(0.5), c.median) << c.what;
    EXPECT_DOUBLE_EQ(pacing.Percentile(0.99), c.p99) << c.what;
  }
}

TEST(FramePacing, AClockGoingBackIsNotCounted) {
  FramePacing pacing;
  pacing.Frame(5000);
  pacing.Frame(4000);
  // Measured from 4000, not 5000: 34000 us, hence 34.0.
  pacing.Frame(38000);
  EXPECT_EQ(pacing.Intervals(), 1u);
  EXPECT_DOUBLE_EQ(pacing.Percentile(0.5), 34.0);
}

}  // namespace
}  // namespace platform
