#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/structure.h"

class TDXRegisterAnimate;
class TGPGeneralObject;
class TGPObject;
class TOneSlide;
struct TPictureItem;

// A selection of objects of one nation, driven by commands.
class TGPCrowd : public TGPStructure {
 public:
  static constexpr TClass Class{"TGPCrowd", &TGPStructure::Class};

  TGPCrowd(TGPStructure* owner, int32_t idClass);
  const TClass& ClassType() const override { return Class; }

  void Select(TGPObject* object, bool keep);
  void Deselect(TGPObject* object, bool keep);

  TGPNation* OwnerNation = nullptr;
  std::vector<TGPObject*> Members;

 private:
  void DeselectAll();
};

// The class records a nation has loaded; the nation owns them.
class TGPGeneralObjects {
 public:
  TGPGeneralObjects();
  ~TGPGeneralObjects();
  TGPGeneralObject* Find(int32_t idClass) const;
  void Add(std::unique_ptr<TGPGeneralObject> record);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }

 private:
  std::vector<std::unique_ptr<TGPGeneralObject>> records_;
};

// A side of the game world: its moving objects in creation order, their class records and
// pictures, a selection and an optional limit on the number of objects.
class TGPNation : public TGPStructure {
 public:
  static constexpr TClass Class{"TGPNation", &TGPStructure::Class};
  using TObjectCreatedEvent = TEvent<TGPNation*, TGPObject*>;

  // With a kernel, the nation appends itself to the kernel's nation list, which owns it.
  TGPNation(TGPKernel* kernel, int32_t idClass);
  ~TGPNation() override;

  const TClass& ClassType() const override { return Class; }

  // Every object moves, in list order, the count read afresh at every step: an object that
  // leaves play during its step shortens the list.
  void Move(uint8_t mode, const TRect& area, TListStructure* others) override;
  // Hands every object back to the object pool.
  void ReleaseChildren() override;
  // Every object that is not carried draws itself; carriers draw what they carry.
  void Draw() override;

  // The picture set of a slide, loaded on first use.
  TPictureItem* ObjectPicture(TOneSlide* slide);
  bool CanCreate() const;
  // A new object at (X, Y); nullptr when the limit is reached or the class has no animation.
  TGPObject* NewObject(int32_t x, int32_t y, int32_t idClass);
  // An object from the pool (or new) placed at (X, Y), snapped to the 64-pixel grid with Snap,
  // and entered into the map's cells; nullptr when full, for class -1 or an invalid class.
  TGPObject* PlaceObject(int32_t x, int32_t y, bool snap, int32_t idClass);
  TGPObject* FindObject(int32_t idClass) const;
  // Hands the first objects back to the pool until at most N remain; -1 removes the limit.
  void SetMaxObjects(int32_t n);
  // Releases every object with its attachments and forgets the pictures and class records.
  void Clear();
  // The class record of a class, loaded on first use; nullptr when it cannot be loaded.
  TGPGeneralObject* ClassRecord(int32_t idClass);

  // List upkeep for the object pool.
  void AddObject(TGPObject* object);
  void RemoveObject(TGPObject* object);
  TGPObject* ObjectAt(int32_t index) const;

  TGPGeneralObjects GeneralObjects;
  std::unique_ptr<TDXRegisterAnimate> AnimationImages;
  TListStructure Objects;  // TGPObjects only
  std::unique_ptr<TGPCrowd> Crowd;
  int32_t MaxObjects = -1;
  TObjectCreatedEvent OnObjectCreated;

 private:
  // Through the kernel when there is one (it raises OnPUSH), else straight to the pools.
  TGPStructure* AcquireFromPool(int32_t idClass);
  void ReleaseToPool(TGPObject* object);
  void ReleaseStructure(uint8_t kind, TGPStructure* structure);
};

// The kernel's nations, kept sorted by Number once the game starts. The list owns every nation
// it was given: nations taken out by ClearAll stay alive (the kernel keeps referring to its
// default nation) until the list itself goes.
class TListNation : public TObject {
 public:
  TGPNation* Items(int32_t index) const;
  TGPNation* operator[](int32_t index) const { return items_[static_cast<size_t>(index)]; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Appends the nation and takes ownership of it.
  void Add(TGPNation* nation);
  // Empties every nation, then the list.
  void ClearAll();
  // Every nation hands its objects back to the pool.
  void ReleaseAll();
  // Ascending by Number; nations of equal numbers keep their order.
  void SortByNumber();
  // Each nation takes the number of the group of its first object's class (one without objects,
  // or of a class in no group, keeps its own), then the list is sorted by number.
  void NumberByClassAndSort();
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TGPNation*> items_;
  std::vector<std::unique_ptr<TGPNation>> owned_;
};
