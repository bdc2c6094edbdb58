/*
 * Clears and fills the collision requests of a tick, overwriting pooled records in place so that
 * their addresses and memory outlast each reset.
 */
#include "script/record_pools.h"

void TListAskMove::Reset() {
  for (auto& item : items_) {
    item->Mover = nullptr;
    item->Other = nullptr;
    item->Active = 0;
  }
  InUse = 0;
}

TAskMove* TListAskMove::Request(TGPObject* mover, TGPObject* other, const TRect& rectA, const TRect& rectB) {
  TAskMove* request = Take();
  request->Mover = mover;
  request->Other = other;
  request->RectA = rectA;
  request->RectB = rectB;
  request->Active = 1;
  return request;
}
