/*
 * Keeps the objects of one side of the game, with their selection, class records and pictures, and
 * passes objects to and from the shared pools. NewObject builds an object and PlaceObject takes
 * one from the pool; both respect MaxObjects, add to Objects and raise OnObjectCreated. Releases
 * go through ReleaseStructure, to the kernel when there is one. The nation list at the end holds
 * the nations twice, once in playing order and once for ownership.
 */
#include "engine/nation.h"

#include <algorithm>

#include "anim/class_groups.h"
#include "anim/class_tables.h"
#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "data/errors.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/object.h"
#include "engine/object_pool.h"

// ---- crowd

TGPCrowd::TGPCrowd(TGPStructure* owner, int32_t idClass) : TGPStructure(owner, idClass) {
  // Nations leave their own Nation reference empty, so a crowd made by a nation selects nothing
  // until it is given an owner nation.
  OwnerNation = owner != nullptr ? owner->Nation : nullptr;
}

// The flags are written directly because SetSelected would call back into the crowd and erase from
// Members during this loop.
void TGPCrowd::DeselectAll() {
  for (TGPObject* member : Members) member->Selected = false;
  Members.clear();
}

// Selecting a current member works as a toggle. With keep it alone is taken out. Without keep the
// crowd is emptied, and if it had several members the object is selected again: picking one of
// three leaves that one, picking a lone member leaves none.
void TGPCrowd::Select(TGPObject* object, bool keep) {
  const bool member = std::find(Members.begin(), Members.end(), object) != Members.end();
  if (!member && object->Nation == OwnerNation) {
    if (!keep) DeselectAll();
    Members.push_back(object);
    object->Selected = true;
    return;
  }
  const size_t count = Members.size();
  Deselect(object, keep);
  if (count > 1 && !keep) object->SetSelected(true);
}

void TGPCrowd::Deselect(TGPObject* object, bool keep) {
  // Without keep the object is not looked at, which is why TGPNation::Clear can pass nullptr.
  if (!keep) {
    DeselectAll();
    return;
  }
  const auto it = std::find(Members.begin(), Members.end(), object);
  if (it != Members.end()) Members.erase(it);
  object->Selected = false;
}

// ---- class records

TGPGeneralObjects::TGPGeneralObjects() = default;
// Defined here because the header only declares the record type, and destroying the list needs the
// full one.
TGPGeneralObjects::~TGPGeneralObjects() = default;

TGPGeneralObject* TGPGeneralObjects::Find(int32_t idClass) const {
  for (const auto& record : records_) {
    if (record->ClassNumber == idClass) return record.get();
  }
  return nullptr;
}

void TGPGeneralObjects::Add(std::unique_ptr<TGPGeneralObject> record) {
  records_.push_back(std::move(record));
}

void TGPGeneralObjects::Clear() { records_.clear(); }

// ---- nation

TGPNation::TGPNation(TGPKernel* kernel, int32_t idClass)
    : TGPStructure(kernel, idClass), AnimationImages(std::make_unique<TDXRegisterAnimate>()) {
  // The kernel's list takes ownership at this point, so a nation made with a kernel must come from
  // new and must not be deleted by its creator.
  if (kernel != nullptr) kernel->Nations.Add(this);
  Crowd = std::make_unique<TGPCrowd>(this, 0);
}

TGPNation::~TGPNation() = default;

TGPObject* TGPNation::ObjectAt(int32_t index) const { return static_cast<TGPObject*>(Objects.Items(index)); }

void TGPNation::AddObject(TGPObject* object) { Objects.Add(object); }

void TGPNation::RemoveObject(TGPObject* object) { Objects.Remove(object); }

void TGPNation::Move(uint8_t mode, const TRect& area, TListStructure* others) {
  for (int32_t i = 0; i < Objects.Count(); ++i) Objects[i]->Move(mode, area, others);
}

// The loop ends because releasing an object takes it out of Objects; a release that left it in the
// list would spin here forever.
void TGPNation::ReleaseChildren() {
  while (!Objects.Empty()) ReleaseToPool(ObjectAt(0));
  TGPStructure::ReleaseChildren();
}

void TGPNation::Draw() {
  for (TGPStructure* object : Objects) {
    if ((object->Kinds & kdCarried) == 0) object->Draw();
  }
}

TPictureItem* TGPNation::ObjectPicture(TOneSlide* slide) {
  return GetUnitPicture(*AnimationImages, SubjectArchive(Kernel), slide);
}

bool TGPNation::CanCreate() const { return MaxObjects == -1 || Objects.Count() < MaxObjects; }

TGPObject* TGPNation::NewObject(int32_t x, int32_t y, int32_t idClass) {
  if (!CanCreate()) return nullptr;
  // Held by a unique_ptr until the class proves valid, so a rejected object is destroyed on return
  // and has not entered the list or raised the event.
  auto object = std::make_unique<TGPObject>(this, idClass);
  object->SetX(x);
  object->SetY(y);
  if (!object->Valid) return nullptr;
  TGPObject* placed = object.release();
  AddObject(placed);
  ApplyBindings(bkObjects, placed);
  OnObjectCreated(this, placed);
  placed->SetParameter(vbSwitchQuiet, 0);
  return placed;
}

TGPObject* TGPNation::PlaceObject(int32_t x, int32_t y, bool snap, int32_t idClass) {
  if (!CanCreate() || idClass == -1) return nullptr;
  TGPObject* object = static_cast<TGPObject*>(AcquireFromPool(idClass));
  if (object == nullptr) return nullptr;
  if (snap) {
    // Down to a multiple of 64 in 16-bit arithmetic, also for negative values (-100 gives -128).
    const auto snapped = [](int32_t v, int32_t base) {
      // Taking off the box's own offset puts the box edge, not the object's origin, on the grid: x
      // 130 goes down to 128, and with Box.Left 5 the result is 123, so the left edge lies at 128.
      return static_cast<int16_t>(static_cast<int16_t>(v & 0xFFC0) - base);
    };
    object->SetX(snapped(x, object->Box.Left));
    object->SetY(snapped(y, object->Box.Top));
  } else {
    object->SetX(x);
    object->SetY(y);
  }
  AddObject(object);
  if (Kernel != nullptr && Kernel->Map) Kernel->Map->EnterCells(object, nullptr);
  OnObjectCreated(this, object);
  object->SetParameter(vbSwitchQuiet, 0);
  return object;
}

TGPObject* TGPNation::FindObject(int32_t idClass) const {
  for (TGPStructure* object : Objects) {
    if (object->IDClass == idClass) return static_cast<TGPObject*>(object);
  }
  return nullptr;
}

void TGPNation::SetMaxObjects(int32_t n) {
  if (n == MaxObjects) return;
  // A negative limit releases nothing. Lowering the limit to 3 with five objects in the list
  // releases the two at its front.
  if (n >= 0) {
    while (Objects.Count() > n) ReleaseToPool(ObjectAt(0));
  }
  MaxObjects = n;
}

void TGPNation::Clear() {
  while (!Objects.Empty()) {
    TGPObject* object = ObjectAt(0);
    // Children go back as phantoms, the weapon to its pool, carried objects are set down.
    object->ReleaseChildren();
    if (object->Weapon != nullptr) {
      ReleaseStructure(pkWeapon, object->Weapon);
      // Cleared because the object's destructor hands back any weapon it still points to, which
      // would release this one twice.
      object->Weapon = nullptr;
    }
    ReleaseToPool(object);
  }
  Crowd->Deselect(nullptr, false);
  AnimationImages = std::make_unique<TDXRegisterAnimate>();
  GeneralObjects.Clear();
}

TGPGeneralObject* TGPNation::ClassRecord(int32_t idClass) {
  if (TGPGeneralObject* record = GeneralObjects.Find(idClass)) return record;
  std::unique_ptr<TGPGeneralObject> record = LoadClassRecord(SubjectArchive(Kernel), idClass);
  // A failed load is not remembered, so the next request for the class tries again.
  if (!record) return nullptr;
  // Taken before the record moves into the list. The pointer stays good while more records are
  // added, since each has its own allocation, and ends with GeneralObjects.Clear.
  TGPGeneralObject* result = record.get();
  GeneralObjects.Add(std::move(record));
  return result;
}

TGPStructure* TGPNation::AcquireFromPool(int32_t idClass) {
  if (Kernel != nullptr) return Kernel->AcquireObject(pkObject, this, true, idClass);
  return ObjectPool().Acquire(this, true, idClass);
}

void TGPNation::ReleaseToPool(TGPObject* object) { ReleaseStructure(pkObject, object); }

void TGPNation::ReleaseStructure(uint8_t kind, TGPStructure* structure) {
  if (Kernel != nullptr) {
    Kernel->ReleaseObject(kind, structure);
  } else if (TStructurePool* pool = StructurePool(kind)) {
    pool->Release(structure);
  }
}

// ---- nation list

TGPNation* TListNation::Items(int32_t index) const {
  // The checked access; operator[] does no range test.
  if (index < 0 || index >= Count()) throw EListError(index);
  return items_[static_cast<size_t>(index)];
}

void TListNation::Add(TGPNation* nation) {
  items_.push_back(nation);
  owned_.emplace_back(nation);
}

void TListNation::ClearAll() {
  for (TGPNation* nation : items_) nation->Clear();
  items_.clear();
}

void TListNation::ReleaseAll() {
  for (TGPNation* nation : items_) nation->ReleaseChildren();
}

void TListNation::NumberByClassAndSort() {
  // Numbers are given first and the list sorted afterwards, as sorting inside the loop would
  // reorder the vector being walked.
  for (TGPNation* nation : items_) {
    if (nation->Objects.Empty()) continue;
    const int32_t number = NationNumberOfClass(nation->Objects[0]->IDClass);
    if (number >= 0) nation->Number = number;
  }
  SortByNumber();
}

void TListNation::SortByNumber() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TGPNation* a, const TGPNation* b) { return a->Number < b->Number; });
}
