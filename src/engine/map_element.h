#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sprite.h"

struct TElementSlide;
class TGPObject;

// One square cell of the play-field: its background picture and the moving objects that touch
// it, which is where every collision test starts.
class TGPMapElement : public TGPSprite {
 public:
  static constexpr TClass Class{"TGPMapElement", &TGPSprite::Class};

  // Class -1 gives a cell without a picture. The cell's corner follows from its index among the
  // map's cells at creation.
  TGPMapElement(TGPKernel* kernel, int32_t idClass);

  const TClass& ClassType() const override { return Class; }
  void SetIDClass(int32_t value) override;
  void ReleaseChildren() override;
  void Draw() override;

  // The picture number to draw now; the cell animation changes picture on every 51st call.
  int32_t GetAnimationSprite();

  // Objects enter a cell at most once; LandLocked is true while any object is in it.
  void Enter(TGPObject* object);
  void Leave(TGPObject* object);
  bool Holds(const TGPObject* object) const;

  TElementSlide* ElementSlides = nullptr;
  bool Discovered = false;
  bool Fogged = false;
  std::vector<TGPObject*> Objects;
  bool AirLocked = false;
  bool WaterLocked = false;
  bool LandLocked = false;
  uint8_t Area = 0;
  int32_t X = 0;
  int32_t Y = 0;

 private:
  // Looks the class's slide up; a cell without one draws nothing.
  void TakeClass(int32_t idClass);
};

// The map's cells, row by row; the list owns them.
class TGPMapElementList {
 public:
  TGPMapElement* Items(int32_t index) const;
  TGPMapElement* operator[](int32_t index) const { return items_[static_cast<size_t>(index)].get(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Add(std::unique_ptr<TGPMapElement> cell) { items_.push_back(std::move(cell)); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<TGPMapElement>> items_;
};
