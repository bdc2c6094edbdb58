/*
 * Drives FrameTimer with made-up millisecond times to check its cadence, its activation callbacks
 * and its frame rate. The last test runs the real loop against the clock, with a headless display
 * as the source of events.
 */
#include "platform/frame_timer.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/frame_loop.h"
#include "platform/headless/headless_display.h"

namespace platform {
namespace {

TEST(FrameTimer, TicksOnAFixedCadenceWithoutBursts) {
  FrameTimer t;
  int ticks = 0;
  t.SetOnTimer([&] { ++ticks; });
  t.SetInterval(17);
  EXPECT_FALSE(t.Poll(1000));  // disabled: nothing runs
  t.SetEnabled(true);
  EXPECT_TRUE(t.Poll(1000));
  // The tick at 1000 sets the next for 1017, which is 12 ms after 1005. The tick at 1017 sets
  // 1034, 14 ms after 1020.
  EXPECT_EQ(t.MillisecondsToNextTick(1005), 12u);
  EXPECT_FALSE(t.Poll(1016));
  EXPECT_TRUE(t.Poll(1017));
  EXPECT_EQ(t.MillisecondsToNextTick(1020), 14u);
  // A stall of a second gives one tick, not sixty.
  EXPECT_TRUE(t.Poll(2100));
  EXPECT_FALSE(t.Poll(2100));
  EXPECT_EQ(ticks, 3);
}

TEST(FrameTimer, ActivationRaisesEachChangeOnce) {
  FrameTimer t;
  std::string log;
  t.SetOnActivate([&] { log += "A"; });
  t.SetOnDeactivate([&] { log += "D"; });
  t.SetActive(true);  // already active
  t.SetActive(false);
  t.SetActive(false);
  t.SetActive(true);
  EXPECT_EQ(log, "DA");
}

TEST(FrameTimer, CountsDrawnFramesPerSecond) {
  FrameTimer t;
  // Draws at 1, 35 and so on up to 987, which is 30 frames; the one at 1001 completes the second
  // and makes 31.
  for (uint64_t ms = 1; ms <= 1000; ms += 34) t.FrameDrawn(ms);
  t.FrameDrawn(1001);
  EXPECT_EQ(t.FrameRate(), 31u);
}

// The main loop must sleep between ticks: 300 ms of a 17 ms timer take almost no processor time.
TEST(FrameLoop, SleepsBetweenTicksAndFollowsFocus) {
  HeadlessDisplay display("t", 8, 8, "");
  FrameTimer timer;
  int ticks = 0;
  std::string focus;
  timer.SetInterval(17);
  timer.SetOnTimer([&] { ++ticks; });
  timer.SetOnDeactivate([&] { focus += "D"; });
  timer.SetOnActivate([&] { focus += "A"; });
  timer.SetEnabled(true);
  Event focusLost, focusGained;
  focusLost.Type = Event::Kind::FocusLost;
  focusGained.Type = Event::Kind::FocusGained;
  display.PushEvent(focusLost);
  display.PushEvent(focusGained);
  int events = 0;
  // clock() counts processor time, so sleeping adds next to nothing to it.
  const std::clock_t cpuStart = std::clock();
  const uint64_t start = NowMs();
  while (NowMs() - start < 300) RunLoopOnce(display, timer, [&](const Event&) { ++events; });
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  EXPECT_EQ(events, 2);
  EXPECT_EQ(focus, "DA");
  // 300 / 17 is about 17.6 ticks; the bounds leave room for scheduling.
  EXPECT_GE(ticks, 15);
  EXPECT_LE(ticks, 19);
  EXPECT_LT(cpuMs, 60.0);
}

}  // namespace
}  // namespace platform
