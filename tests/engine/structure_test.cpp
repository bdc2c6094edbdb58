/*
 * Exercises the behaviour of structures: kind bits, owner and kernel links, vibration, event
 * bindings, child interfaces, lists and the event type itself. The vibration tests share one path:
 * SetParameter changes the setting or the switch, each Move then advances the shaking by one tick,
 * and a VibrationJournal counts the events raised on the way. The binding tests store handlers on
 * one structure and copy them to others with ApplyBindings. The release tests put recording pools
 * in place of the real ones before a list is emptied, so they can see which pool receives which
 * item.
 */
#include "engine/structure.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "data/errors.h"
#include "data/random.h"
#include "engine/kernel.h"
#include "engine_fakes.h"

namespace {

using namespace engine_test;

// An all-zero rectangle for Move in tests that look only at the vibration.
const TRect kNoArea{};

// ---- kinds

struct KindCase {
  int32_t before;
  // A positive value is added to the bits and a negative one removes the bits of its magnitude:
  // 0x0F with -0x05 becomes 0x0F & ~0x05 = 0x0A.
  int32_t value;
  int32_t after;
};

class SetKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(SetKindTest, SetsPositiveAndClearsNegativeBits) {
  const KindCase c = GetParam();
  TGPStructure s(nullptr, 0);
  s.Kinds = c.before;
  std::vector<int32_t> raised;
  s.OnGPSetKind = TSetIDEvent([&](TObject* sender, int32_t v) {
    EXPECT_EQ(sender, &s);
    EXPECT_EQ(s.Kinds, c.before) << "raised before the change";
    raised.push_back(v);
  });
  s.SetKind(c.value);
  // INT_MIN has no positive counterpart in int32_t, so its magnitude has to be taken as unsigned
  // 0x80000000. Removed from 0x80000001, it leaves 1.
  EXPECT_EQ(s.Kinds, c.after);
  // The event comes exactly once per call, even when the value is 0 or the bits end up as they
  // were.
  EXPECT_EQ(raised, std::vector<int32_t>{c.value});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SetKindTest,
    testing::Values(KindCase{0x10, 0, 0x10},                        // 0 changes nothing
                    KindCase{0x10, 0x10, 0x10},                     // set twice stays set
                    KindCase{0x10, 0x06, 0x16},                     // several bits at once
                    KindCase{0x00C00010, -0x00400000, 0x00800010},  // clears exactly its bits
                    KindCase{0x00C00010, static_cast<int32_t>(0xFFC00000u), 0x00800010},
                    KindCase{0x0F, -0x05, 0x0A},                                // magnitude with two bits
                    KindCase{0x40, -0x01, 0x40},                                // clearing an unset bit
                    KindCase{static_cast<int32_t>(0x80000001u), INT_MIN, 1}));  // the sign bit

// ---- parent and kernel links

TEST(StructureParent, KernelFollowsTheOwner) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  TGPStructure byKernel(&kernel, 5);
  EXPECT_EQ(byKernel.Kernel, &kernel);
  EXPECT_EQ(byKernel.Parent, &kernel);
  EXPECT_EQ(byKernel.IDClass, 5);
  EXPECT_TRUE(byKernel.Visible);

  // A structure as owner passes on its own Kernel, so byStructure reaches the kernel through
  // byKernel, while Parent still names the direct owner.
  TGPStructure byStructure(&byKernel, 0);
  EXPECT_EQ(byStructure.Kernel, &kernel);
  EXPECT_EQ(byStructure.Parent, &byKernel);

  // Another carrier without a kernel of its own keeps the kernel link; any other owner too.
  TGPStructure loose(nullptr, 0);
  // The Kernel of a structure owner is taken over even when it is null.
  byStructure.SetParent(&loose);
  EXPECT_EQ(byStructure.Kernel, nullptr);
  EXPECT_EQ(byStructure.Parent, &loose);
  // Going back to the kernel first gives the link a non-null value. Without this step the check
  // after the next SetParent could not tell a kept link from a cleared one.
  byStructure.SetParent(&kernel);
  TListNation notAStructure;
  byStructure.SetParent(&notAStructure);
  EXPECT_EQ(byStructure.Kernel, &kernel);
  EXPECT_EQ(byStructure.Parent, &notAStructure);
}

// ---- vibration

struct VibrationJournal {
  int begins = 0;
  int steps = 0;
  int ends = 0;
  std::vector<std::string> switches;

  // The handlers capture this, so the journal must neither move nor be destroyed while the
  // structure can still raise events.
  void Attach(TGPStructure& s) {
    s.OnGPBeginVibration = TNotifyEvent([this](TObject*) { ++begins; });
    s.OnGPVibration = TNotifyEvent([this](TObject*) { ++steps; });
    s.OnGPEndVibration = TNotifyEvent([this](TObject*) { ++ends; });
    s.OnGPVibrationSwitch =
        TVibrationSwitchEvent([this](TObject*, bool vibrating, int32_t& hits, uint8_t value) {
          // The flag is the state before the switch and the value is the requested one, so a start
          // from rest is noted as "0->1" and a restart as "1->1".
          switches.push_back(std::to_string(vibrating) + "->" + std::to_string(value));
          // The hit count is passed by reference, so this increment lands in the structure's
          // Vibration.HitCount.
          ++hits;
        });
  }
};

// A structure shaking as a new sprite does, with fixed amplitudes.
std::unique_ptr<TGPStructure> ShakingStructure(int32_t ax, int32_t ay, uint8_t style) {
  auto s = std::make_unique<TGPStructure>(nullptr, 0);
  // The defaults bring random amplitudes and set CurrentX and CurrentY to them. The lines below
  // replace only the amplitudes, so the current values match them only after SetParameter has
  // restarted the vibration.
  s->Vibration = TVibration::SpriteDefault();
  s->Vibration.AmplitudeX = ax;
  s->Vibration.AmplitudeY = ay;
  s->Vibration.Style = style;
  return s;
}

TEST(Vibration, SpriteDefaults) {
  SetRandomSeed(7);
  // The amplitudes are drawn at random from 3 to 7, so many draws are needed to test both ends of
  // the range; the seed makes the run repeatable.
  for (int i = 0; i < 200; ++i) {
    const TVibration v = TVibration::SpriteDefault();
    ASSERT_GE(v.AmplitudeX, 3);
    ASSERT_LE(v.AmplitudeX, 7);
    ASSERT_GE(v.AmplitudeY, 3);
    ASSERT_LE(v.AmplitudeY, 7);
    ASSERT_EQ(v.CurrentX, v.AmplitudeX);
    ASSERT_EQ(v.CurrentY, v.AmplitudeY);
    ASSERT_EQ(v.DampX, 0.8);
    ASSERT_EQ(v.Style, vsDecay);
    ASSERT_EQ(v.Vibrating, 0);
  }
}

// Follows one structure through start, restart, stop and a second stop. The counts in the journal
// add up over the whole test, so each check depends on the calls before it.
TEST(Vibration, StartStopAndRestartEvents) {
  auto s = ShakingStructure(6, 4, vsSteady);
  VibrationJournal j;
  j.Attach(*s);
  TGPStructure ball(nullptr, 0);

  s->SetParameter(vbSwitch, 1);
  s->SetParameter(vbSource, reinterpret_cast<intptr_t>(&ball));
  EXPECT_EQ(j.begins, 1);
  EXPECT_EQ(j.ends, 0);
  EXPECT_EQ(s->Vibration.Vibrating, 1);
  EXPECT_EQ(s->Vibration.Source, &ball);

  // Shaking moves the offsets and lets the amplitudes decay.
  s->Vibration.Style = vsDecay;
  // The style was written straight to the field because SetParameter would also have reset the
  // current amplitudes. Three moves then bring CurrentX below its start of 6.
  for (int i = 0; i < 3; ++i) s->Move(0, kNoArea, nullptr);
  ASSERT_LT(s->Vibration.CurrentX, 6);

  // A new start while shaking ends the running vibration and restarts the amplitudes.
  s->SetParameter(vbSwitch, 1);
  // A restart raises only the end event of the old vibration; no second begin event follows.
  EXPECT_EQ(j.begins, 1);
  EXPECT_EQ(j.ends, 1);
  EXPECT_EQ(s->Vibration.CurrentX, 6);
  EXPECT_EQ(s->Vibration.CurrentY, 4);
  EXPECT_EQ(s->Vibration.ShakeX, 0);
  EXPECT_EQ(s->Vibration.Source, &ball) << "a restart keeps the cause";

  s->SetParameter(vbSwitch, 0);
  EXPECT_EQ(j.ends, 2);
  EXPECT_EQ(s->Vibration.Vibrating, 0);
  // A real stop forgets the cause, unlike the restart above.
  EXPECT_EQ(s->Vibration.Source, nullptr);

  // Stopping a still structure raises nothing but the switch notice.
  s->SetParameter(vbSwitch, 0);
  EXPECT_EQ(j.ends, 2);
  EXPECT_EQ(j.switches, (std::vector<std::string>{"0->1", "1->1", "1->0", "0->0"}));
  EXPECT_EQ(s->Vibration.HitCount, 4) << "switch handlers keep the hit count";
}

// vbSwitchQuiet writes Vibrating and nothing else: no begin or end event, no reset of amplitudes
// or offsets.
TEST(Vibration, QuietSwitchRaisesNothingAndKeepsTheState) {
  auto s = ShakingStructure(6, 4, vsDecay);
  VibrationJournal j;
  j.Attach(*s);
  s->SetParameter(vbSwitch, 1);
  s->Move(0, kNoArea, nullptr);
  // Taken after one move, when the values may already differ from those of a fresh start, so that
  // a hidden restart would show up.
  const double current = s->Vibration.CurrentX;
  const int32_t shake = s->Vibration.ShakeX;

  s->SetParameter(vbSwitchQuiet, 0);
  EXPECT_EQ(s->Vibration.Vibrating, 0);
  // The value 2 shows that Vibrating keeps the number it is given and does not reduce it to 0 or
  // 1.
  s->SetParameter(vbSwitchQuiet, 2);
  EXPECT_EQ(s->Vibration.Vibrating, 2);
  EXPECT_EQ(j.begins, 1);
  EXPECT_EQ(j.ends, 0);
  EXPECT_EQ(s->Vibration.CurrentX, current);
  EXPECT_EQ(s->Vibration.ShakeX, shake);
  // Three notices: the normal start, the quiet stop and the quiet start.
  EXPECT_EQ(j.switches.size(), 3u) << "the switch notice still comes";
}

// The codes differ in how they treat large values: amplitudes and damping keep the low byte, the
// shake limit keeps values above 255, and the style refuses whatever does not fit in a byte.
TEST(Vibration, SettingCodes) {
  TGPStructure s(nullptr, 0);
  s.SetParameter(vbAmplitudeX, 0x1234);  // low byte
  s.SetParameter(vbAmplitudeY, 9);
  EXPECT_EQ(s.Vibration.AmplitudeX, 0x34);
  EXPECT_EQ(s.Vibration.CurrentX, 0x34) << "each setting restarts from the amplitudes";
  EXPECT_EQ(s.Vibration.CurrentY, 9);
  // The low byte of 0x102 is 2, which DampX then holds as the floating-point number 2.0.
  s.SetParameter(vbDampX, 0x102);
  s.SetParameter(vbDampY, 3);
  EXPECT_EQ(s.Vibration.DampX, 2.0);
  EXPECT_EQ(s.Vibration.DampY, 3.0);
  s.SetParameter(vbTicksPerShake, 4);
  s.SetParameter(vbShakeLimit, 1000);
  EXPECT_EQ(s.Vibration.TicksPerShake, 4);
  EXPECT_EQ(s.Vibration.ShakeLimit, 1000);
  // A planted count, so that the reset made by the next setting becomes visible.
  s.Vibration.ShakeCount = 5;
  s.SetParameter(vbStyle, 255);
  EXPECT_EQ(s.Vibration.Style, 255);
  EXPECT_EQ(s.Vibration.ShakeCount, 0);
  // The range is checked before anything is stored, so the style is still 255 after both failed
  // calls.
  EXPECT_THROW(s.SetParameter(vbStyle, 256), ERangeError);
  EXPECT_THROW(s.SetParameter(vbStyle, -1), ERangeError);
  EXPECT_EQ(s.Vibration.Style, 255);

  // The source and unknown codes leave the running state alone.
  s.Vibration.ShakeX = 3;
  s.SetParameter(vbSource, 0);
  s.SetParameter(110, 1);
  s.SetParameter(5, 1);
  EXPECT_EQ(s.Vibration.ShakeX, 3);
}

// The setting is the number of ticks waited between two steps, so the period is one tick longer
// than its value.
TEST(Vibration, TicksPerShakePacesTheSteps) {
  auto s = ShakingStructure(7, 7, vsSteady);
  VibrationJournal j;
  j.Attach(*s);
  s->SetParameter(vbTicksPerShake, 2);
  s->SetParameter(vbSwitch, 1);
  std::vector<int> stepTicks;
  for (int tick = 1; tick <= 9; ++tick) {
    const int before = j.steps;
    s->Move(0, kNoArea, nullptr);
    if (j.steps != before) stepTicks.push_back(tick);
  }
  // With 2, ticks 1 and 2 are waited out and tick 3 steps; the same pattern repeats for 6 and 9.
  EXPECT_EQ(stepTicks, (std::vector<int>{3, 6, 9}));
}

// The bounds are lopsided because RandomShake returns the lower half of its draws as they are and
// negates the upper half.
TEST(Vibration, SteadyOffsetsStayWithinTheAmplitudes) {
  SetRandomSeed(11);
  auto s = ShakingStructure(6, 3, vsSteady);
  s->SetParameter(vbSwitch, 1);
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 500; ++i) {
    s->Move(0, kNoArea, nullptr);
    const int32_t x = s->Vibration.ShakeX;
    // For amplitude 6 the draws are 0 to 5: 0, 1 and 2 stay, while 3, 4 and 5 become -3, -4 and
    // -5. The offset therefore lies between -5 and 2.
    ASSERT_GT(x, -6);
    ASSERT_LT(x, 3);
    ASSERT_GT(s->Vibration.ShakeY, -3);
    ASSERT_LT(s->Vibration.ShakeY, 2);
    // Both signs must turn up in the 500 moves, otherwise an offset stuck at 0 would also pass the
    // bounds above.
    sawNegative |= x < 0;
    sawPositive |= x > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
  EXPECT_EQ(s->Vibration.Vibrating, 1) << "a steady vibration runs until switched off";
}

// Covers all 25 pairs of amplitudes that SpriteDefault can draw, so no sprite can start a
// vibration that fails to end.
TEST(Vibration, DecayEndsByItselfForEveryStartAmplitude) {
  for (int32_t ax = 3; ax <= 7; ++ax) {
    for (int32_t ay = 3; ay <= 7; ++ay) {
      auto s = ShakingStructure(ax, ay, vsDecay);
      VibrationJournal j;
      j.Attach(*s);
      s->SetParameter(vbSwitch, 1);
      int moves = 0;
      // The limit of 100 moves turns an endless vibration into a failed check instead of a hanging
      // test.
      while (s->Vibration.Vibrating != 0 && moves < 100) {
        s->Move(0, kNoArea, nullptr);
        ++moves;
        // The vibration has to end while the current amplitudes are still above zero; they may not
        // decay to zero or below.
        ASSERT_GT(s->Vibration.CurrentX, 0);
        ASSERT_GT(s->Vibration.CurrentY, 0);
        ASSERT_LT(std::abs(s->Vibration.ShakeX), ax);
      }
      EXPECT_LE(moves, 10) << ax << "x" << ay;
      EXPECT_EQ(j.ends, 1);
      EXPECT_EQ(s->Vibration.ShakeX, 0) << "at rest the structure is back in place";
      EXPECT_EQ(s->Vibration.ShakeY, 0);
    }
  }
}

// The limit must be set before the start here, and a limit of 0 is a valid value that still allows
// one move.
TEST(Vibration, CountedStyleStopsAfterItsLimit) {
  for (int32_t limit : {0, 1, 4}) {
    auto s = ShakingStructure(5, 5, vsCounted);
    VibrationJournal j;
    j.Attach(*s);
    s->SetParameter(vbShakeLimit, limit);
    s->SetParameter(vbSwitch, 1);
    int moves = 0;
    while (s->Vibration.Vibrating != 0 && moves < 50) {
      s->Move(0, kNoArea, nullptr);
      ++moves;
    }
    // The move that finds the limit reached ends the vibration and counts as a step too, so a
    // limit of 4 takes 5 moves and raises OnGPVibration 5 times.
    EXPECT_EQ(moves, limit + 1) << "limit " << limit;
    EXPECT_EQ(j.steps, limit + 1);
    EXPECT_EQ(j.ends, 1);
  }
}

// A style without a shaking rule of its own still raises the step event each tick, but it moves
// nothing and never ends by itself.
TEST(Vibration, UnknownStyleStepsWithoutShaking) {
  auto s = ShakingStructure(5, 5, 9);
  VibrationJournal j;
  j.Attach(*s);
  s->SetParameter(vbSwitch, 1);
  for (int i = 0; i < 5; ++i) s->Move(0, kNoArea, nullptr);
  EXPECT_EQ(j.steps, 5);
  EXPECT_EQ(s->Vibration.ShakeX, 0);
  EXPECT_EQ(s->Vibration.Vibrating, 1);
}

// Answers true from ShakeSuppressed, which makes Move hold both offsets at zero while the
// vibration itself goes on.
class SteadyStructure : public TGPStructure {
 public:
  using TGPStructure::TGPStructure;

 protected:
  bool ShakeSuppressed() const override { return true; }
};

// Suppression affects only the offsets. Decay, step events and the end event must go on, or code
// waiting for the end event would wait forever.
TEST(Vibration, SuppressedShakingStillRunsAndEnds) {
  SteadyStructure s(nullptr, 0);
  s.Vibration = TVibration::SpriteDefault();
  VibrationJournal j;
  j.Attach(s);
  s.SetParameter(vbSwitch, 1);
  int moves = 0;
  while (s.Vibration.Vibrating != 0 && moves < 100) {
    s.Move(0, kNoArea, nullptr);
    ASSERT_EQ(s.Vibration.ShakeX, 0);
    ASSERT_EQ(s.Vibration.ShakeY, 0);
    ++moves;
  }
  EXPECT_EQ(j.ends, 1);
  EXPECT_GT(j.steps, 1);
}

// Amounts of 1 and below leave no choice but 0, so callers may pass a decayed or negative
// amplitude.
TEST(Vibration, RandomShakeRange) {
  SetRandomSeed(3);
  EXPECT_EQ(RandomShake(0), 0);
  EXPECT_EQ(RandomShake(-4), 0);
  EXPECT_EQ(RandomShake(1), 0);
  // One counter for each value from -10 to 10. Adding 10 to the result gives the index, so -9 goes
  // to 1 and 4 goes to 14.
  std::vector<int> seen(21, 0);
  for (int i = 0; i < 5000; ++i) {
    const int32_t r = RandomShake(10);
    // r below 5 is returned as is, 5..9 as its negative.
    ASSERT_TRUE((r >= 0 && r <= 4) || (r <= -5 && r >= -9)) << r;
    ++seen[static_cast<size_t>(r + 10)];
  }
  // These are the ends of both halves; a missing one would mean the range is narrower than
  // intended.
  for (int r : {0, 4, -5, -9}) EXPECT_GT(seen[static_cast<size_t>(r + 10)], 0) << r;
}

// ---- event bindings

TEST(EventBindings, FirstBindingOfAKindAndTypeStays) {
  // Both bindings agree in kind, class number and event, so the second is dropped without an error
  // and does not replace the first.
  TGPStructure nation(nullptr, 0);
  std::vector<std::string> calls;
  nation.AddBinding(bkObjects, 62, TNotifyEvent([&](TObject*) { calls.push_back("first"); }), bsEveryClass,
                    beMove);
  nation.AddBinding(bkObjects, 62, TNotifyEvent([&](TObject*) { calls.push_back("second"); }), bsEveryClass,
                    beMove);
  ASSERT_EQ(nation.EventBindings.size(), 1u);
  // Class 64 differs from the 62 in the binding, yet the ball gets the handler because
  // bsEveryClass ignores the class number.
  TGPStructure ball(nullptr, 64);
  nation.ApplyBindings(bkObjects, &ball);
  ball.OnGPMove(&ball);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

// Bindings of different event types live side by side under the same kind and class number. Scope
// 1 compares the class number, while bsEveryClass lets each structure have the handler.
TEST(EventBindings, ApplyChoosesTheEventByTypeAndTheTargetsByScope) {
  TGPStructure nation(nullptr, 0);
  std::vector<std::string> calls;
  const auto note = [&](const char* what) {
    // The text pointer is captured by value because the handler is called long after note has
    // returned; a reference to the parameter would dangle.
    return TNotifyEvent([&calls, what](TObject*) { calls.push_back(what); });
  };
  nation.AddBinding(bkObjects, 62, note("begin"), 1, beBeginVibration);  // class 62 only
  nation.AddBinding(bkObjects, 0, note("step"), bsEveryClass, beVibration);
  nation.AddBinding(bkObjects, 62, note("end"), 1, beEndVibration);
  nation.AddBinding(bkObjects, 0, note("move"), bsEveryClass, beMove);
  nation.AddBinding(bkObjects, 0,
                    TSplinterEvent([&](TObject*, TObject*, std::span<const int32_t>,
                                       std::span<const int32_t>) { calls.push_back("split"); }),
                    bsEveryClass, beSplinter);
  // An event number without a matching event can be stored, and applying it has no effect.
  nation.AddBinding(bkObjects, 0, note("unknown"), bsEveryClass, 9);

  TGPStructure ball(nullptr, 62);
  TGPStructure brick(nullptr, 20);
  nation.ApplyBindings(bkObjects, &ball);
  nation.ApplyBindings(bkObjects, &brick);
  nation.ApplyBindings(1, &brick);  // only moving objects take bindings

  // All five events are called on both structures. Calling an unassigned event does nothing, so
  // the brick's missing begin and end entries show that it never got those handlers.
  for (TGPStructure* s : {&ball, &brick}) {
    s->OnGPBeginVibration(s);
    s->OnGPVibration(s);
    s->OnGPEndVibration(s);
    s->OnGPMove(s);
    s->OnGPSplinterEvent(s, nullptr, {}, {});
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "step", "end", "move", "split",  // ball
                                             "step", "move", "split"}));               // brick
}

TEST(EventBindings, AHandlerOfTheWrongShapeIsNotApplied) {
  TGPStructure nation(nullptr, 0);
  int calls = 0;
  // AddBinding takes the handler without comparing its shape with the event type. The mismatch
  // counts only in ApplyBindings, which then leaves the target's event empty.
  nation.AddBinding(bkObjects, 0, TNotifyEvent([&](TObject*) { ++calls; }), bsEveryClass, beSplinter);
  TGPStructure ball(nullptr, 62);
  nation.ApplyBindings(bkObjects, &ball);
  EXPECT_FALSE(static_cast<bool>(ball.OnGPSplinterEvent));
}

// ---- child interfaces

TEST(Interfaces, FoundByNameWithoutRegardToCase) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  std::vector<std::string> journal;
  auto* panel = new RecordingStructure(&kernel, &journal, "MainPanel");
  auto* options = new RecordingStructure(&kernel, &journal, "Options");
  kernel.RegisterInterface(panel);
  kernel.RegisterInterface(options);
  EXPECT_EQ(kernel.FindInterface("mainpanel"), panel);
  EXPECT_EQ(kernel.FindInterface("OPTIONS"), options);
  // An empty name and a mere beginning of a name find nothing: only whole names match.
  EXPECT_EQ(kernel.FindInterface(""), nullptr);
  EXPECT_EQ(kernel.FindInterface("Main"), nullptr);
  EXPECT_EQ(kernel.InterfaceCount(), 2);
  EXPECT_EQ(kernel.InterfaceAt(1), options);
  // Registration tells the element its kernel; the kernel answers a structure's BindKernel.
  EXPECT_EQ(journal, (std::vector<std::string>{"MainPanel.BindKernel", "Options.BindKernel"}));
  // The call runs back to the structure: BindKernel on the kernel ends in KernelNotify on the
  // panel, which is written to the journal.
  kernel.BindKernel(panel, 0);
  EXPECT_EQ(journal.back(), "MainPanel.KernelNotify");
}

TEST(Interfaces, IndexErrors) {
  TGPStructure s(nullptr, 0);
  // Before the first AddInterface the structure counts as having no children: counting and
  // searching work, while access by index raises the list error with the index in its text.
  EXPECT_EQ(s.InterfaceCount(), 0);
  EXPECT_EQ(s.FindInterface("x"), nullptr);
  try {
    s.InterfaceAt(0);
    FAIL() << "no list";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (0)");
  }
  TGPStructure child(nullptr, 0);
  s.AddInterface(&child);
  // With one child only index 0 is valid, so the first index past the end and a negative one both
  // raise.
  EXPECT_THROW(s.InterfaceAt(1), EListError);
  EXPECT_THROW(s.InterfaceAt(-1), EListError);
}

TEST(Interfaces, ASecondElementOfATakenNameIsRefused) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  kernel.RegisterInterface(new RecordingStructure(&kernel, nullptr, "MessageBox"));
  // Held by a unique_ptr because the refused element is not taken into the kernel's list and must
  // still be freed by the test. Passing the kernel to the constructor does not register it either.
  auto clash = std::make_unique<RecordingStructure>(&kernel, nullptr, "messagebox");
  try {
    kernel.RegisterInterface(clash.get());
    FAIL() << "duplicate name accepted";
  } catch (const EComponentError& e) {
    // The text repeats the name as the refused element spells it, not as the registered one does.
    EXPECT_STREQ(e.what(), "A component named messagebox already exists");
  }
  EXPECT_EQ(kernel.InterfaceCount(), 1);
  // A rename to the same name in another case, or without an item, is no clash.
  EXPECT_NO_THROW(kernel.ValidateName(clash.get(), "MessageBox", "MESSAGEBOX"));
  EXPECT_NO_THROW(kernel.ValidateName(nullptr, "", "MessageBox"));
}

// ---- structure lists

struct Counted : TGPStructure {
  explicit Counted(int* deaths) : TGPStructure(nullptr, 0), deaths_(deaths) {}
  // The counter lives outside the object, so it can still be read after the object is gone.
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

TEST(ListStructure, AddsOnceAndNotifies) {
  int deaths = 0;
  TListStructure list;
  std::vector<TGPStructure*> added;
  list.OnAdd = TListStructure::TAddNotify([&](TGPStructure* item, TListStructure* l) {
    EXPECT_EQ(l, &list);
    added.push_back(item);
  });
  // Allocated with new because Clear deletes the items; objects on the stack would be freed twice.
  auto* a = new Counted(&deaths);
  auto* b = new Counted(&deaths);
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(b), 1);
  // A repeated item gives -1 instead of an index and raises no OnAdd, which is why each item
  // appears only once in the list of added ones.
  EXPECT_EQ(list.Add(a), -1);
  EXPECT_EQ(added, (std::vector<TGPStructure*>{a, b}));
  EXPECT_EQ(list.Items(1), b);
  EXPECT_THROW(list.Items(2), EListError);
  list.Clear();
  EXPECT_EQ(deaths, 2) << "clearing frees the items";
  EXPECT_TRUE(list.Empty());
}

// The kind of an item decides its pool. An item that fits none, like the FakeForm, goes to no pool
// but still raises OnPUSH and leaves the list.
TEST(ListStructure, ReleaseAllHandsEachItemToThePoolOfItsKind) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  RecordingPool phantoms, objects, weapons;
  // The swaps must be in place before ReleaseAll runs, since that is when the pools are asked for.
  PoolSwap p1(pkPhantom, &phantoms), p2(pkObject, &objects), p3(pkWeapon, &weapons);
  TListStructure list;
  phantoms.lists = objects.lists = weapons.lists = {&list};
  FakePhantom phantom(&kernel, nullptr);
  FakeObject object(&kernel, nullptr);
  FakeWeapon weapon(&kernel, nullptr);
  FakeForm other(&kernel, nullptr);
  std::vector<TObject*> pushed;
  kernel.OnPUSH = TNotifyEvent([&](TObject* s) { pushed.push_back(s); });
  for (TGPStructure* s : std::initializer_list<TGPStructure*>{&object, &other, &phantom, &weapon}) {
    list.Add(s);
  }

  list.ReleaseAll();
  EXPECT_TRUE(list.Empty()) << "also the item no pool takes";
  EXPECT_EQ(phantoms.released, std::vector<TGPStructure*>{&phantom});
  EXPECT_EQ(objects.released, std::vector<TGPStructure*>{&object});
  EXPECT_EQ(weapons.released, std::vector<TGPStructure*>{&weapon});
  // OnPUSH comes once per item in the order of the list, whatever pool the item goes to.
  EXPECT_EQ(pushed, (std::vector<TObject*>{&object, &other, &phantom, &weapon}));
}

TEST(ListStructure, ReleaseAllNeedsAKernel) {
  TListStructure list;
  TGPStructure loose(nullptr, 0);
  list.Add(&loose);
  // The item has a null Kernel, so the call gives up and leaves the list as it was.
  list.ReleaseAll();
  EXPECT_EQ(list.Count(), 1);
}

// Children go to the phantom pool in list order. The list object itself stays in place and is only
// emptied, so it can be filled again.
TEST(ListStructure, ReleaseChildrenHandsChildrenBackAsPhantoms) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  RecordingPool phantoms;
  PoolSwap swap(pkPhantom, &phantoms);
  TGPStructure owner(&kernel, 0);
  owner.ReleaseChildren();  // no list: nothing to do
  owner.Children = std::make_unique<TListStructure>();
  FakePhantom a(&kernel, nullptr), b(&kernel, nullptr);
  owner.Children->Add(&a);
  owner.Children->Add(&b);
  owner.ReleaseChildren();
  EXPECT_EQ(phantoms.released, (std::vector<TGPStructure*>{&a, &b}));
  EXPECT_TRUE(owner.Children->Empty());
}

// ---- events

TEST(Events, UnassignedEventsDoNothingAndHandlersMayReplaceThemselves) {
  TNotifyEvent event;
  EXPECT_FALSE(static_cast<bool>(event));
  event(nullptr);  // nothing happens

  int first = 0;
  int second = 0;
  // The handler assigns to the very event that is calling it. Its callable has to live until it
  // returns, or the second increment would use captures that are already destroyed.
  event = TNotifyEvent([&](TObject*) {
    ++first;
    // Replacing the running handler must not cut it short.
    event = TNotifyEvent([&](TObject*) { ++second; });
    ++first;
  });
  event(nullptr);
  event(nullptr);
  // Both increments ran in the first call; the second call reached the replacement only.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);

  struct Owner {
    int calls = 0;
    void Handle(TObject*) { ++calls; }
  } owner;
  // Binding a method keeps the object's address, which Owner() hands back, so the object must
  // outlive the binding.
  event = TNotifyEvent(&owner, &Owner::Handle);
  event(nullptr);
  EXPECT_EQ(owner.calls, 1);
  EXPECT_EQ(event.Owner(), &owner);
  event.Clear();
  EXPECT_FALSE(static_cast<bool>(event));
}

}  // namespace
