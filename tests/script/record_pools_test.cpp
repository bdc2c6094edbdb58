#include "script/record_pools.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordPools, ReleasedRecordBecomesTheFirstFreeOneAndIsTakenAgain) {
  TListOrder pool;
  TOrder* taken[5];
  for (TOrder*& t : taken) t = pool.Take();
  ASSERT_EQ(pool.InUse, 5);

  pool.Release(taken[2]);
  EXPECT_EQ(pool.InUse, 4);
  EXPECT_EQ(pool.Items(4), taken[2]);
  // The records behind it close up, keeping their order.
  EXPECT_EQ(pool.Items(2), taken[3]);
  EXPECT_EQ(pool.Items(3), taken[4]);

  EXPECT_EQ(pool.Take(), taken[2]);
  EXPECT_EQ(pool.Count(), 5);  // reused, nothing allocated
}

TEST(RecordPools, ReleasingARecordThatIsNotTakenChangesNothing) {
  TListOrder pool;
  TOrder* a = pool.Take();
  TOrder* b = pool.Take();
  pool.Release(b);
  ASSERT_EQ(pool.InUse, 1);

  // b is free already: releasing it again must not push a taken record out of the taken part.
  pool.Release(b);
  EXPECT_EQ(pool.InUse, 1);
  EXPECT_EQ(pool.Items(0), a);
  pool.Release(nullptr);
  EXPECT_EQ(pool.InUse, 1);
}

TEST(RecordPools, AskMoveResetEmptiesRequestsButKeepsTheRecords) {
  TListAskMove pool;
  auto* mover = reinterpret_cast<TGPObject*>(0x10);
  auto* other = reinterpret_cast<TGPObject*>(0x20);
  TAskMove* r = pool.Request(mover, other, TRect{1, 2, 3, 4}, TRect{5, 6, 7, 8});
  EXPECT_EQ(r->Mover, mover);
  EXPECT_EQ(r->Other, other);
  EXPECT_EQ(r->Active, 1);
  EXPECT_EQ(r->RectB, (TRect{5, 6, 7, 8}));

  pool.Reset();
  EXPECT_EQ(pool.InUse, 0);
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(r->Mover, nullptr);
  EXPECT_EQ(r->Other, nullptr);
  EXPECT_EQ(r->Active, 0);
  EXPECT_EQ(pool.Request(other, mover, {}, {}), r);
}

}  // namespace
