/*
 * Draws the game's own pointer and steps its animation. Draw fetches the picture set of the
 * current cursor class, lets NextFrame choose the frame, and shifts the picture so that the
 * class's offset point lies on the mouse position. Every change of shape goes through
 * SetCursorSlide, which restarts frame and lifetime; when no cursor class is found, the former
 * look stays.
 */
#include "engine/mouse.h"

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "engine/kernel.h"
#include "platform/display.h"

TGPMouse::TGPMouse(TGPKernel* kernel, int32_t idClass)
    : TGPSprite(kernel, idClass), CursorImages(std::make_unique<TDXRegisterCursor>()) {
  SetCursorSlide(GetCursorClass(MainArchive(Kernel), idClass));
  Life = 0;
}

TGPMouse::~TGPMouse() = default;

void TGPMouse::SetIDClass(int32_t value) {
  if (value == IDClass && CursorClass != nullptr) {
    Life = 0;
    return;
  }
  IDClass = value;
  SetCursorSlide(GetCursorClass(MainArchive(Kernel), value));
}

void TGPMouse::SetCursorSlide(TOneCursor* slide) {
  if (slide == nullptr || slide == CursorClass) return;
  CursorClass = slide;
  RollTick = slide->HTicksPerChange;
  PatternWidth = slide->PatternWidth;
  PatternHeight = slide->PatternHeight;
  Life = 0;
  Frame = 0;
}

void TGPMouse::Show(TObject*) {
  SetKind(-kdHidden);
  Pressed = false;
}

void TGPMouse::Hide() {
  SetKind(kdHidden);
  Pressed = false;
}

int32_t TGPMouse::NextFrame() {
  if (CursorClass == nullptr) return Frame;
  // The pace of every sprite: a waiting call counts up by two.
  ++RollCount;
  // With RollTick 10 the count runs 2, 4, 6, 8, 10 and the sixth call changes the picture. A
  // RollTick of 255 changes it on every call.
  if (RollCount < RollTick) {
    ++RollCount;
    if (RollTick != 255) return Frame;
  } else {
    RollCount = 0;
  }
  // Life counts picture changes, not calls: with TimeLifes 3, three changes use it up and the
  // fourth switches to RetIDName.
  if (CursorClass->TimeLifes > 0) {
    if (Life < CursorClass->TimeLifes) {
      ++Life;
    } else {
      SetIDClass(CursorClass->RetIDName);
    }
  }
  Frame = Frame < CursorClass->LinesWidth - 1 ? Frame + 1 : 0;
  return Frame;
}

void TGPMouse::Draw() {
  if ((Kinds & kdHidden) != 0 || CursorClass == nullptr || Kernel == nullptr || Kernel->Display == nullptr)
    return;
  TPictureItem* picture = GetCursorPicture(*CursorImages, MainArchive(Kernel), CursorClass);
  if (picture == nullptr) return;
  const int32_t frame = NextFrame();
  picture->Draw(Kernel->Display->GetSurface(), Kernel->MouseX - CursorClass->OffsetX,
                Kernel->MouseY - CursorClass->OffsetY, frame);
}

bool TGPMouse::NeedsRedraw() const {
  if ((Kinds & kdHidden) != 0 || CursorClass == nullptr) return false;
  return CursorClass->LinesWidth > 1 || CursorClass->TimeLifes > 0;
}
