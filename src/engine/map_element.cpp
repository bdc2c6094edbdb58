#include "engine/map_element.h"

#include <algorithm>

#include "anim/class_tables.h"
#include "anim/image_registry.h"
#include "data/errors.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "platform/display.h"

namespace {

// Cells change picture slowly: once every 100 counts, and a waiting call counts two.
constexpr uint8_t kCellPace = 100;

}  // namespace

TGPMapElement::TGPMapElement(TGPKernel* kernel, int32_t idClass) : TGPSprite(kernel, idClass) {
  // Room for a crowded cell from the start, so play never grows the list.
  Objects.reserve(32);
  RollTick = 250;
  TakeClass(idClass);
}

void TGPMapElement::TakeClass(int32_t idClass) {
  ElementSlides = idClass >= 0 ? GetElementClass(SubjectArchive(Kernel), idClass) : nullptr;
  TOneSlide* first = ElementSlides != nullptr && !ElementSlides->Slides.empty()
                         ? ElementSlides->Slides.front().get()
                         : nullptr;
  if (first == nullptr) {
    // No picture: the old slide belonged to classes that may be gone already.
    Slide = nullptr;
    Valid = false;
    return;
  }
  Valid = true;
  SetSlide(first);
}

void TGPMapElement::SetIDClass(int32_t value) {
  if (value == IDClass) return;
  TGPMap* map = Kernel != nullptr ? Kernel->Map.get() : nullptr;
  // A field-wide background is large: drop it so the next level's one is loaded fresh.
  if (map != nullptr && !map->Tiled && Slide != nullptr) map->ElementImages->Remove(Slide->IDSlide);
  IDClass = value;
  TakeClass(value);
}

void TGPMapElement::ReleaseChildren() {
  Objects.clear();
  LandLocked = false;
}

int32_t TGPMapElement::GetAnimationSprite() {
  ++RollCount;
  if (RollCount < kCellPace) {
    ++RollCount;
  } else {
    RollCount = 0;
    Frame = Frame < Slide->LinesHeight - 1 ? Frame + 1 : 0;
  }
  return Slide->LinesWidth * Frame;
}

void TGPMapElement::Draw() {
  if (Slide == nullptr || Kernel == nullptr || !Kernel->Map || Kernel->Display == nullptr) return;
  TGPMap& map = *Kernel->Map;
  TPictureItem* picture = map.CellPicture(Slide, true);
  if (picture == nullptr) return;
  picture->Draw(Kernel->Display->GetSurface(), X - map.ViewXShaken(), Y - map.ViewYShaken(),
                GetAnimationSprite());
}

void TGPMapElement::Enter(TGPObject* object) {
  if (!Holds(object)) Objects.push_back(object);
  LandLocked = true;
}

void TGPMapElement::Leave(TGPObject* object) {
  const auto it = std::find(Objects.begin(), Objects.end(), object);
  if (it != Objects.end()) Objects.erase(it);
  if (Objects.empty()) LandLocked = false;
}

bool TGPMapElement::Holds(const TGPObject* object) const {
  return std::find(Objects.begin(), Objects.end(), object) != Objects.end();
}

TGPMapElement* TGPMapElementList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return items_[static_cast<size_t>(index)].get();
}
