#include "engine/object_pool.h"

#include <algorithm>

#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"

TStackObject::~TStackObject() { Clear(); }

TGPStructure* TStackObject::Acquire(TGPStructure* owner, bool checkLimit, int32_t idClass) {
  TGPNation* nation = dynamic_cast<TGPNation*>(owner);
  if (nation == nullptr && owner != nullptr && owner->Is("TGPObject")) nation = owner->Nation;
  if (checkLimit && (nation == nullptr || !nation->CanCreate())) return nullptr;

  const auto it = std::find_if(objects_.begin(), objects_.end(),
                               [idClass](const TGPObject* o) { return o->IDClass == idClass; });
  if (it == objects_.end()) return nation != nullptr ? nation->NewObject(100, 100, idClass) : nullptr;

  TGPObject* object = *it;
  objects_.erase(it);
  object->Kill(false);
  TGPKernel* formerKernel = object->Kernel;
  object->SetParent(owner);
  if (object->Kernel != formerKernel) {
    // Orders that outlived the pooling (expiring and deflecting ones) are records of the former
    // kernel's pool, which may be gone: forget them rather than hand them back.
    object->Action = nullptr;
    object->InLine = nullptr;
  }
  object->Nation = nation;
  if (nation != nullptr) nation->ApplyBindings(bkObjects, object);
  if (object->LevelRecord != nullptr && LevelRecordApplier() != nullptr) {
    LevelRecordApplier()(*object);
  } else {
    object->ApplyDefaultOrder();
  }
  if (nation != nullptr) nation->AddObject(object);
  return object;
}

void TStackObject::Release(TGPStructure* structure) {
  auto* object = dynamic_cast<TGPObject*>(structure);
  if (object == nullptr || Holds(object)) return;
  object->SetParameter(vbSwitchQuiet, 0);
  // Children go back as phantoms, carried objects are set down.
  object->ReleaseChildren();
  // A carried object leaves its carrier too, or the carrier would go on drawing it from the pool.
  if ((object->Kinds & kdCarried) != 0) {
    if (auto* carrier = dynamic_cast<TGPObject*>(object->Parent)) carrier->Drop(object);
  }
  objects_.push_back(object);
  object->ClearOrders();
  if (object->Nation != nullptr) {
    object->Nation->RemoveObject(object);
    if (object->Kernel != nullptr && object->Kernel->Map) object->Kernel->Map->LeaveCells(object);
  }
}

void TStackObject::Clear() {
  std::vector<TGPObject*> objects;
  objects.swap(objects_);
  for (TGPObject* object : objects) delete object;
}

bool TStackObject::Holds(const TGPObject* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}
