/*
 * Picks a sprite's slide by number and paces its frames: SetState hands the slide to SetSlide,
 * which stores the tick count that Pace then counts against.
 */
#include "engine/sprite.h"

#include "anim/class_tables.h"
#include "data/errors.h"
#include "data/random.h"
#include "engine/kernel.h"
#include "platform/message_box.h"

TGPSprite::TGPSprite(TObject* owner, int32_t idClass) : TGPStructure(owner, idClass) {
  Valid = true;
  IDClass = idClass;
  Frame = 0;
  Vibration = TVibration::SpriteDefault();
}

void TGPSprite::SetIDClass(int32_t) {}

bool TGPSprite::Pace() {
  // With RollTick 4 three calls leave RollCount at 2, 4 and 0, and the third returns true.
  ++RollCount;
  if (RollCount < RollTick) {
    ++RollCount;
    return RollTick == 255;
  }
  RollCount = 0;
  return true;
}

void TGPSprite::SetSlide(TOneSlide* slide) {
  // Setting the same slide again does nothing, so a running animation is not restarted.
  if (slide == nullptr || slide == Slide) return;
  Slide = slide;
  RollTick = slide->HTicksPerChange;
  if (slide->StyleHTicks == sh_RandomAnimation) Frame = Random(slide->LinesHeight - 1);
  if (Frame >= slide->LinesHeight) Frame = 0;
}

void TGPSprite::Splinter(std::span<const int32_t>, std::span<const int32_t>) {}

void TGPSprite::RaiseSplinter(TGPStructure*, std::span<const int32_t>, std::span<const int32_t>) {}

void TGPSprite::SetState(int32_t n) {
  if (n <= 0) {
    platform::ShowMessageBox("Error", "Ошибка номера состояния.",
                             Kernel != nullptr ? Kernel->Display : nullptr);
    return;
  }
  if (Slides == nullptr) {
    Valid = false;
    return;
  }
  // States count from 1: with 4 slides, state 5 throws with index 4.
  if (static_cast<size_t>(n) > Slides->Slides.size()) throw EListError(n - 1);
  TOneSlide* slide = Slides->Slides[static_cast<size_t>(n - 1)].get();
  SetSlide(slide);
  // SetSlide ignored the null, so the previous slide stays while the sprite is marked invalid.
  if (slide == nullptr) Valid = false;
}

int32_t TGPSprite::SetAttachMode(TGPStructure*, int32_t mode) {
  AttachMode = mode;
  return 0;
}
