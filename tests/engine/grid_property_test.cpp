#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "data/random.h"
#include "support/engine_world.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;

class GridPropertyTest : public WorldTest {};

// The cells an object covers by the grid's rule, limited to the grid.
std::set<Cell> Covered(const TGPObject& o, const TGPMap& map) {
  std::set<Cell> cells;
  for (int32_t row = o.CellY; row <= o.CellY + o.CellsHigh; ++row) {
    for (int32_t col = o.CellX; col <= o.CellX + o.CellsWide; ++col) {
      if (col >= 0 && col < map.Cols && row >= 0 && row < map.Rows) cells.insert({col, row});
    }
  }
  return cells;
}

// Objects of several sizes wander for many ticks, in and out of the field, leaving their cells
// before each step and entering them after it, as the orders do; some leave play and come back
// from the pool. After every tick each cell must list exactly the objects covering it.
TEST_F(GridPropertyTest, EveryCellListsExactlyTheObjectsCoveringIt) {
  const int32_t sizes[] = {8, 32, 64, 96, 130};
  for (uint32_t seed : {1u, 7u, 2024u}) {
    SetRandomSeed(seed);
    // Destroying the world below forgets the classes, so every round defines them afresh.
    for (int32_t i = 0; i < 5; ++i) {
      DefineClass(12 + i, SlideSpec{.width = sizes[i],
                                    .height = sizes[i] / 2 + 4,
                                    .box = {0, 0, sizes[i], sizes[i] / 2 + 4}});
    }
    std::vector<TGPObject*> objects;
    for (int i = 0; i < 40; ++i) {
      TGPObject* o = Place(Random(700) - 60, Random(700) - 60, 12 + Random(5));
      o->SetDGCMaxSpeed(40);
      o->SetDGCSpeed(1 + Random(30));
      o->SetDGCDirection(Random(256));
      objects.push_back(o);
    }
    for (int tick = 0; tick < 400; ++tick) {
      for (TGPObject*& o : objects) {
        if (Random(50) == 0) {  // out of play and back again, maybe as another object
          const int32_t idClass = o->IDClass;
          o->Kill(true);
          o = Place(Random(600), Random(600), idClass);
          o->SetDGCSpeed(1 + Random(30));
          o->SetDGCDirection(Random(256));
          continue;
        }
        map->LeaveCells(o);
        o->StepX();
        o->StepY();
        // Turn back well outside the field so objects cross every border.
        if (o->GetX() < -150 || o->GetX() > 750) o->ReflectHorizontal();
        if (o->GetY() < -150 || o->GetY() > 750) o->ReflectVertical();
        map->EnterCells(o, nullptr);
      }
      for (int32_t row = 0; row < map->Rows; ++row) {
        for (int32_t col = 0; col < map->Cols; ++col) {
          std::set<const TGPObject*> expected;
          for (const TGPObject* o : objects) {
            if (Covered(*o, *map).count({col, row}) != 0) expected.insert(o);
          }
          const auto& listed = map->CellAt(col, row)->Objects;
          const std::set<const TGPObject*> actual(listed.begin(), listed.end());
          ASSERT_EQ(listed.size(), actual.size()) << "duplicate entry, seed " << seed;
          ASSERT_EQ(actual, expected) << "cell " << col << "," << row << " tick " << tick << " seed " << seed;
          ASSERT_EQ(map->CellAt(col, row)->LandLocked, !expected.empty());
        }
      }
    }
    kernel->DestroyWorld();
    nation = kernel->GetNation(4);  // the world's nations were emptied and let go
  }
}

}  // namespace
