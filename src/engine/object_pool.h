#pragma once
#include <cstdint>
#include <vector>

#include "engine/structure_pool.h"

class TGPObject;

// Moving objects out of play, kept for reuse: a request for a class takes the first pooled object
// of that class, so a level that keeps dropping prizes and balls stops allocating once the pool
// has grown.
class TStackObject : public TStructurePool {
 public:
  ~TStackObject() override;

  // An object of the class for Owner (a nation, or an object whose nation is meant), reused or
  // made new by the nation at (100, 100); nullptr when CheckLimit finds the nation full.
  TGPStructure* Acquire(TGPStructure* owner, bool checkLimit, int32_t idClass) override;
  // Takes the object out of play: its children, orders, nation list and map cells.
  void Release(TGPStructure* structure) override;
  void Clear() override;

  bool Holds(const TGPObject* object) const;
  int32_t Count() const { return static_cast<int32_t>(objects_.size()); }

 private:
  std::vector<TGPObject*> objects_;
};

// Puts an object taken from the pool back as the level placed it; the level loader sets it.
using TApplyLevelRecord = void (*)(TGPObject& object);
TApplyLevelRecord& LevelRecordApplier();

// The current world's object pool, the kernel's pool of kind 2.
TStackObject& ObjectPool();
