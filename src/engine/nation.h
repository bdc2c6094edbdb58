#pragma once
#include <cstdint>
#include <vector>

#include "engine/structure.h"

class TGPKernel;
class TGPNation;

// A side of the game world (bricks, prizes, targets, the bat, balls, others): it owns a list
// of moving objects and moves and draws them in list order.
class TGPNation : public TGPStructure {
 public:
  static constexpr TClass Class{"TGPNation", &TGPStructure::Class};

  // Appends itself to the kernel's nations.
  TGPNation(TGPKernel* kernel, int32_t idClass);

  const TClass& ClassType() const override { return Class; }
  // Moves every object; the count is read afresh at every step, as objects may leave.
  void Move(uint8_t mode, const TRect& area, TListStructure* others) override;
  // Hands every object to the kernel's object pool, then the children as phantoms.
  void ReleaseChildren() override;
  // Draws every object that is not carried (carriers draw those).
  void Draw() override;

  // Gives every object back: the nation is empty for the next game.
  void Clear();

  TListStructure Objects;
  int32_t MaxObjects = -1;  // -1: no limit

 private:
  void ReleaseObjects();
};

// The kernel's nations, kept sorted by Number once the game starts. The list does not own them.
class TListNation : public TObject {
 public:
  void Add(TGPNation* nation) { items_.push_back(nation); }
  // Checked access: raises EListError for an index outside the list.
  TGPNation* Items(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Empties every nation, then the list.
  void ClearAll();
  // Every nation gives its objects back.
  void ReleaseAll();
  // Ascending by Number; nations of equal numbers keep their order.
  void SortByNumber();

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TGPNation*> items_;
};
