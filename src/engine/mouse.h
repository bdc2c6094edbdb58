#pragma once
#include <cstdint>

#include "engine/kernel.h"
#include "engine/structure.h"

// The pointer the game draws itself. It keeps the interface element under it, whether a button
// went down and was not yet consumed, and whether elements may take it.
class TGPMouse : public TGPStructure {
 public:
  static constexpr TClass Class{"TGPMouse", &TGPStructure::Class};

  TGPMouse(TGPKernel* kernel, int32_t idClass) : TGPStructure(kernel, idClass) {}

  const TClass& ClassType() const override { return Class; }
  // The class number is the cursor shape.
  void SetIDClass(int32_t value) override { IDClass = value; }
  void Show(TObject*) override {
    SetKind(-kdHidden);
    Pressed = false;
  }
  void Hide() override {
    SetKind(kdHidden);
    Pressed = false;
  }

  TGPStructure* Hovered = nullptr;
  bool Pressed = false;
  bool Tracking = true;
  uint8_t Button = 0;
};
