/*
 * Builds a grid of cells that draws the play-field and doubles as an index of which objects are
 * near each other. The constructor makes the cells once; later geometry changes only reinterpret
 * them, so lookups check an index against both the grid and the number of cells. Entering,
 * gathering and leaving all walk the same span of cells, computed from the object's current cell
 * fields. A stamp shared between the gathering passes keeps an object that lies in several cells
 * from being listed twice.
 */
#include "engine/map.h"

#include <algorithm>

#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "audio/sound_registry.h"
#include "engine/kernel.h"
#include "engine/object.h"
#include "platform/display.h"

TGPMap::TGPMap(TGPKernel* kernel, int32_t cellSize, int32_t rows, int32_t cols, int32_t scrollRows,
               int32_t scrollCols, int32_t originY, int32_t originX, bool tiled)
    : TGPStructure(kernel, 0), ElementImages(std::make_unique<TDXRegisterElement>()) {
  // From here the kernel owns the map, so the creator must not delete it as well.
  if (kernel != nullptr) kernel->SetMap(this);
  // Must come before the loop, which places the cells by ScrollCols and CellSize.
  SetGeometry(tiled, originX, cellSize, rows, cols, scrollRows, scrollCols, originY);
  for (int32_t i = 0; i < cols * rows; ++i) {
    auto cell = std::make_unique<TGPMapElement>(kernel, -1);
    // With 10 scroll columns and cells of 64, cell 23 lands at X 192, Y 128. The max avoids a
    // division by zero.
    cell->X = (i % std::max(ScrollCols, 1)) * CellSize;
    cell->Y = (i / std::max(ScrollCols, 1)) * CellSize;
    Elements.Add(std::move(cell));
  }
  Children = std::make_unique<TListStructure>();
  if (kernel != nullptr && kernel->SoundState) {
    // Sounds are placed by where they happen on an 800 x 600 screen.
    TSoundState& s = *kernel->SoundState;
    s.XScale = 0.0025f;
    s.YScale = s.ZScale = 0.003333f;
    s.XOffset = s.YOffset = s.ZOffset = -1.0f;
  }
}

// Defined here because the header only forward-declares the type behind ElementImages, and
// unique_ptr needs it complete to delete it.
TGPMap::~TGPMap() = default;

void TGPMap::SetGeometry(bool tiled, int32_t originX, int32_t cellSize, int32_t rows, int32_t cols,
                         int32_t scrollRows, int32_t scrollCols, int32_t originY) {
  ScrollCols = scrollCols;
  ScrollRows = scrollRows;
  Cols = cols;
  Rows = rows;
  CellSize = cellSize;
  Width = CellSize * ScrollCols;
  Height = CellSize * ScrollRows;
  Tiled = tiled;
  // The origin is where the field's corner lies on the screen; the view origin is its negative.
  OriginX = -originX;
  OriginY = -originY;
  ViewX = OriginX;
  ViewY = OriginY;
}

void TGPMap::ScrollBy(int32_t dx, int32_t dy) {
  ViewX = std::clamp(ViewX + dx, 0, std::max(0, ScrollCols * CellSize - Width));
  ViewY = std::clamp(ViewY + dy, 0, std::max(0, ScrollRows * CellSize - Height));
}

void TGPMap::ReleaseChildren() {
  for (const auto& cell : Elements) cell->ReleaseChildren();
  // A fresh registry rather than null, because CellPicture dereferences it without a check.
  ElementImages = std::make_unique<TDXRegisterElement>();
  Children->ReleaseAll();
  TGPStructure::ReleaseChildren();
}

void TGPMap::DrawFrame(platform::Surface& surface) const {
  // From the field outwards: dark against the field, a lit bevel, dark outside.
  const platform::Color565 rings[] = {platform::Rgb565(8, 8, 12), platform::Rgb565(96, 102, 116),
                                      platform::Rgb565(150, 156, 170), platform::Rgb565(16, 18, 24)};
  TRect r = FieldOnScreen();
  for (const platform::Color565 colour : rings) {
    // Growing before drawing keeps the field uncovered: with its left edge at 40, the rings start
    // at 39, 38, 37 and 36.
    r = TRect{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
    surface.FrameRect(r, colour);
  }
}

void TGPMap::Draw() {
  if (Tiled) {
    for (const auto& cell : Elements) cell->Draw();
  } else if (Elements.Count() > 0) {
    // An untiled field is drawn by its first cell alone.
    Elements[0]->Draw();
  }
  if (Kernel != nullptr && Kernel->Display != nullptr) OnDrawOver(this, &Kernel->Display->GetSurface());
  if (Kernel != nullptr && (Kernel->Condition == ck_Interface || Kernel->Condition == ck_MainInterface))
    return;
  // Effects come last, above the cells and whatever OnDrawOver painted; under an interface screen
  // they are left out.
  for (TGPStructure* child : *Children) child->DrawEffect(this);
}

TGPMapElement* TGPMap::CellAt(int32_t col, int32_t row) const {
  if (col < 0 || col >= Cols || row < 0 || row >= Rows) return nullptr;
  const int32_t index = row * Cols + col;
  return index < Elements.Count() ? Elements[index] : nullptr;
}

template <typename F>
void TGPMap::ForCoveredCells(const TGPObject& object, F&& f) const {
  // Only the part of the span inside the grid: an object partly off the field registers in the
  // cells it has on it, and a column or row outside never wraps into a neighbouring one.
  const int32_t firstCol = std::max(object.CellX, 0);
  // The span is inclusive: CellX -1 with CellsWide 2 covers columns 0 and 1.
  const int32_t lastCol = std::min(object.CellX + object.CellsWide, Cols - 1);
  const int32_t firstRow = std::max(object.CellY, 0);
  const int32_t lastRow = std::min(object.CellY + object.CellsHigh, Rows - 1);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    for (int32_t col = firstCol; col <= lastCol; ++col) {
      const int32_t index = row * Cols + col;
      // Indices only grow during this walk, so once one is past the last cell, the rest are too.
      if (index >= Elements.Count()) return;
      f(*Elements[index]);
    }
  }
}

namespace {

// A fresh stamp for one gathering pass; objects carrying it are listed already.
uint32_t NextGatherMark() {
  static uint32_t mark = 0;
  return ++mark;
}

void Gather(TListStructure& list, TGPObject* other, uint32_t mark) {
  if (other->GatherMark == mark) return;
  other->GatherMark = mark;
  list.Append(other);
}

}  // namespace

TListStructure* TGPMap::EnterCells(TGPObject* object, TListStructure* list) {
  const uint32_t mark = NextGatherMark();
  if (list != nullptr) {
    for (TGPStructure* listed : *list) {
      // Stamping what the caller already listed keeps those objects from being appended again.
      if (auto* listedObject = dynamic_cast<TGPObject*>(listed)) listedObject->GatherMark = mark;
    }
  }
  ForCoveredCells(*object, [object, list, mark](TGPMapElement& cell) {
    if (cell.Holds(object)) return;
    if (list != nullptr) {
      // Gathering before Enter keeps the object itself out of the list without a comparison.
      for (TGPObject* other : cell.Objects) Gather(*list, other, mark);
    }
    cell.Enter(object);
  });
  return list;
}

void TGPMap::GatherCells(TListStructure& list, const TGPObject* object) const {
  list.Detach();
  const uint32_t mark = NextGatherMark();
  ForCoveredCells(*object, [object, &list, mark](TGPMapElement& cell) {
    for (TGPObject* other : cell.Objects) {
      // The object may already be registered in these cells, so it has to be excluded explicitly.
      if (other != object) Gather(list, other, mark);
    }
  });
}

void TGPMap::LeaveCells(TGPObject* object) {
  // Call this before changing the object's cell position or size; otherwise the walk misses cells
  // it entered and leaves it registered there.
  ForCoveredCells(*object, [object](TGPMapElement& cell) { cell.Leave(object); });
}

TPictureItem* TGPMap::CellPicture(TOneSlide* slide, bool create) {
  return GetElementPicture(*ElementImages, SubjectArchive(Kernel), slide, create);
}
