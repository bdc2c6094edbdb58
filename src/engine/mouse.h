#pragma once
#include <cstdint>
#include <memory>

#include "engine/sprite.h"

class TDXRegisterCursor;
class TGPKernel;
class TOneCursor;

// The pointer the game draws itself, last in every frame: an animated cursor class whose number
// is the shape. It also keeps the interface element under it, whether a button went down and was
// not yet consumed, and whether elements may take it.
class TGPMouse : public TGPSprite {
 public:
  static constexpr TClass Class{"TGPMouse", &TGPSprite::Class};

  TGPMouse(TGPKernel* kernel, int32_t idClass);
  ~TGPMouse() override;

  const TClass& ClassType() const override { return Class; }
  // The current shape restarts its life (not its animation); another takes that cursor class.
  void SetIDClass(int32_t value) override;
  void Show(TObject* caller) override;
  void Hide() override;
  void Draw() override;
  // An animated or short-lived shape changes on every drawn frame.
  bool NeedsRedraw() const override;

  // Takes the look of a cursor class; nothing for nullptr or the current one.
  void SetCursorSlide(TOneCursor* slide);
  // The picture to draw now, advancing the animation; a shape with a lifetime turns into its
  // follow-up shape when the lifetime has run out.
  int32_t NextFrame();

  std::unique_ptr<TDXRegisterCursor> CursorImages;
  TOneCursor* CursorClass = nullptr;
  uint8_t Life = 0;
  TGPStructure* Hovered = nullptr;
  bool Pressed = false;
  bool ReleasePending = false;  // released before a frame saw the press
  bool Tracking = true;
  uint8_t Button = 0;
};
