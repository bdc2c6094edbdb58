/*
 * Checks what the kernel does in a tick and around it: the order of input, moves, drawing and
 * commands, the collision pass, nations, pools, pointer, keys and fonts. Recording nations,
 * structures and objects write to a journal that is compared as a whole, so an extra, lost or
 * swapped step fails the test too. Commands are queued first and run at the end of the tick or
 * when ExecuteCommands is called. Field slots, class tables, pool places and collision rules live
 * outside the kernel and are shared between tests, so the order of setup and cleanup matters.
 */
#include "engine/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "anim/class_tables.h"
#include "engine/data_fields.h"
#include "engine/map.h"
#include "engine/map_element.h"
#include "engine/mouse.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine_fakes.h"
#include "platform/display.h"
#include "platform/input.h"
#include "support/engine_world.h"

namespace {

using namespace engine_test;

using Journal = std::vector<std::string>;

// A nation that records its moves and draws instead of moving objects.
class RecordingNation : public TGPNation {
 public:
  RecordingNation(TGPKernel* kernel, Journal* journal, std::string name)
      : TGPNation(kernel, 1), journal_(journal), name_(std::move(name)) {}
  void Move(uint8_t mode, const TRect&, TListStructure*) override {
    journal_->push_back(name_ + ".Move" + std::to_string(mode));
  }
  void Draw() override { journal_->push_back(name_ + ".Draw"); }

 private:
  Journal* journal_;
  std::string name_;
};

// ---- the steps of a tick in every condition

struct TickCase {
  TConditionKernel condition;
  // Goes to Timer.SetActive. It holds back drawing in the conditions tested without it, but not
  // input or commands.
  bool active;
  // Lets the world move while the application is inactive; it does not bring the drawing back.
  bool runInBackground;
  Journal expected;  // two ticks: the first only moves, the second also draws
};

// Builds a kernel with something of each kind a tick reaches, all writing to one journal, so the
// order between the kinds shows as well. The kernel is the last member and is therefore destroyed
// first, while the input, the effect and the journal it uses still exist.
class TickOrderTest : public testing::TestWithParam<TickCase> {
 protected:
  void SetUp() override {
    kernel = std::make_unique<TGPKernel>(nullptr, nullptr, &input);
    // Two nations of their own before the kernel's default nation.
    auto* n1 = new RecordingNation(kernel.get(), &journal, "N1");
    // The numbers -2 and -1 sort before the default nation's 0, which makes N1 the first nation.
    // The ck_Interface case depends on that, because it expects N1 to be drawn and N2 not.
    auto* n2 = new RecordingNation(kernel.get(), &journal, "N2");
    n1->Number = -2;
    n2->Number = -1;
    kernel->Nations.SortByNumber();

    kernel->Children->Add(&effect);
    kernel->GameInterfaces = std::make_unique<TListStructure>();
    kernel->GameInterfaces->Add(new RecordingStructure(kernel.get(), &journal, "Gauge"));
    auto* menu = new FakeForm(kernel.get(), &journal, "Menu");
    kernel->RegisterInterface(menu);
    // A plain structure, not a form: it is drawn with the other interfaces but gets no Move, so
    // Label.Move0 is in none of the expected journals.
    kernel->RegisterInterface(new RecordingStructure(kernel.get(), &journal, "Label"));
    auto* hidden = new FakeForm(kernel.get(), &journal, "Hidden");
    // Being invisible keeps a form from being moved, but its Draw is still called; the expected
    // journals list Hidden.Draw without Hidden.Move0.
    hidden->Visible = false;
    kernel->RegisterInterface(hidden);
    kernel->RegisterInterface(new FakeButton(kernel.get(), &journal, "Btn"));
    // The active form is drawn last, on top of the others, although Menu was registered first.
    kernel->ActiveForm = menu;
    // Entries written while the kernel was being filled must not count as steps of the first tick.
    journal.clear();

    kernel->OnDXKeyDown = TDXKeyDown([this](TObject*, TDXInputStates&) { Log("Input"); });
    kernel->OnGPMove = TNotifyEvent([this](TObject*) { Log("World"); });
    kernel->OnDraw = TNotifyEvent([this](TObject*) { Log("OnDraw"); });
    kernel->OnGPNextLevel = TNotifyEvent([this](TObject*) { Log("Commands"); });
    kernel->OnGPNewLife = TNotifyEvent([this](TObject*) { Log("NewLife"); });
  }

  void Log(const std::string& s) { journal.push_back(s); }

  Journal journal;
  platform::Input input{nullptr};
  RecordingStructure effect{nullptr, &journal, "FX"};
  std::unique_ptr<TGPKernel> kernel;
};

TEST_P(TickOrderTest, StepsOfTheCondition) {
  const TickCase& c = GetParam();
  kernel->SetCondition(c.condition);
  // Far more than the two ticks of the test, so in ck_EndLife no NewLife entry gets into the
  // journal.
  kernel->EndLifeDelay = 1000;
  kernel->Timer.SetActive(c.active);
  kernel->RunInBackground = c.runInBackground;
  for (int tick = 0; tick < 2; ++tick) {
    // A tick empties the queue, so a command is needed before every tick. Its Commands entry marks
    // the end of the tick and shows that commands run after drawing.
    kernel->CommandLine.QueueNextLevel();
    kernel->Tick();
  }
  EXPECT_EQ(journal, c.expected);
}

const Journal kPlayTick{"Input", "N1.Move0", "N2.Move0", "World", "Commands"};
const Journal kStillTick{"Input", "Commands"};
const Journal kFormsTick{"Input", "Menu.Move0", "Btn.Move0", "Commands"};

Journal Ticks(const Journal& first, const Journal& second) {
  Journal all = first;
  all.insert(all.end(), second.begin(), second.end());
  return all;
}

// Each expected journal covers two ticks. With FrameSkip at 1 the first tick passes without a
// picture and the second draws, so the draw entries stand only in the second half. A change to the
// default FrameSkip would move them.
INSTANTIATE_TEST_SUITE_P(
    Conditions, TickOrderTest,
    testing::Values(
        TickCase{ck_Play, true, false,
                 Ticks(kPlayTick, {"Input", "N1.Move0", "N2.Move0", "World", "N1.Draw", "N2.Draw",
                                   "FX.DrawEffect", "Gauge.Draw", "OnDraw", "Commands"})},
        TickCase{ck_EndLife, true, false,
                 Ticks(kStillTick,
                       {"Input", "N1.Draw", "N2.Draw", "FX.DrawEffect", "Gauge.Draw", "OnDraw", "Commands"})},
        TickCase{ck_Designer, true, false,
                 Ticks(kStillTick,
                       {"Input", "N1.Draw", "N2.Draw", "FX.DrawEffect", "Gauge.Draw", "OnDraw", "Commands"})},
        TickCase{ck_EndGames, true, false,
                 Ticks(kStillTick,
                       {"Input", "N1.Draw", "N2.Draw", "FX.DrawEffect", "Gauge.Draw", "OnDraw", "Commands"})},
        // A screen over the game: the first nation only, no effects, the forms on top.
        TickCase{ck_Interface, true, false,
                 Ticks(kFormsTick, {"Input", "Menu.Move0", "Btn.Move0", "N1.Draw", "Gauge.Draw", "Label.Draw",
                                    "Hidden.Draw", "Btn.Draw", "Menu.Draw", "OnDraw", "Commands"})},
        TickCase{ck_MainInterface, true, false,
                 Ticks(kFormsTick, {"Input", "Menu.Move0", "Btn.Move0", "Label.Draw", "Hidden.Draw",
                                    "Btn.Draw", "Menu.Draw", "OnDraw", "Commands"})},
        // Inactive: nothing moves or draws, but input and commands still run.
        TickCase{ck_Play, false, false, Ticks(kStillTick, kStillTick)},
        // Running in the background moves the world; drawing still waits for activity.
        TickCase{ck_Play, false, true, Ticks(kPlayTick, kPlayTick)},
        // Forms move whether or not the application is active.
        TickCase{ck_Interface, false, false, Ticks(kFormsTick, kFormsTick)}));

TEST_F(TickOrderTest, SuspendedTicksDoNothing) {
  kernel->Suspended = true;
  // The command would write to the journal if the suspended tick got as far as its last step, so
  // the empty journal covers that step too.
  kernel->CommandLine.QueueNextLevel();
  kernel->Tick();
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(kernel->Timer.Resting()) << "a hidden game waits for its window";
}

TEST_F(TickOrderTest, OnlyAPlainFormOwnsTheScreen) {
  kernel->SetCondition(ck_MainInterface);
  // The button's class descends from the form class, so a test by ancestry would accept it.
  // Drawing asks for the form class itself: with a button active no interface is drawn, and OnDraw
  // alone is left.
  kernel->ActiveForm = kernel->FindInterface("Btn");
  kernel->Draw();
  EXPECT_EQ(journal, Journal{"OnDraw"});
}

TEST_F(TickOrderTest, AFailedDrawIsSwallowedAndTheTickGoesOn) {
  kernel->OnDraw = TNotifyEvent([](TObject*) { throw std::runtime_error("broken picture"); });
  // Raising the count to the limit makes the very next tick draw, without a tick before it that
  // only moves. The count must return to 0 even though the drawing threw; otherwise the frame
  // rhythm would depend on whether a picture failed.
  kernel->FrameCount = kernel->FrameSkip;
  kernel->CommandLine.QueueNextLevel();
  ASSERT_NO_THROW(kernel->Tick());
  EXPECT_EQ(journal.back(), "Commands");
  EXPECT_EQ(kernel->FrameCount, 0);
}

TEST_F(TickOrderTest, TheFrameRateGoesToItsField) {
  // A reference to the shared slot itself: AddField fills it, and DestroyWorld has to set it back
  // to null, because the slot outlives the field and this kernel.
  TGPField*& slot = GameFields().FrameRateField;
  kernel->Data->AddField(nullptr, ftInteger, slot);
  // A value put there beforehand, so that a tick which fails to write the frame rate is noticed.
  SetFieldValue(slot, 77);
  kernel->FrameCount = kernel->FrameSkip;
  kernel->Tick();
  EXPECT_EQ(std::get<int32_t>(GetFieldValue(slot)), static_cast<int32_t>(kernel->Timer.FrameRate()));
  kernel->DestroyWorld();
  EXPECT_EQ(GameFields().FrameRateField, nullptr);
}

TEST(KernelTick, NoInputNoInputEvent) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  int polls = 0;
  kernel.OnDXKeyDown = TDXKeyDown([&](TObject*, TDXInputStates&) { ++polls; });
  kernel.Tick();
  EXPECT_EQ(polls, 0);
}

// ---- end of a life

TEST(KernelTick, NewLifeOnThe81stTickAndThenEveryTick) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  std::vector<int> newLifeTicks;
  // Declared outside the loop so that the event handler can record the number of the tick it was
  // called in.
  int tick = 0;
  kernel.OnGPNewLife = TNotifyEvent([&](TObject* sender) {
    EXPECT_EQ(sender, &kernel);
    newLifeTicks.push_back(tick);
  });
  kernel.SetCondition(ck_EndLife);
  kernel.EndLifeDelay = 80;
  // The count runs while the application is inactive as well.
  kernel.Timer.SetActive(false);
  // A delay of 80 lets ticks 1 to 80 pass without the event. Tick 81 raises it, and so do 82 and
  // 83, because nothing here leaves ck_EndLife. A handler that wants one new life must change the
  // condition itself, as SetCondition(ck_Play) does below.
  for (tick = 1; tick <= 83; ++tick) kernel.Tick();
  EXPECT_EQ(newLifeTicks, (std::vector<int>{81, 82, 83}));
  kernel.SetCondition(ck_Play);
  kernel.Tick();
  EXPECT_EQ(newLifeTicks.size(), 3u);
}

// ---- the collision pass

// An object that records the collision notices it gets.
class NoticedObject : public TGPObject {
 public:
  NoticedObject(TGPNation* nation, int32_t idClass, std::string name, Journal* journal, TRect rect)
      : TGPObject(nation, idClass), name_(std::move(name)), journal_(journal) {
    // The box starts at 0,0 and the position is the rectangle's corner, so the object covers
    // exactly the rectangle given, and the areas in the journal can be worked out from the
    // arguments of Make.
    Box = TRect{0, 0, rect.Width(), rect.Height()};
    SetX(rect.Left);
    SetY(rect.Top);
  }

  // The base Move is not called, so an object stays where it was put. Every notice of a pass is
  // therefore measured against the original rectangles.
  void Move(uint8_t mode, const TRect& area, TListStructure* others) override {
    std::string entry = name_ + ".Move" + std::to_string(mode) + " [" + std::to_string(area.Left) + "," +
                        std::to_string(area.Top) + "," + std::to_string(area.Right) + "," +
                        std::to_string(area.Bottom) + "]";
    if (others != nullptr) {
      // The cast holds because the tests in this fixture ask for moves between objects from Make
      // only.
      for (TGPStructure* s : *others) entry += " " + static_cast<NoticedObject*>(s)->name_;
    }
    journal_->push_back(entry);
  }

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  Journal* journal_;
};

// A kernel with a map and object classes made in code; the collision rules of the orders are
// replaced by recording ones.
class KernelWorldTest : public WorldTest {
 protected:
  void SetUp() override {
    for (int32_t c : {1, 3, 20, 21, 62, 200}) DefineClass(c, SlideSpec{});
    // The rule looks at the other object of a request: touching one of class 200 makes the pair
    // mutual, whatever class the mover has.
    CollisionRules().Mutual = [](const TGPObject& other) { return other.IDClass == 200; };
    CollisionRules().Hit = [](TGPObject& target, TGPObject& hitter) {
      hits.push_back(static_cast<NoticedObject&>(target).Name() + "<-" +
                     static_cast<NoticedObject&>(hitter).Name());
    };
    // The list is shared by all tests of the fixture, so the hits of the test before have to go.
    hits.clear();
  }
  void TearDown() override {
    // The objects were built on the world's nations, so they are destroyed before the base class
    // takes the world down.
    objects_.clear();
    WorldTest::TearDown();
  }

  NoticedObject* Make(int32_t idClass, const std::string& name, TRect rect, TGPNation* owner = nullptr) {
    // The fixture keeps ownership; the pointer handed out is good until TearDown. Without an owner
    // the object belongs to the fixture's own nation.
    objects_.push_back(
        std::make_unique<NoticedObject>(owner != nullptr ? owner : nation, idClass, name, &journal, rect));
    return objects_.back().get();
  }
  // The rectangles of the request are left empty. The areas that reach Move still match the
  // objects' own rectangles, so the pass does not depend on the ones passed here.
  void Ask(TGPObject* mover, TGPObject* other) { kernel->AskMoves.Request(mover, other, TRect{}, TRect{}); }

  // Static, so that the hit rule, a lambda without captures, can reach it.
  static inline Journal hits;
  Journal journal;

 private:
  std::vector<std::unique_ptr<NoticedObject>> objects_;
};

TEST_F(KernelWorldTest, ABallTouchingThreeBricksGetsOneNoticeAndHitsTheOthers) {
  NoticedObject* ball = Make(62, "ball", Bounds(100, 100, 10, 10));
  NoticedObject* b1 = Make(20, "b1", Bounds(90, 80, 20, 20));
  NoticedObject* b2 = Make(20, "b2", Bounds(110, 80, 20, 20));
  NoticedObject* b3 = Make(20, "b3", Bounds(130, 90, 20, 30));
  Ask(ball, b1);
  Ask(ball, b2);
  Ask(ball, b3);
  kernel->ProcessAskMoves();
  // The three requests of one mover become one notice. Its area is the union of the bricks: left
  // 90 and top 80 from b1, right 150 and bottom 120 from b3. Its list names the first brick alone;
  // the other two are reported through the hit rule, in the order they were asked for.
  EXPECT_EQ(journal, Journal{"ball.Move1 [90,80,150,120] b1"});
  EXPECT_EQ(hits, (Journal{"b2<-ball", "b3<-ball"}));
  EXPECT_EQ(kernel->AskMoves.InUse, 0) << "requests are reset for the next tick";

  // The pass is over: nothing happens again.
  kernel->ProcessAskMoves();
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(KernelWorldTest, OnlyBallsHitAtOnceAndMoversAreKeptApart) {
  NoticedObject* target = Make(3, "target", Bounds(0, 0, 10, 10));
  NoticedObject* bat = Make(1, "bat", Bounds(50, 50, 10, 10));
  NoticedObject* b1 = Make(20, "b1", Bounds(0, 20, 10, 10));
  NoticedObject* b2 = Make(20, "b2", Bounds(20, 20, 10, 10));
  Ask(target, b1);
  Ask(bat, b2);
  Ask(target, b2);
  Ask(nullptr, b1);  // unusable requests are skipped
  Ask(bat, nullptr);
  kernel->ProcessAskMoves();
  // The requests of target are joined although bat's lies between them: b1 and b2 give 0,20 to
  // 30,30. The bat gets its own notice with b2 alone. Neither mover is a ball, so b2 widens
  // target's area without causing a hit.
  EXPECT_EQ(journal, (Journal{"target.Move1 [0,20,30,30] b1", "bat.Move1 [20,20,30,30] b2"}));
  EXPECT_TRUE(hits.empty());
}

TEST_F(KernelWorldTest, AMutualPairReactsOncePerObject) {
  NoticedObject* a = Make(200, "A", Bounds(0, 0, 10, 10));
  NoticedObject* b = Make(200, "B", Bounds(5, 5, 10, 10));
  NoticedObject* c = Make(200, "C", Bounds(40, 0, 10, 10));
  NoticedObject* d = Make(200, "D", Bounds(45, 5, 10, 10));
  Ask(a, b);
  Ask(c, d);
  // The same pair turned round, and then repeated, adds nothing: the first request already gives
  // both A and B their notice. Each side receives the other's rectangle as its area, and pairs run
  // in the order of their first request.
  Ask(b, a);
  Ask(a, b);
  kernel->ProcessAskMoves();
  EXPECT_EQ(journal, (Journal{"A.Move1 [5,5,15,15] B", "B.Move1 [0,0,10,10] A", "C.Move1 [45,5,55,15] D",
                              "D.Move1 [40,0,50,10] C"}));
}

TEST_F(KernelWorldTest, MutualRequestsWaitForTheOneSidedOnes) {
  NoticedObject* ball = Make(62, "ball", Bounds(0, 0, 10, 10));
  NoticedObject* twin = Make(200, "twin", Bounds(8, 0, 10, 10));
  NoticedObject* brick = Make(20, "brick", Bounds(0, 8, 10, 10));
  Ask(ball, twin);
  Ask(ball, brick);
  kernel->ProcessAskMoves();
  // The twin was asked for first but is handled last. The first notice covers the brick alone, 0,8
  // to 10,18, without the twin's rectangle; then the ball and the twin each get a notice about the
  // other. The ball thus moves twice in one pass.
  EXPECT_EQ(journal, (Journal{"ball.Move1 [0,8,10,18] brick", "ball.Move1 [8,0,18,10] twin",
                              "twin.Move1 [0,0,10,10] ball"}));
  EXPECT_TRUE(hits.empty()) << "a mutual touch is no extra hit";
}

// ---- nations

TEST(KernelNations, GetNationCreatesOnceAndReportsIt) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  int sorts = 0;
  kernel.OnGPSortNation = TNotifyEvent([&](TObject* sender) {
    EXPECT_EQ(sender, &kernel.Nations);
    ++sorts;
  });
  // The default nation has number 0 and exists from the start, so asking for it creates nothing
  // and raises no sort event.
  EXPECT_EQ(kernel.GetNation(0), kernel.DefaultNation);
  EXPECT_EQ(sorts, 0);
  TGPNation* seven = kernel.GetNation(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->Number, 7);
  EXPECT_EQ(seven->IDClass, 1);
  EXPECT_EQ(seven->Kernel, &kernel);
  EXPECT_EQ(sorts, 1);
  EXPECT_EQ(kernel.GetNation(7), seven);
  // Finding an existing nation does not sort again; the event belongs to the creation of one, and
  // its sender is the list, not the kernel.
  EXPECT_EQ(sorts, 1);
  EXPECT_EQ(kernel.Nations.Count(), 2);
}

TEST(KernelNations, StartNumbersNationsByTheClassOfTheirFirstObject) {
  struct Case {
    int32_t firstClass;
    int32_t number;  // -1: the nation keeps its own
  };
  // The classes are picked where the number changes, so a range that is off by one shows. For
  // example, 31 gives 0 and 32 gives 2, then 41 still gives 2 and 42 gives 1. Classes 70, 112, 117
  // and 157 lie just outside a range and leave the nation's number alone.
  const Case cases[] = {{12, 0}, {31, 0}, {71, 0},  {90, 0},  {118, 0},  {119, 0},  {131, 0}, {156, 0},
                        {11, 1}, {42, 1}, {61, 1},  {91, 1},  {99, 1},   {120, 1},  {130, 1}, {3, 2},
                        {32, 2}, {41, 2}, {100, 2}, {111, 2}, {62, 4},   {69, 4},   {1, 3},   {2, 3},
                        {0, -1}, {4, 5},  {10, 5},  {70, -1}, {112, -1}, {117, -1}, {157, -1}};
  for (const Case& c : cases) {
    TGPKernel kernel(nullptr, nullptr, nullptr);
    // No class in the table leads to 42, so a kept number cannot be mistaken for an assigned one.
    TGPNation* nation = kernel.GetNation(42);
    TGPStructure object(nullptr, c.firstClass);
    nation->Objects.Add(&object);
    kernel.Start();
    EXPECT_EQ(nation->Number, c.number < 0 ? 42 : c.number) << "class " << c.firstClass;
    EXPECT_EQ(kernel.DefaultNation->Number, 0) << "an empty nation keeps its number";
    // The object was declared after the kernel and is destroyed before it, so the list has to let
    // go of it while it still exists.
    nation->Objects.Detach();
  }
}

TEST(KernelNations, StartSortsAndStartsTheClock) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  TGPNation* balls = kernel.GetNation(9);
  TGPNation* bat = kernel.GetNation(8);
  TGPNation* other = kernel.GetNation(5);
  TGPStructure ball(nullptr, 62);
  TGPStructure paddle(nullptr, 1);
  balls->Objects.Add(&ball);
  bat->Objects.Add(&paddle);
  EXPECT_FALSE(kernel.Timer.Enabled());
  // Start renumbers before it sorts: the nation with the ball goes from 9 to 4 and the one with
  // the bat from 8 to 3, while the empty nations keep 5 and 0. Sorted, that gives 0, 3, 4, 5, the
  // order checked below.
  kernel.Start();
  EXPECT_TRUE(kernel.Timer.Enabled());
  ASSERT_EQ(kernel.Nations.Count(), 4);
  EXPECT_EQ(kernel.Nations[0], kernel.DefaultNation);
  EXPECT_EQ(kernel.Nations[1], bat);
  EXPECT_EQ(kernel.Nations[2], balls);
  EXPECT_EQ(kernel.Nations[3], other);

  // The clock drives the ticks.
  int ticks = 0;
  kernel.SetCondition(ck_EndLife);
  // EndLifeDelay is left alone here, so the new-life event comes on the very first tick and can
  // serve as a tick counter.
  kernel.OnGPNewLife = TNotifyEvent([&](TObject*) { ++ticks; });
  EXPECT_TRUE(kernel.Timer.Poll(1000));
  EXPECT_EQ(ticks, 1);
  balls->Objects.Detach();
  bat->Objects.Detach();
}

TEST_F(KernelWorldTest, EndGamesGivesBackEveryObjectQuietly) {
  RecordingPool objects;
  // Declared after the pool, so the world's own pool is back in its place before this one is
  // destroyed.
  PoolSwap swap(pkObject, &objects);
  TGPNation* bricks = kernel->GetNation(0);
  // The pool takes a released object out of this list, so the list shrinks while LastLevel is
  // giving its objects back. Both must still be released, in their order.
  objects.lists = {&bricks->Objects};
  TGPObject* a = Make(20, "a", Bounds(0, 0, 10, 10), bricks);
  TGPObject* b = Make(21, "b", Bounds(20, 0, 10, 10), bricks);
  bricks->Objects.Add(a);
  bricks->Objects.Add(b);
  int pushed = 0;
  int conditionEvents = 0;
  kernel->OnPUSH = TNotifyEvent([&](TObject*) { ++pushed; });
  kernel->OnConditionEvent = TConditionKernelEvent([&](TObject*, TConditionKernel) { ++conditionEvents; });
  std::vector<TObject*> lastLevel;
  kernel->OnGPLastLevel = TNotifyEvent([&](TObject* s) { lastLevel.push_back(s); });

  kernel->LastLevel(a);
  EXPECT_EQ(kernel->Condition, ck_EndGames);
  // LastLevel changes the condition without the event that SetCondition raises.
  EXPECT_EQ(conditionEvents, 0);
  EXPECT_EQ(objects.released, (std::vector<TGPStructure*>{a, b}));
  // The released-object handler is silenced during the mass release and must be put back
  // afterwards, which the single release below proves.
  EXPECT_EQ(pushed, 0);
  EXPECT_EQ(lastLevel, std::vector<TObject*>{a});
  kernel->ReleaseObject(pkObject, a);
  EXPECT_EQ(pushed, 1) << "the released-object event is back";
}

TEST(KernelNations, LastLevelWithoutNationsOnlyReports) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  // Removes the default nation as well. With no nation left, LastLevel still reports but does not
  // switch to ck_EndGames.
  kernel.DestroyWorld();
  ASSERT_EQ(kernel.Nations.Count(), 0);
  int reports = 0;
  kernel.OnGPLastLevel = TNotifyEvent([&](TObject*) { ++reports; });
  kernel.LastLevel(nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_NE(kernel.Condition, ck_EndGames);
}

// ---- pools

TEST(KernelPools, AcquireAndReleaseByKind) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  RecordingPool weapons;
  PoolSwap swap(pkWeapon, &weapons);
  FakeWeapon gun(&kernel, nullptr);
  // A frame left over from earlier use; a structure must come out of AcquireObject with its frame
  // back at 0.
  gun.Frame = 5;
  weapons.next = &gun;
  EXPECT_EQ(kernel.AcquireObject(pkWeapon, &kernel, false, 8), &gun);
  EXPECT_EQ(gun.Frame, 0);
  EXPECT_EQ(weapons.acquired, std::vector<int32_t>{8});
  // Kinds 0 and 4 yield null instead of a structure.
  EXPECT_EQ(kernel.AcquireObject(0, &kernel, false, 8), nullptr);
  EXPECT_EQ(kernel.AcquireObject(4, &kernel, false, 8), nullptr);

  std::vector<TObject*> pushed;
  kernel.OnPUSH = TNotifyEvent([&](TObject* s) { pushed.push_back(s); });
  kernel.ReleaseObject(pkWeapon, &gun);
  // Kind 255 reaches no pool, so the gun is recorded as released once, yet the event is raised for
  // both calls.
  kernel.ReleaseObject(255, &gun);
  EXPECT_EQ(weapons.released, std::vector<TGPStructure*>{&gun});
  EXPECT_EQ(pushed, (std::vector<TObject*>{&gun, &gun}));
}

// ---- throwing a game away

TEST_F(KernelWorldTest, DestroyWorldEmptiesWhatTheGamePutIn) {
  RecordingPool phantoms, objects, weapons;
  PoolSwap p1(pkPhantom, &phantoms), p2(pkObject, &objects), p3(pkWeapon, &weapons);
  ASSERT_GT(map->Elements.Count(), 0);
  map->Elements[0]->IDClass = 5;  // the level's background
  int gaugesAlive = 2;
  // Counts its own destruction, which shows that DestroyWorld frees the gauges along with the list
  // and does not merely drop the list.
  struct Gauge : RecordingStructure {
    Gauge(TGPKernel* k, int* alive) : RecordingStructure(k, nullptr), alive_(alive) {}
    ~Gauge() override { --*alive_; }
    int* alive_;
  };
  kernel->GameInterfaces = std::make_unique<TListStructure>();
  kernel->GameInterfaces->Add(new Gauge(kernel.get(), &gaugesAlive));
  kernel->GameInterfaces->Add(new Gauge(kernel.get(), &gaugesAlive));
  kernel->Data->AddField(nullptr, ftInteger, GameFields().ScoreField);
  kernel->Data->AddField(nullptr, ftArray, GameFields().PrizesField);
  // The spark lives on the stack. DestroyWorld must hand it to the phantom pool, which takes it
  // out of the kernel's children, and must not delete it.
  FakePhantom spark(kernel.get(), nullptr);
  kernel->Children->Add(&spark);
  phantoms.lists = {kernel->Children.get()};
  kernel->Player = Make(1, "bat", Bounds(0, 0, 10, 10), kernel->GetNation(3));
  // Makes sure the class is there beforehand; otherwise finding nothing after DestroyWorld would
  // prove nothing.
  ASSERT_NE(GetObjectClass(SubjectArchive(kernel.get()), 20), nullptr);
  auto effect = std::make_unique<TOneEffects>();
  effect->IDName = 29;
  AddEffectClass(std::move(effect));
  auto cursor = std::make_unique<TOneCursor>();
  cursor->IDName = 19;
  AddCursorClass(std::move(cursor));

  kernel->DestroyWorld();
  EXPECT_EQ(GetObjectClass(SubjectArchive(kernel.get()), 20), nullptr)
      << "the next subject brings its own classes";
  EXPECT_EQ(GetEffectClass(SubjectArchive(kernel.get()), 29), nullptr) << "and its own effects";
  EXPECT_NE(GetCursorClass(MainArchive(kernel.get()), 19), nullptr) << "cursors stay for the run";
  // Cursor classes survive DestroyWorld, so the test removes its own before another test can find
  // it.
  ClearCursorClasses();
  EXPECT_EQ(kernel->GameInterfaces, nullptr);
  EXPECT_EQ(gaugesAlive, 0) << "the gauges go with their list";
  EXPECT_EQ(kernel->Data->Count(), 0);
  EXPECT_EQ(GameFields().ScoreField, nullptr);
  EXPECT_EQ(GameFields().PrizesField, nullptr);
  EXPECT_EQ(kernel->Nations.Count(), 0);
  EXPECT_EQ(phantoms.released, std::vector<TGPStructure*>{&spark});
  EXPECT_TRUE(kernel->Children->Empty());
  EXPECT_EQ(phantoms.clears + objects.clears + weapons.clears, 3);
  EXPECT_EQ(kernel->Player, nullptr);
  EXPECT_EQ(kernel->Map.get(), map) << "the map stays for the next game";
  EXPECT_EQ(map->Elements[0]->IDClass, -1) << "without its background";

  // A new game starts from scratch.
  TGPNation* bats = kernel->GetNation(3);
  // One nation, number 3 itself: after DestroyWorld the default nation does not come back by
  // itself.
  EXPECT_EQ(kernel->Nations.Count(), 1);
  EXPECT_EQ(kernel->GetNation(3), bats);
}

TEST_F(KernelWorldTest, CenterPointerOnAnObject) {
  std::unique_ptr<platform::Display> display = platform::CreateDisplay("kernel test");
  ASSERT_NE(display, nullptr);
  kernel->Display = display.get();
  kernel->WindowLeft = 200;
  kernel->WindowTop = 100;
  NoticedObject* ball = Make(62, "ball", Bounds(100, 60, 10, 10));
  // The picture is larger than the object's 10 by 10 box, so the test can tell which of the two
  // sets the centre: half of 33 by 20, which is 16 and 10, giving 350 and 218 in all.
  ball->PatternWidth = 33;
  ball->PatternHeight = 20;
  kernel->CenterPointerOn(ball);
  // The field's corner is drawn at (34, 48); half the picture is rounded down.
  EXPECT_EQ(display->PointerPosition(), (TPoint{100 + 200 + 34 + 16, 60 + 100 + 48 + 10}));
  // The display is local and goes before the fixture's kernel, so the kernel has to forget it
  // here.
  kernel->Display = nullptr;
}

// ---- resting over a still screen

// After a tick that leaves nothing to do the frame loop may sleep; whatever counts ticks keeps
// the clock running.
TEST(KernelRest, OnlyAStillScreenOverNoGameRests) {
  struct Case {
    const char* what;
    // Adds to the still menu the one thing under test. A function pointer is enough because the
    // cases capture nothing.
    void (*prepare)(TGPKernel& kernel, TGPStructure& screen);
    bool rests;
  };
  const Case cases[] = {
      {"a still main menu", [](TGPKernel&, TGPStructure&) {}, true},
      {"a game in play", [](TGPKernel& k, TGPStructure&) { k.SetCondition(ck_Play); }, false},
      {"a screen over a game",
       [](TGPKernel& k, TGPStructure&) {
         k.SetCondition(ck_Interface);
         k.GetNation(1);
       },
       false},
      {"an edit field with the caret", [](TGPKernel& k, TGPStructure& s) { k.FocusedControl = &s; }, false},
      {"a form shown for a number of ticks", [](TGPKernel&, TGPStructure& s) { s.TimeShow = 100; }, false},
      {"a redraw asked for", [](TGPKernel& k, TGPStructure&) { k.Invalidate(); }, false},
      {"a command waiting for the next tick",
       [](TGPKernel& k, TGPStructure&) { k.ShowInterface("Chain", nullptr); }, false},
  };
  // Showing it queues a command while the commands run, which waits for the next tick.
  struct Chaining : RecordingStructure {
    using RecordingStructure::RecordingStructure;
    // The base call keeps the journal entry, and the hide command is queued while the queue is
    // being run.
    void ShowMain(TObject* caller) override {
      RecordingStructure::ShowMain(caller);
      Kernel->HideInterface("Menu");
    }
  };
  for (const Case& c : cases) {
    TGPKernel kernel(nullptr, nullptr, nullptr);
    Journal journal;
    auto* menu = new RecordingStructure(&kernel, &journal, "Menu");
    kernel.RegisterInterface(menu);
    kernel.RegisterInterface(new Chaining(&kernel, &journal, "Chain"));
    kernel.SetCondition(ck_MainInterface);
    kernel.Tick();
    kernel.Tick();  // the first frame is drawn
    // Ends a rest that the two ticks above may have begun, so the result below comes from the tick
    // after prepare.
    kernel.Timer.Wake();
    c.prepare(kernel, *menu);
    kernel.Tick();
    EXPECT_EQ(kernel.Timer.Resting(), c.rests) << c.what;
    kernel.FocusedControl = nullptr;
  }
}

// ---- commands

TEST(KernelCommands, ShowAndHideByNameRunAtTheEndOfTheTick) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  Journal journal;
  auto* menu = new RecordingStructure(&kernel, &journal, "Menu");
  kernel.RegisterInterface(menu);
  journal.clear();

  EXPECT_EQ(kernel.ShowInterface("menu", nullptr), menu);
  // Names are found whatever their case, and the structure is returned at once although the
  // command has yet to run.
  EXPECT_EQ(kernel.InterfaceCommand("MENU", 0), menu);
  EXPECT_EQ(kernel.HideInterface("Menu"), menu);
  EXPECT_TRUE(journal.empty()) << "nothing happens at once";
  kernel.Tick();
  // The commands run in the order they were queued. ShowInterface leads to ShowMain,
  // InterfaceCommand with 0 to Show, and HideInterface to Hide.
  EXPECT_EQ(journal, (Journal{"Menu.ShowMain", "Menu.Show", "Menu.Hide"}));
  journal.clear();
  kernel.Tick();
  EXPECT_TRUE(journal.empty()) << "executed commands are gone";
}

TEST(KernelCommands, UnknownNamesAreQueuedAndIgnored) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  EXPECT_EQ(kernel.ShowInterface("NoSuchScreen", nullptr), nullptr);
  EXPECT_EQ(kernel.HideInterface("NoSuchScreen"), nullptr);
  EXPECT_EQ(kernel.InterfaceCommand("", 0), nullptr);
  EXPECT_GT(kernel.CommandLine.EndMark, 0) << "the commands are queued all the same";
  // The null result told the caller that the name is unknown, but the queued commands still run.
  // They have to pass over the missing screen and leave the queue empty.
  EXPECT_NO_THROW(kernel.ExecuteCommands());
  EXPECT_EQ(kernel.CommandLine.EndMark, 0);
}

TEST(KernelCommands, ACommandQueuedDuringTheRunWaitsForTheNextTick) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  Journal journal;
  struct Chaining : RecordingStructure {
    using RecordingStructure::RecordingStructure;
    void ShowMain(TObject* caller) override {
      RecordingStructure::ShowMain(caller);
      Kernel->HideInterface("Options");
    }
  };
  kernel.RegisterInterface(new Chaining(&kernel, &journal, "Menu"));
  kernel.RegisterInterface(new RecordingStructure(&kernel, &journal, "Options"));
  journal.clear();
  kernel.ShowInterface("Menu", nullptr);
  kernel.ExecuteCommands();
  // Menu's ShowMain has already asked for Options to be hidden, but a run handles only what was
  // queued when it began. Otherwise two screens that call each other could keep one run going
  // without end.
  EXPECT_EQ(journal, Journal{"Menu.ShowMain"});
  kernel.ExecuteCommands();
  EXPECT_EQ(journal, (Journal{"Menu.ShowMain", "Options.Hide"}));
}

TEST(KernelCommands, AFailingCommandStillEmptiesTheQueue) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  int levels = 0;
  kernel.OnGPNextLevel = TNotifyEvent([&](TObject*) {
    ++levels;
    // Queued before the throw, so the failing run has both an old command left, the second of the
    // two below, and a new one.
    kernel.CommandLine.QueueNextLevel();  // queued while running: for the next tick
    throw std::runtime_error("level file missing");
  });
  kernel.CommandLine.QueueNextLevel();
  kernel.CommandLine.QueueNextLevel();
  EXPECT_THROW(kernel.ExecuteCommands(), std::runtime_error);
  EXPECT_EQ(levels, 1);
  // The exception must not leave this flag set, or the kernel would go on as if a run were still
  // under way.
  EXPECT_FALSE(kernel.CommandLine.Redirecting);
  kernel.OnGPNextLevel = TNotifyEvent([&](TObject*) { ++levels; });
  kernel.ExecuteCommands();
  // The first run counted 1 before it threw. The second old command was dropped with it, so this
  // run finds one command and the count is 2, not 3.
  EXPECT_EQ(levels, 2) << "only the command queued during the failed run is left";
}

TEST(KernelCommands, EndGameCommand) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  kernel.CommandLine.QueueEndGame();
  kernel.ExecuteCommands();
  EXPECT_EQ(kernel.Condition, ck_EndGames);
}

// ---- pointer and keys

struct PointerFixture : testing::Test {
  void SetUp() override {
    kernel.Mouse = std::make_unique<TGPMouse>(&kernel, 1);
    for (TGPStructure* e : {&low, &high, &same}) {
      e->OnGPEnter = TNotifyEvent([this, e](TObject* s) {
        // The sender is the element entered or left, not the kernel or the mouse.
        EXPECT_EQ(s, e);
        journal.push_back(e->Name + ".Enter");
      });
      e->OnGPExit = TNotifyEvent([this, e](TObject* s) {
        EXPECT_EQ(s, e);
        journal.push_back(e->Name + ".Exit");
      });
    }
    high.Layer = 2;
    same.Layer = 0;
  }
  TGPStructure* Hovered() const { return kernel.Mouse->Hovered; }

  TGPKernel kernel{nullptr, nullptr, nullptr};
  Journal journal;
  RecordingStructure low{nullptr, nullptr, "low"};
  RecordingStructure high{nullptr, nullptr, "high"};
  RecordingStructure same{nullptr, nullptr, "same"};
};

TEST_F(PointerFixture, TheHigherLayerTakesThePointer) {
  kernel.PointerOver(&low);
  EXPECT_EQ(Hovered(), &low);
  EXPECT_TRUE(journal.empty()) << "entering from nothing hovered raises no enter event";
  kernel.PointerOver(&same);
  EXPECT_EQ(Hovered(), &low) << "on equal layers the first keeps it";
  kernel.PointerOver(&high);
  EXPECT_EQ(Hovered(), &high);
  kernel.PointerOver(&low);
  EXPECT_EQ(Hovered(), &high);
  // The events come after the change has been decided: the new element's Enter is raised before
  // the old one's Exit. The refused attempts by same and low leave no trace.
  EXPECT_EQ(journal, (Journal{"high.Enter", "low.Exit"}));

  kernel.Mouse->Pressed = true;
  kernel.PointerOver(nullptr);
  EXPECT_EQ(Hovered(), nullptr);
  // A press belongs to the element under the pointer, so it ends when the pointer leaves for
  // nothing.
  EXPECT_FALSE(kernel.Mouse->Pressed);
  EXPECT_EQ(journal.size(), 2u) << "leaving for nothing raises no exit event";
}

TEST_F(PointerFixture, TrackingOffIgnoresThePointer) {
  // Replaces the default option, koTrackPointer. Without it PointerOver returns with nothing done:
  // no element becomes hovered, and leaving for nothing does not end the press either.
  kernel.Options = koObjectsTakePointer;
  kernel.Mouse->Pressed = true;
  kernel.PointerOver(&high);
  kernel.PointerOver(nullptr);
  EXPECT_EQ(Hovered(), nullptr);
  EXPECT_TRUE(kernel.Mouse->Pressed);
}

TEST_F(PointerFixture, TheHoveredElementGivesItsCursorWhenFormsAreDrawn) {
  auto* form = new FakeForm(&kernel, nullptr, "Menu");
  kernel.RegisterInterface(form);
  kernel.ActiveForm = form;
  high.Cursor = 7;
  kernel.SetHovered(&high);
  kernel.SetCondition(ck_Interface);
  // The mouse takes its class from the hovered element's Cursor while the forms are drawn, so this
  // needs a condition with forms and a plain form as the active one.
  kernel.Draw();
  EXPECT_EQ(kernel.Mouse->IDClass, 7);
  EXPECT_TRUE(kernel.Mouse->Tracking);
}

TEST(KernelPointer, MousePositionDeltasAndWorldPosition) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  kernel.SetMouseX(100);
  kernel.SetMouseY(50);
  kernel.SetMouseX(130);
  kernel.SetMouseY(40);
  // The old position and the deltas compare with the set call before: 130 - 100 is 30 and 40 - 50
  // is -10. Without a map the world position equals the pointer position.
  EXPECT_EQ(kernel.OldMouseX, 100);
  EXPECT_EQ(kernel.MouseDX, 30);
  EXPECT_EQ(kernel.MouseDY, -10);
  EXPECT_EQ(kernel.WorldX, 130);
  EXPECT_EQ(PointerPosition().X, 130);
  EXPECT_EQ(PointerPosition().Y, 40);

  // With a map the world position follows its view origin and its shake.
  auto* map = new TGPMap(&kernel, 64, 9, 9, 9, 9, 48, 34, false);
  map->Vibration.ShakeX = 3;
  map->Vibration.ShakeY = -2;
  kernel.SetMouseX(134);
  kernel.SetMouseY(48);
  EXPECT_EQ(kernel.WorldX, 103);  // 134 - 34 + 3
  EXPECT_EQ(kernel.WorldY, -2);   // 48 - 48 - 2
}

TEST(KernelKeys, KeysGoToTheFocusedControlOnScreensOnly) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  Journal journal;
  FakeControl edit(&kernel, &journal, "Edit");
  FakeButton button(&kernel, &journal, "Button");
  kernel.SetFocusedControl(&button);
  // A control descends from the button class, not the other way round, so a button is refused and
  // the focus stays empty.
  EXPECT_EQ(kernel.FocusedControl, nullptr) << "only controls take keys";
  kernel.SetFocusedControl(&edit);
  EXPECT_EQ(kernel.FocusedControl, &edit);

  uint16_t consumeKey = 0;
  kernel.OnGPKeyDown = TKeyEvent([&](TObject*, uint16_t& key, uint8_t) {
    journal.push_back("OnGPKeyDown " + std::to_string(key));
    // The key is passed by reference: the handler runs before the control, and overwriting the key
    // stops it from going further.
    if (key == consumeKey) key = kKeyConsumed;
  });
  struct Case {
    TConditionKernel condition;
    uint16_t key;
    bool reachesControl;
  };
  const Case cases[] = {{ck_Interface, 65, true},
                        {ck_MainInterface, 8, true},
                        {ck_Play, 65, false},
                        {ck_EndLife, 65, false},
                        {ck_Interface, 27, false}};  // 27: consumed by the handler
  consumeKey = 27;
  for (const Case& c : cases) {
    journal.clear();
    kernel.Condition = c.condition;
    // A copy, because KeyDown may change the key while the expected entries need the original one.
    uint16_t key = c.key;
    kernel.KeyDown(&kernel, key, 0);
    Journal expected{"OnGPKeyDown " + std::to_string(c.key)};
    if (c.reachesControl) expected.push_back("Edit.FocusedKeyDown " + std::to_string(c.key));
    EXPECT_EQ(journal, expected) << int(c.condition) << " key " << c.key;
  }
  kernel.SetFocusedControl(nullptr);
  EXPECT_EQ(kernel.FocusedControl, nullptr);
}

// ---- fonts

TEST(KernelFonts, MergeInstallAndRemove) {
  TGPKernel kernel(nullptr, nullptr, nullptr);
  kernel.MergeFontList({"Title:title.ttf", "Body:body.ttf", "Body:body.ttf"});
  // Merging adds the entries that are not yet in the list. Body is skipped here, but the duplicate
  // inside the first list was kept, so Body stands twice and is later registered and removed
  // twice.
  kernel.MergeFontList({"Body:body.ttf", "Mono:mono.ttf"});
  ASSERT_TRUE(kernel.FontList.has_value());
  EXPECT_EQ(*kernel.FontList,
            (std::vector<std::string>{"Title:title.ttf", "Body:body.ttf", "Body:body.ttf", "Mono:mono.ttf"}));

  Journal calls;
  kernel.FontsFolder = "/res/Fonts";
  kernel.AddFontResource = [&](const std::string& path) {
    calls.push_back("add " + path);
    return path.find("mono") == std::string::npos;  // this one fails to register
  };
  kernel.RemoveFontResource = [&](const std::string& path) {
    calls.push_back("remove " + path);
    return true;
  };
  kernel.InstallFonts();
  // A dash after the colon marks an installed font. It is part of the list entry but not of the
  // path given to the font functions.
  EXPECT_EQ((*kernel.FontList)[0], "Title:-title.ttf");
  EXPECT_EQ((*kernel.FontList)[3], "Mono:mono.ttf") << "a failed font stays unmarked";
  kernel.InstallFonts();  // installed entries are not registered again
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "add /res/Fonts/title.ttf"), 1);
  // Without a mark the failed font is tried again on the next call, while the title font, marked
  // after the first call, is not.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "add /res/Fonts/mono.ttf"), 2);

  calls.clear();
  kernel.RemoveFonts();
  // Marked entries are removed and lose their mark, which restores the merged list. Mono was not
  // registered, so it is not removed either.
  EXPECT_EQ(calls, (Journal{"remove /res/Fonts/title.ttf", "remove /res/Fonts/body.ttf",
                            "remove /res/Fonts/body.ttf"}));
  EXPECT_EQ(*kernel.FontList,
            (std::vector<std::string>{"Title:title.ttf", "Body:body.ttf", "Body:body.ttf", "Mono:mono.ttf"}));
}

// ---- conditions and the current kernel

TEST(KernelLife, ConditionEventsAndTheCurrentKernel) {
  // Holds because a kernel stops being the current one when it is destroyed, including the kernels
  // of the tests before this one.
  EXPECT_EQ(CurrentKernel(), nullptr);
  auto kernel = std::make_unique<TGPKernel>(nullptr, nullptr, nullptr);
  EXPECT_EQ(CurrentKernel(), kernel.get());
  EXPECT_EQ(kernel->Timer.Interval(), 40u);
  EXPECT_FALSE(kernel->Timer.Enabled());
  EXPECT_EQ(kernel->Options, koTrackPointer);
  EXPECT_EQ(kernel->FrameSkip, 1);
  std::vector<TConditionKernel> seen;
  kernel->OnConditionEvent = TConditionKernelEvent([&](TObject* s, TConditionKernel c) {
    EXPECT_EQ(s, kernel.get());
    seen.push_back(c);
  });
  kernel->SetCondition(ck_MainInterface);
  kernel->SetCondition(ck_Play);
  // Every SetCondition raises the event with the new condition. Assigning Condition directly, as
  // the key test does, bypasses it.
  EXPECT_EQ(seen, (std::vector<TConditionKernel>{ck_MainInterface, ck_Play}));

  int destroyed = 0;
  kernel->OnDestroy = TNotifyEvent([&](TObject*) { ++destroyed; });
  // The kernel is held by pointer so that the test can destroy it midway, then see that OnDestroy
  // came once and that no current kernel is left.
  kernel.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(CurrentKernel(), nullptr);
}

}  // namespace
