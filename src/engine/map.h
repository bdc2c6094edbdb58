#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/map_element.h"
#include "engine/structure.h"

class TDXRegisterElement;
struct TPictureItem;
namespace platform {
class Surface;
}

// The play-field: a grid of square cells that draws the background, holds the view origin
// (play-field to screen) with the field's own shake, and lists in every cell the moving objects
// touching it, the broad phase of all collision tests.
class TGPMap : public TGPStructure {
 public:
  static constexpr TClass Class{"TGPMap", &TGPStructure::Class};
  using TDrawOverEvent = TEvent<TGPMap*, platform::Surface*>;

  TGPMap(TGPKernel* kernel, int32_t cellSize, int32_t rows, int32_t cols, int32_t scrollRows,
         int32_t scrollCols, int32_t originY, int32_t originX, bool tiled);
  ~TGPMap() override;

  const TClass& ClassType() const override { return Class; }
  // Empties every cell (the objects stay in play), forgets the cell pictures and hands the
  // map's effects back.
  void ReleaseChildren() override;
  void Draw() override;

  // A new level's size; the cells made at creation are kept, so a larger level uses only as
  // many cells as exist.
  void SetGeometry(bool tiled, int32_t originX, int32_t cellSize, int32_t rows, int32_t cols,
                   int32_t scrollRows, int32_t scrollCols, int32_t originY);
  int32_t ViewXShaken() const { return ViewX + Vibration.ShakeX; }
  int32_t ViewYShaken() const { return ViewY + Vibration.ShakeY; }
  void ScrollBy(int32_t dx, int32_t dy);
  // The field's rectangle on the screen, without its shake: everything of the field is drawn
  // inside it.
  TRect FieldOnScreen() const { return TRect{-OriginX, -OriginY, -OriginX + Width, -OriginY + Height}; }
  // A bevelled frame of four pixels around that rectangle.
  void DrawFrame(platform::Surface& surface) const;

  // Cell registration. An object covers the cells from (CellX, CellY) to (CellX + CellsWide,
  // CellY + CellsHigh): one more column and row than its size, as it straddles cell borders.
  // Cells outside the grid are skipped.
  //
  // Enters the object into every covered cell; with a list, the other objects of the cells it
  // newly entered are appended to it (once each). Returns the list.
  TListStructure* EnterCells(TGPObject* object, TListStructure* list);
  // Fills the list with the other objects of the covered cells without entering anything.
  void GatherCells(TListStructure& list, const TGPObject* object) const;
  void LeaveCells(TGPObject* object);
  // The cell at a column and row of the grid, nullptr outside it.
  TGPMapElement* CellAt(int32_t col, int32_t row) const;

  // The picture set of a cell's slide; loaded on demand when `create`.
  TPictureItem* CellPicture(TOneSlide* slide, bool create);

  std::unique_ptr<TDXRegisterElement> ElementImages;
  TGPMapElementList Elements;
  int32_t ViewX = 0;
  int32_t ViewY = 0;
  int32_t ScrollCols = 0;
  int32_t ScrollRows = 0;
  int32_t Cols = 0;
  int32_t Rows = 0;
  int32_t CellSize = 64;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  bool Tiled = false;
  TDrawOverEvent OnDrawOver;

 private:
  // Calls f(cell) for every covered cell inside the grid.
  template <typename F>
  void ForCoveredCells(const TGPObject& object, F&& f) const;
};
