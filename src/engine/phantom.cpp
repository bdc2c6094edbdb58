/*
 * Animates effect pictures, places them on the kernel, the map or an object, draws them and
 * recycles them by class. The effect class supplies size, pace, drawing style and lifetime, which
 * SetParameter can partly override for a phantom. DrawEffect works out the place first and then
 * calls NextFrame, which moves the animation on and may end the phantom through StepLife or
 * SetCarrion. An ended phantom rests in TStackPhantom, out of its owner's Children, until Acquire
 * wants its class or phVisible shows it again. inPool_ has to agree with the pool's list, as
 * releasing, drawing and showing all depend on it.
 */
#include "engine/phantom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "anim/picture_loading.h"
#include "data/numbers.h"
#include "data/utilities.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/mouse.h"
#include "engine/object.h"
#include "platform/display.h"

namespace {

// The cursor shape shown while the pointer lies over a phantom that takes it.
constexpr int32_t kPhantomCursor = 4;

TGPStructure* AsStructure(TObject* owner) { return dynamic_cast<TGPStructure*>(owner); }

// The kernel, the map and objects keep the phantoms laid on them in their Children.
bool KeepsPhantoms(const TGPStructure* owner) {
  // Owners without a Children list are refused here, so callers use Children without a further
  // check.
  return owner != nullptr && owner->Children != nullptr &&
         (owner->Is("TGPKernel") || owner->Is("TGPMap") || owner->Is("TGPObject"));
}

// The box an effect is placed on: an object's position and picture size, or the map's field.
bool TargetBox(const TGPStructure& target, TRect& box) {
  if (target.Is("TGPObject")) {
    const auto& object = static_cast<const TGPObject&>(target);
    box = Bounds(object.GetX(), object.GetY(), object.PatternWidth, object.PatternHeight);
    return true;
  }
  if (target.Is("TGPMap")) {
    const auto& map = static_cast<const TGPMap&>(target);
    box = Bounds(map.OriginX, map.OriginY, map.Width, map.Height);
    return true;
  }
  // The box is left untouched, so a caller must not read it after false.
  return false;
}

// Sine and cosine of an angle in 256ths of a turn that need not be whole.
double SinTurn(double angle) { return std::sin(2 * std::numbers::pi * angle / 256); }
double CosTurn(double angle) { return std::cos(2 * std::numbers::pi * angle / 256); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGPEffects

TGPEffects::TGPEffects(TObject* owner, int32_t idClass) : TGPSprite(owner, idClass) {
  SetEffectSlide(GetEffectClass(SubjectArchive(Kernel), idClass));
  Life = 0;
}

void TGPEffects::SetIDClass(int32_t value) {
  if (value == IDClass) {
    // NextFrame comes here when a class names itself in RetIDName: the life restarts while Frame
    // runs on.
    Life = 0;
    return;
  }
  IDClass = value;
  SetEffectSlide(GetEffectClass(SubjectArchive(Kernel), value));
}

void TGPEffects::SetState(int32_t n) {
  // Valid is left as it was rather than set, so an effect already made invalid stays so.
  if (n == 1 && Effect != nullptr) return;
  Valid = false;
}

int32_t TGPEffects::SetAttachMode(TGPStructure* target, int32_t mode) {
  // Kept even when no box is found, because DrawEffect applies the mode again later.
  AttachMode = mode;
  if (mode == -1 || target == nullptr || target->Is("TGPKernel")) return 0;
  TRect box;
  if (!TargetBox(*target, box)) return 0;
  // A target 60 wide at 100 and an effect 20 wide give 100 + 30 - 10 = 120.
  const int32_t centreX = box.Left + box.Width() / 2 - PatternWidth / 2;
  if (mode == 3 || mode == 5) {
    // Codes 2 and 3 are phX and phY, so a phantom stores the place in X and Y. Modes other than 3,
    // 4 and 5 leave the place alone.
    SetParameter(2, centreX);
    SetParameter(3, box.Top + box.Height() / 2 - PatternHeight / 2);
  } else if (mode == 4) {
    SetParameter(2, centreX);
    SetParameter(3, box.Bottom - PatternHeight);
  }
  return 0;
}

void TGPEffects::SetEffectSlide(TOneEffects* slide) {
  if (slide == nullptr || slide == Effect) return;
  Effect = slide;
  RollTick = slide->HTicksPerChange;
  PatternWidth = slide->PatternWidth;
  PatternHeight = slide->PatternHeight;
  Life = 0;
  // The old frame may lie beyond the new class's columns.
  Frame = 0;
}

// Of 4 frames, 3 is followed by 0. A count of 0 or 1 holds frame 0.
void TGPEffects::AdvanceFrame(int32_t count) { Frame = Frame < count - 1 ? Frame + 1 : 0; }

int32_t TGPEffects::NextFrame() {
  if (Effect == nullptr || !Pace()) return Frame;
  // Life moves on paced calls here: with TimeLifes 3, three of them count 1, 2, 3 and the fourth
  // switches to RetIDName.
  if (Effect->TimeLifes > 0) {
    if (Life < Effect->TimeLifes) {
      ++Life;
    } else {
      SetIDClass(Effect->RetIDName);
    }
  }
  // Effect may just have been replaced, so its columns are read afresh.
  if (Effect != nullptr) AdvanceFrame(Effect->LinesWidth);
  return Frame;
}

TPictureItem* TGPEffects::Picture() const {
  if (Kernel == nullptr || Effect == nullptr) return nullptr;
  return GetEffectPicture(*Kernel->EffectImages, SubjectArchive(Kernel), Effect);
}

// ---------------------------------------------------------------------------------------------
// TGPPhantom

TGPPhantom::TGPPhantom(TObject* owner, int32_t idClass) : TGPEffects(owner, idClass) {
  // The base constructor took the class with the effect's own SetEffectSlide.
  if (Effect != nullptr) {
    CoordMode = Effect->SystemCoordinate;
    Repeat = Effect->TimeLifes;
  }
  // While the base constructor runs, this class's overrides are not reached, so joining the
  // owner's Children has to happen here.
  SetParent(owner);
}

void TGPPhantom::SetParent(TObject* owner) {
  TGPStructure::SetParent(owner);
  TGPStructure* structure = AsStructure(owner);
  if (KeepsPhantoms(structure)) structure->Children->Add(this);
}

void TGPPhantom::SetParameter(int32_t code, intptr_t value) {
  const auto v = static_cast<int32_t>(value);
  switch (code) {
    case phAngle:
      Param1 = v;
      break;
    case phX:
      X = v;
      break;
    case phY:
      Y = v;
      break;
    case phRadiusX:
      RadiusX = v;
      break;
    case phRadiusY:
      RadiusY = v;
      break;
    case phVisible:
      Visible = v != 0;
      if (Visible) {
        // The phantom leaves the pool before it rejoins its old Parent's Children. If it stayed
        // pooled, Acquire could hand it to a second owner.
        if (inPool_) {
          PhantomPool().Withdraw(this);
          SetParent(Parent);
        }
        Frame = 0;
      }
      break;
    case phRepeat:
      Repeat = v;
      break;
    case phCoordMode:
      CoordMode = static_cast<uint8_t>(v);
      break;
    case phOffX:
      OffX = v;
      break;
    case phOffY:
      OffY = v;
      break;
    default:
      break;
  }
}

void TGPPhantom::SetEffectSlide(TOneEffects* slide) {
  // The base makes the same test but cannot report it. Without it here, setting the current slide
  // again would undo a Repeat or CoordMode given through SetParameter.
  if (slide == nullptr || slide == Effect) return;
  TGPEffects::SetEffectSlide(slide);
  CoordMode = slide->SystemCoordinate;
  Repeat = slide->TimeLifes;
}

void TGPPhantom::SetCarrion(bool value) {
  // The pool goes by inPool_, so Carrion is cleared afterwards and a later true can release the
  // phantom again.
  if (value != Carrion && value) {
    if (Kernel != nullptr) {
      Kernel->ReleaseObject(pkPhantom, this);
    } else {
      PhantomPool().Release(this);
    }
  }
  Carrion = false;
}

bool TGPPhantom::StepLife() {
  // Repeat 3 allows three steps and the fourth releases the phantom. Calls are counted whether or
  // not the picture changes, unlike in TGPEffects::NextFrame.
  if (Repeat <= 0) return true;
  if (Life < Repeat) {
    ++Life;
    return true;
  }
  SetCarrion(true);
  Life = 0;
  return false;
}

int32_t TGPPhantom::NextFrame() {
  if (Effect == nullptr) return Frame;
  const int32_t columns = Effect->LinesWidth;
  switch (Effect->StyleImposition) {
    case siNo:
      // A RollTick of 0 holds the picture still.
      if (RollTick != 0 && Pace()) AdvanceFrame(columns);
      return Frame;
    case siScaling: {
      // One column per size of the owner, as the glue over the bat.
      auto* owner = dynamic_cast<TGPObject*>(Parent);
      if (owner == nullptr) return 0;
      const bool sameColumns = owner->Slide != nullptr && owner->Slide->LinesWidth == columns;
      // Frame is a row here and the owner's Column picks the picture in it: with 5 columns, Column
      // 2 and Frame 1 give 2 + 5 = 7. An owner with a different column count gets the row's first
      // picture.
      const int32_t picture = (sameColumns ? owner->Column : 0) + Frame * columns;
      if (Pace()) AdvanceFrame(Effect->LinesHeight);
      return picture;
    }
    case siStandart:
      if (!StepLife()) return Frame;
      if (Pace()) {
        if (Frame < columns - 1) {
          ++Frame;
        } else if (Repeat - Life < columns - 1) {
          // Too little life is left for another full run: with 8 columns, Repeat 20 and Life 15, 5
          // < 7 ends it. With Repeat and Life both 0, a strip of two or more columns plays once.
          SetCarrion(true);
          Life = 0;
        } else {
          Frame = 0;
        }
      }
      return Frame;
    case siOffset:
      if (StepLife() && Pace()) AdvanceFrame(columns);
      return Frame;
  }
  return Frame;
}

void TGPPhantom::DrawEffect(TGPStructure* owner) {
  if (!Visible || Carrion || inPool_ || Kernel == nullptr || Effect == nullptr) return;
  TPictureItem* picture = Picture();
  if (picture == nullptr || Kernel->Display == nullptr) return;
  const TVibration& shake = owner != nullptr ? owner->Vibration : Vibration;
  TGPMap* map = Kernel->Map.get();
  const int32_t viewX = map != nullptr ? map->ViewXShaken() : 0;
  const int32_t viewY = map != nullptr ? map->ViewYShaken() : 0;
  auto* parentObject = dynamic_cast<TGPObject*>(Parent);

  // A CoordMode other than 0 or 1 keeps this place.
  int32_t x = 0;
  int32_t y = 0;
  if (CoordMode == 0) {
    switch (Effect->StyleImposition) {
      case siNo:
        // These are screen coordinates, so the view's scroll is not taken off.
        x = X;
        y = Y;
        break;
      case siScaling:
        // The owner may have moved or changed size since the last draw, so the mode is applied
        // anew and can overwrite X and Y.
        SetAttachMode(AsStructure(Parent), AttachMode);
        x = X - viewX;
        y = Y - viewY;
        break;
      case siStandart:
        x = X - viewX;
        y = Y - viewY;
        break;
      case siOffset:
        // Placed by an offset from the object it hangs on: without one (a script's spark
        // before it is attached) it has no place, not the screen's corner.
        if (parentObject == nullptr) return;
        x = parentObject->GetX() + OffX + parentObject->Box.Left - viewX;
        y = parentObject->GetY() + OffY + parentObject->Box.Top - viewY;
        break;
    }
  } else if (CoordMode == 1) {
    auto* ownerObject = dynamic_cast<TGPObject*>(owner);
    // The offset is -RadiusX, -RadiusY at angle 0 and +RadiusX, -RadiusY at 64, so the path
    // reaches about 1.41 times the radii.
    if (owner == nullptr || owner->Is("TGPMap")) {
      // Circling a point of the field.
      x = static_cast<int32_t>(
          Round((X - viewX) + RadiusX * (SinTurn(Param1) - CosTurn(Param1)) + PatternWidth / 2));
      y = static_cast<int32_t>(
          Round((Y - viewY) - RadiusY * (SinTurn(Param1) + CosTurn(Param1)) + PatternHeight / 2));
      // The angle moves once per drawing, after it has been used.
      Param1 += Effect->fiReal;
    } else if (owner->Is("TGPKernel")) {
      x = X;
      y = Y;
    } else if (ownerObject != nullptr) {
      // Keeps its place relative to the owner's facing.
      const int32_t a =
          static_cast<int32_t>(std::trunc(Param1)) + ownerObject->Column * ownerObject->DirectionStep - 32;
      // Column times DirectionStep turns the place with the owner: Param1 0, Column 3 and a step
      // of 16 give 48 - 32 = 16. The half sizes centre the phantom on the owner.
      x = (ownerObject->GetX() - viewX) + static_cast<int32_t>(Round(RadiusX * (Sin256(a) - Cos256(a)))) +
          ownerObject->PatternWidth / 2 - PatternWidth / 2;
      y = (ownerObject->GetY() - viewY) + static_cast<int32_t>(Round(-RadiusY * (Sin256(a) + Cos256(a)))) +
          ownerObject->PatternHeight / 2 - PatternHeight / 2;
    }
  }
  // This may send the phantom to the pool; the place and picture are already known, so its last
  // frame is still drawn.
  const int32_t frame = NextFrame();
  picture->Draw(Kernel->Display->GetSurface(), x + shake.ShakeX, y + shake.ShakeY, frame);

  // The pointer is tested against the unshaken place, with the right and bottom edges outside. A
  // later phantom under the pointer takes over Hovered.
  if (Effect->VisibleForCursor == 1 && Kernel->Mouse != nullptr && Kernel->MouseX >= x &&
      Kernel->MouseX < x + PatternWidth && Kernel->MouseY >= y && Kernel->MouseY < y + PatternHeight) {
    Kernel->SetCursorShape(kPhantomCursor);
    Kernel->Mouse->Hovered = this;
  }
}

// ---------------------------------------------------------------------------------------------
// TStackPhantom

TStackPhantom::~TStackPhantom() { Clear(); }

// A reused phantom keeps the place, radii and Repeat of its last use, so the caller sets what it
// needs. The limit flag is ignored.
TGPStructure* TStackPhantom::Acquire(TGPStructure* owner, bool, int32_t idClass) {
  auto it = std::find_if(phantoms_.begin(), phantoms_.end(),
                         [idClass](const TGPPhantom* p) { return p->IDClass == idClass; });
  if (it == phantoms_.end()) return new TGPPhantom(owner, idClass);
  TGPPhantom* phantom = *it;
  phantoms_.erase(it);
  phantom->inPool_ = false;
  phantom->Carrion = false;
  phantom->Visible = true;
  phantom->SetParent(owner);
  return phantom;
}

void TStackPhantom::Release(TGPStructure* structure) {
  auto* phantom = dynamic_cast<TGPPhantom*>(structure);
  // A second entry for one phantom would make Clear delete it twice.
  if (phantom == nullptr || phantom->inPool_) return;
  phantoms_.push_back(phantom);
  phantom->inPool_ = true;
  TGPStructure* parent = AsStructure(phantom->Parent);
  // Parent itself is kept, because phVisible uses it to attach the phantom again.
  if (KeepsPhantoms(parent)) parent->Children->Remove(phantom);
}

void TStackPhantom::Withdraw(TGPPhantom* phantom) {
  auto it = std::find(phantoms_.begin(), phantoms_.end(), phantom);
  if (it == phantoms_.end()) return;
  phantoms_.erase(it);
  phantom->inPool_ = false;
}

void TStackPhantom::Clear() {
  std::vector<TGPPhantom*> pooled;
  // The list is emptied before the deletes, so a call back into the pool meanwhile finds no
  // pointer about to be freed.
  pooled.swap(phantoms_);
  for (TGPPhantom* phantom : pooled) delete phantom;
}

TGPPhantom* AcquirePhantom(TGPStructure* owner, int32_t idClass) {
  TGPKernel* kernel = owner != nullptr ? owner->Kernel : CurrentKernel();
  // A kernel given as owner is used directly, not through its own Kernel field.
  if (owner != nullptr && owner->Is("TGPKernel")) kernel = static_cast<TGPKernel*>(owner);
  TGPStructure* acquired = kernel != nullptr ? kernel->AcquireObject(pkPhantom, owner, false, idClass)
                                             : PhantomPool().Acquire(owner, false, idClass);
  return dynamic_cast<TGPPhantom*>(acquired);
}
