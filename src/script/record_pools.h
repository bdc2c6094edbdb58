#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sys/geometry.h"

class TGPObject;
class TListStructure;
struct TOrder;

// The handler of an order runs once per tick (Mode 0) and again from the collision pass (Mode 1)
// with the united rectangle of what the object touched and those objects.
using TOrderHandler = void (*)(TGPObject& Object, TOrder& Order, uint8_t Mode, const TRect& Area,
                               TListStructure* Others);

// One order of an object's chain. Records are recycled by TListOrder, so every field is
// re-set when an order is given.
struct TOrder {
  TOrder* Next = nullptr;
  uint8_t Value = 0;  // low 7 bits of the value given with the order
  uint8_t State = 0;  // bit 7: also runs while an in-line command runs
  TOrderHandler Handler = nullptr;
  int32_t Param1 = 0;
  int32_t Param2 = 0;
  bool Started = false;
  int32_t Countdown = 0;
};

// A collision request between two objects, collected while the nations move and resolved by the
// kernel after all of them moved.
struct TAskMove {
  TGPObject* Mover = nullptr;
  TGPObject* Other = nullptr;
  uint8_t Active = 0;
  TRect RectA{};
  TRect RectB{};
};

// An in-line script command held by an object instead of its order chain. Nothing hands these
// out during play, so the record carries only its read position.
struct TInLineCom {
  int32_t Position = 0;
};

// A pool of records that only ever grows: items [0, InUse) are taken, the rest are allocated and
// free, so once the pool has grown to a tick's need, taking and releasing allocate nothing.
template <typename T>
class TRecordPool {
 public:
  int32_t InUse = 0;

  // The first free record, or a new one appended when every record is taken.
  T* Take() {
    if (static_cast<size_t>(InUse) == items_.size()) items_.push_back(std::make_unique<T>());
    return items_[static_cast<size_t>(InUse++)].get();
  }

  // Moves the record to the end of the taken part and shrinks that part by one, so the record
  // becomes the first free one. A record that is not taken is left where it is.
  void Release(T* item) {
    if (InUse <= 0 || item == nullptr) return;
    auto last = items_.begin() + (InUse - 1);
    for (auto it = items_.begin(); it != items_.begin() + InUse; ++it) {
      if (it->get() != item) continue;
      std::rotate(it, it + 1, last + 1);
      --InUse;
      return;
    }
  }

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  T* Items(int32_t index) const { return items_.at(static_cast<size_t>(index)).get(); }

 protected:
  std::vector<std::unique_ptr<T>> items_;
};

class TListOrder : public TRecordPool<TOrder> {};
class TListInLineCom : public TRecordPool<TInLineCom> {};

class TListAskMove : public TRecordPool<TAskMove> {
 public:
  // Empties every record for the next tick; the records themselves stay allocated.
  void Reset();
  TAskMove* Request(TGPObject* mover, TGPObject* other, const TRect& rectA, const TRect& rectB);
};
