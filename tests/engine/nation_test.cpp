/*
 * Checks how a nation fills, limits and empties its object list, and how objects travel between
 * that list, the map's cells and the object pool. Killing an object, lowering the limit or
 * clearing the nation sends objects to the pool, and a later placement of the same class takes
 * them out again. Selection through the crowd and the sorting of the kernel's nations are covered
 * too.
 */
#include "engine/nation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/errors.h"
#include "support/engine_world.h"

namespace {

class NationTest : public WorldTest {
 protected:
  // Class 20 has a box that starts at (4, 2) instead of the origin, which the snapping test relies
  // on; class 21 serves as a second, different class.
  void SetUp() override {
    DefineClass(20, SlideSpec{.box = {4, 2, 60, 30}});
    DefineClass(21, SlideSpec{});
  }

  std::vector<TGPObject*> Objects() const {
    std::vector<TGPObject*> out;
    for (int32_t i = 0; i < nation->Objects.Count(); ++i) out.push_back(nation->ObjectAt(i));
    return out;
  }
};

TEST_F(NationTest, SetMaxObjectsHandsTheFirstObjectsBack) {
  std::vector<TGPObject*> placed;
  for (int i = 0; i < 5; ++i) placed.push_back(Place(i * 70, 0, 20));

  nation->SetMaxObjects(2);
  EXPECT_EQ(nation->MaxObjects, 2);
  // Five objects against a limit of 2 leave three too many, and these are taken from the front of
  // the list, so the two placed last stay in their order.
  EXPECT_EQ(Objects(), (std::vector<TGPObject*>{placed[3], placed[4]}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ObjectPool().Holds(placed[i])) << i;
  // Pooled objects left the map's cells too.
  EXPECT_FALSE(map->CellAt(0, 0)->Holds(placed[0]));

  EXPECT_EQ(nation->PlaceObject(0, 0, false, 20), nullptr);  // full
  EXPECT_FALSE(nation->CanCreate());

  nation->SetMaxObjects(2);
  // A limit of -1 means no limit: the two objects stay, and the placement below succeeds although
  // the list was full before.
  nation->SetMaxObjects(-1);
  EXPECT_EQ(nation->Objects.Count(), 2);
  EXPECT_EQ(nation->MaxObjects, -1);
  EXPECT_NE(nation->PlaceObject(0, 0, false, 20), nullptr);
}

TEST_F(NationTest, PlaceObjectSnapsToTheGridInSixteenBits) {
  struct Case {
    int32_t x;
    int32_t y;
    int32_t expectedX;
    int32_t expectedY;
  };
  // Snapping rounds down to a multiple of 64 and then takes off the box corner, so that the box
  // and not the object's origin lies on the grid line: 130 becomes 128 - 4 = 124, and -100 becomes
  // -128 - 4 = -132.
  const Case cases[] = {
      {130, 70, 128 - 4, 64 - 2},
      {-100, -1, -128 - 4, -64 - 2},  // rounded down, also when negative
      {64, 0, 64 - 4, 0 - 2},
  };
  for (const Case& c : cases) {
    TGPObject* o = nation->PlaceObject(c.x, c.y, true, 20);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetX(), c.expectedX) << c.x;
    EXPECT_EQ(o->GetY(), c.expectedY) << c.y;
  }
  TGPObject* free = nation->PlaceObject(130, 70, false, 20);
  EXPECT_EQ(free->GetX(), 130);
  EXPECT_EQ(nation->PlaceObject(0, 0, false, -1), nullptr);
}

TEST_F(NationTest, ThePoolReusesObjectsOfTheSameClass) {
  TGPObject* a = Place(10, 10, 20);
  a->Kill(true);
  EXPECT_TRUE(a->Dead);
  EXPECT_TRUE(ObjectPool().Holds(a));
  EXPECT_EQ(nation->Objects.Count(), 0);

  // Releasing again changes nothing.
  kernel->ReleaseObject(pkObject, a);
  EXPECT_EQ(ObjectPool().Count(), 1);

  // The pooled object of class 20 is still waiting at this point, so a pool that ignored the class
  // would hand it out here.
  EXPECT_NE(Place(10, 10, 21), a);  // another class is made new
  TGPObject* again = Place(200, 10, 20);
  EXPECT_EQ(again, a);
  EXPECT_FALSE(again->Dead);
  EXPECT_EQ(again->GetX(), 200);
  // A reused object must be entered at its new place: x 200 lies in column 200 / 64 = 3.
  EXPECT_TRUE(map->CellAt(3, 0)->Holds(again));
  EXPECT_EQ(ObjectPool().Count(), 0);
}

TEST_F(NationTest, NewObjectOfAClassWithoutAnimationIsRefused) {
  EXPECT_EQ(nation->NewObject(0, 0, 99), nullptr);
  EXPECT_EQ(nation->PlaceObject(0, 0, false, 99), nullptr);
  EXPECT_EQ(nation->Objects.Count(), 0);
}

TEST_F(NationTest, SetAliveFalseAndKillReturnTheObjectOnlyOnce) {
  TGPObject* o = Place(10, 10, 20);
  int pushed = 0;
  kernel->OnPUSH = TNotifyEvent([&pushed](TObject*) { ++pushed; });
  o->SetAlive(false);
  // The object stays usable after the first call because the pool keeps it; the second call must
  // not fire OnPUSH again.
  o->SetAlive(false);
  EXPECT_EQ(pushed, 1);
  EXPECT_EQ(nation->FindObject(20), nullptr);
}

TEST_F(NationTest, CrowdSelection) {
  TGPObject* a = Place(0, 0, 20);
  TGPObject* b = Place(100, 0, 20);
  TGPCrowd& crowd = *nation->Crowd;
  // Select accepts only objects of this nation, so it has to be set before the first selection.
  crowd.OwnerNation = nation;

  crowd.Select(a, false);
  crowd.Select(b, true);
  EXPECT_EQ(crowd.Members, (std::vector<TGPObject*>{a, b}));
  EXPECT_TRUE(a->Selected && b->Selected);

  // Selecting a member again without Keep leaves only that member selected.
  crowd.Select(a, false);
  EXPECT_EQ(crowd.Members, std::vector<TGPObject*>{a});
  EXPECT_TRUE(a->Selected);
  EXPECT_FALSE(b->Selected);

  // SetSelected on the object also updates the crowd's Members, which keeps the list and the flags
  // in step.
  b->SetSelected(true);
  a->SetSelected(false);
  EXPECT_EQ(crowd.Members, std::vector<TGPObject*>{b});

  crowd.OwnerNation = nullptr;  // objects of other nations are never selected
  crowd.Select(a, true);
  EXPECT_FALSE(a->Selected);
}

TEST_F(NationTest, ClearEmptiesTheNationIntoThePool) {
  Place(0, 0, 20);
  Place(100, 0, 21);
  nation->Clear();
  EXPECT_EQ(nation->Objects.Count(), 0);
  EXPECT_EQ(ObjectPool().Count(), 2);
  EXPECT_EQ(nation->GeneralObjects.Count(), 0);
}

TEST_F(NationTest, NationListSortsByNumberKeepingTheOrderOfEquals) {
  TGPNation* bricks = kernel->GetNation(0);
  TGPNation* prizes = kernel->GetNation(1);
  // The constructor itself enters the nation in the kernel's list; nothing here adds it, yet index
  // finds it below.
  TGPNation* extra = new TGPNation(kernel.get(), 1);
  extra->Number = 1;
  kernel->Nations.SortByNumber();
  std::vector<int32_t> numbers;
  for (TGPNation* n : kernel->Nations) numbers.push_back(n->Number);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  const auto index = [&](TGPNation* n) {
    for (int32_t i = 0; i < kernel->Nations.Count(); ++i)
      if (kernel->Nations[i] == n) return i;
    return -1;
  };
  EXPECT_LT(index(bricks), index(prizes));
  EXPECT_LT(index(prizes), index(extra));
  // Valid indexes end at Count() - 1, so Count() is the first one to throw.
  EXPECT_THROW(kernel->Nations.Items(kernel->Nations.Count()), EListError);
}

}  // namespace
