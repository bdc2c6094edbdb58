#include "engine/map.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/engine_world.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;  // column, row

class MapTest : public WorldTest {
 protected:
  // Every cell of the grid that lists the object.
  std::set<Cell> CellsOf(const TGPObject* o) const {
    std::set<Cell> cells;
    for (int32_t row = 0; row < map->Rows; ++row) {
      for (int32_t col = 0; col < map->Cols; ++col) {
        if (map->CellAt(col, row)->Holds(o)) cells.insert({col, row});
      }
    }
    return cells;
  }

  static std::set<Cell> Span(int32_t col0, int32_t col1, int32_t row0, int32_t row1) {
    std::set<Cell> cells;
    for (int32_t r = row0; r <= row1; ++r) {
      for (int32_t c = col0; c <= col1; ++c) cells.insert({c, r});
    }
    return cells;
  }
};

TEST_F(MapTest, AnObjectEntersOneColumnAndRowMoreThanItsSize) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t x;
    int32_t y;
    std::set<Cell> cells;
  };
  const Case cases[] = {
      {"100 wide spans three columns", 100, 60, 10, Span(0, 2, 0, 1)},
      {"40 wide spans two", 40, 60, 10, Span(0, 1, 0, 1)},
      {"at the last column only what is inside", 40, 8 * 64 + 5, 8 * 64, Span(8, 8, 8, 8)},
      {"beyond the grid nothing", 40, 9 * 64, 0, {}},
  };
  int32_t idClass = 12;
  for (const Case& c : cases) {
    DefineClass(idClass, SlideSpec{.width = c.width, .height = 40, .box = {0, 0, c.width, 40}});
    TGPObject* o = Place(c.x, c.y, idClass++);
    map->EnterCells(o, nullptr);
    EXPECT_EQ(CellsOf(o), c.cells) << c.name;
  }
}

TEST_F(MapTest, PartlyOffTheFieldRegistersOnlyInsideAndNeverWraps) {
  DefineClass(12, SlideSpec{.width = 100, .height = 40});
  TGPObject* o = Place(0, 0, 12);
  map->LeaveCells(o);
  o->CellX = -1;  // columns -1..1: column -1 of row 1 must not become the last cell of row 0
  o->CellY = 1;
  map->EnterCells(o, nullptr);
  EXPECT_EQ(CellsOf(o), Span(0, 1, 1, 2));
  map->LeaveCells(o);
  EXPECT_TRUE(CellsOf(o).empty());
}

TEST_F(MapTest, EnteringTwiceKeepsOneEntryAndLeavingElsewhereChangesNothing) {
  DefineClass(12, SlideSpec{});
  TGPObject* a = Place(10, 10, 12);
  map->EnterCells(a, nullptr);
  map->EnterCells(a, nullptr);
  EXPECT_EQ(map->CellAt(0, 0)->Objects.size(), 1u);
  EXPECT_TRUE(map->CellAt(0, 0)->LandLocked);

  TGPObject* b = Place(300, 300, 12);
  map->LeaveCells(b);
  map->LeaveCells(b);  // not entered any more: nothing changes
  EXPECT_EQ(map->CellAt(0, 0)->Objects.size(), 1u);
  EXPECT_TRUE(CellsOf(b).empty());

  map->LeaveCells(a);
  EXPECT_TRUE(map->CellAt(0, 0)->Objects.empty());
  EXPECT_FALSE(map->CellAt(0, 0)->LandLocked);
}

TEST_F(MapTest, EnterCellsReportsTheOthersOfNewlyEnteredCellsOnce) {
  DefineClass(12, SlideSpec{});
  TGPObject* a = Place(10, 10, 12);
  TGPObject* b = Place(70, 10, 12);
  TGPObject* far = Place(400, 400, 12);

  TGPObject* mover = Place(40, 20, 12);  // placing enters the cells: leave them to enter again
  map->LeaveCells(mover);
  TListStructure found;
  EXPECT_EQ(map->EnterCells(mover, &found), &found);
  // a and b share several cells with the mover but are listed once each.
  EXPECT_EQ(found.Count(), 2);
  EXPECT_GE(found.IndexOf(a), 0);
  EXPECT_GE(found.IndexOf(b), 0);

  // Already entered: no cell is new, so nothing is reported.
  TListStructure again;
  map->EnterCells(mover, &again);
  EXPECT_TRUE(again.Empty());

  TListStructure gathered;
  gathered.Add(far);  // gathering starts from an empty list
  map->GatherCells(gathered, mover);
  EXPECT_EQ(gathered.Count(), 2);
  EXPECT_EQ(gathered.IndexOf(mover), -1);
  EXPECT_EQ(gathered.IndexOf(far), -1);
}

TEST_F(MapTest, ClearingTheMapEmptiesEveryCell) {
  DefineClass(12, SlideSpec{.width = 200, .height = 200});
  for (int32_t i = 0; i < 5; ++i) Place(i * 100, i * 90, 12);  // placing enters the cells
  map->ReleaseChildren();
  for (int32_t row = 0; row < map->Rows; ++row) {
    for (int32_t col = 0; col < map->Cols; ++col) {
      EXPECT_TRUE(map->CellAt(col, row)->Objects.empty()) << col << "," << row;
      EXPECT_FALSE(map->CellAt(col, row)->LandLocked);
    }
  }
  EXPECT_EQ(nation->Objects.Count(), 5);  // the objects themselves stay in play
}

TEST_F(MapTest, GeometryAndScrolling) {
  // The field's corner is drawn 34 pixels right and 48 down.
  EXPECT_EQ(map->ViewXShaken(), -34);
  EXPECT_EQ(map->ViewYShaken(), -48);
  EXPECT_EQ(map->Width, 9 * 64);
  EXPECT_EQ(map->Elements.Count(), 81);
  EXPECT_EQ(map->Elements[10]->X, 64);
  EXPECT_EQ(map->Elements[10]->Y, 64);

  map->Vibration.ShakeX = 3;
  EXPECT_EQ(map->ViewXShaken(), -31);
  map->Vibration.ShakeX = 0;

  // A view as large as the world cannot scroll; the first call brings a negative origin to 0.
  map->ScrollBy(10, -5);
  EXPECT_EQ(map->ViewX, 0);
  EXPECT_EQ(map->ViewY, 0);

  map->SetGeometry(false, 20, 64, 4, 4, 4, 12, 30);
  EXPECT_EQ(map->Width, 12 * 64);
  EXPECT_EQ(map->OriginX, -20);
  EXPECT_EQ(map->Elements.Count(), 81);  // cells are never re-created
  map->ScrollBy(5, 0);
  EXPECT_EQ(map->ViewX, 0);
}

}  // namespace
