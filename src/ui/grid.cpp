/*
 * Turns a sparse map of cells into a drawn, clickable and editable table. Draw finds the hovered
 * cell through CellAt and leaves it in HoverCol and HoverRow, which Move reads to fire the click
 * or to place the editor, so Move sees no cell until a draw has found one. EndEdit writes the
 * editor's text back through SetCell. The row and column views hold no data of their own: they
 * pass reads and writes on to the grid, which owns them and creates them with the first write to a
 * cell.
 */
#include "ui/grid.h"

#include <algorithm>

#include "anim/image_registry.h"
#include "engine/mouse.h"
#include "levels/layout_properties.h"
#include "platform/fonts.h"
#include "ui/handler_table.h"

// ---- TStringGridStrings

int32_t TStringGridStrings::Count() const {
  if (index_ > 0) return grid_->ColCount;
  if (index_ < 0) return grid_->RowCount;
  return 0;
}

// The sign picks the direction and the shift by one keeps row 0 and column 0 apart: index 3 reads
// cell (i, 2), index -3 reads cell (2, i). A position never written reads as empty text.
std::string TStringGridStrings::Get(int32_t i) const {
  if (index_ > 0) return grid_->GetCell(i, index_ - 1);
  if (index_ < 0) return grid_->GetCell(-index_ - 1, i);
  return {};
}

// The position is not checked against Count(): a cell beyond the grid's size is stored, but Draw
// passes over it.
void TStringGridStrings::Put(int32_t i, const std::string& s) {
  if (index_ > 0) grid_->SetCell(i, index_ - 1, s);
  if (index_ < 0) grid_->SetCell(-index_ - 1, i, s);
}

TObject* TStringGridStrings::GetObject(int32_t i) const {
  if (index_ > 0) return grid_->GetCellObject(i, index_ - 1);
  if (index_ < 0) return grid_->GetCellObject(-index_ - 1, i);
  return nullptr;
}

void TStringGridStrings::PutObject(int32_t i, TObject* object) {
  if (index_ > 0) grid_->SetCellObject(i, index_ - 1, object);
  if (index_ < 0) grid_->SetCellObject(-index_ - 1, i, object);
}

int32_t TStringGridStrings::Add(const std::string& s) {
  for (int32_t i = 0; i < Count(); ++i) {
    // Only the text decides whether a position is free. One that holds an object but no text is
    // taken, and its object stays. With "a", "", "c" the new text goes to position 1.
    if (Get(i).empty()) {
      Put(i, s);
      return i;
    }
  }
  return -1;
}

// The number of positions comes from the grid's ColCount or RowCount, so a view cannot grow or
// shrink by itself.
void TStringGridStrings::Insert(int32_t, const std::string&) {
  throw EInvalidGridOperation("Cannot insert or delete rows from grid");
}

void TStringGridStrings::Delete(int32_t) {
  throw EInvalidGridOperation("Cannot insert or delete rows from grid");
}

void TStringGridStrings::Clear() {
  if (index_ > 0) {
    for (int32_t c = 0; c < grid_->ColCount; ++c) {
      // Cells with nothing in them are skipped because the setters go through At, which would
      // create an entry for a cell that was never written.
      if (grid_->GetCell(c, index_ - 1).empty() && grid_->GetCellObject(c, index_ - 1) == nullptr) continue;
      grid_->SetCell(c, index_ - 1, "");
      grid_->SetCellObject(c, index_ - 1, nullptr);
    }
  } else if (index_ < 0) {
    for (int32_t r = grid_->RowCount - 1; r >= 0; --r) {
      grid_->SetCellObject(-index_ - 1, r, nullptr);
      grid_->SetCell(-index_ - 1, r, "");
    }
  }
}

void TStringGridStrings::Assign(const std::vector<std::pair<std::string, TObject*>>& source) {
  // Extra source entries are ignored, and positions past the end of a shorter source keep their
  // content.
  const int32_t n = std::min(static_cast<int32_t>(source.size()), Count());
  for (int32_t i = 0; i < n; ++i) {
    Put(i, source[static_cast<size_t>(i)].first);
    PutObject(i, source[static_cast<size_t>(i)].second);
  }
}

// ---- TGPCustomGrid

TGPCustomGrid::TGPCustomGrid(TObject* owner, int32_t idClass) : TGPControls(owner, idClass, Class.Name) {
  LastClick = 5;
}

TGPCustomGrid::~TGPCustomGrid() = default;

const TPropertyTable& TGPCustomGrid::Table() {
  using C = TGPCustomGrid;
  static const TPropertyTable table(
      ElementDeclaration("TGPCustomGrid"), &TGPControls::Table(),
      {IntProperty<C, int32_t>("ColCount", &C::ColCount), IntProperty<C, int32_t>("RowCount", &C::RowCount),
       IntProperty<C, int32_t>("FixedCols", &C::FixedCols),
       IntProperty<C, int32_t>("FixedRows", &C::FixedRows), StringProperty<C>("ColPaint", &C::ColPaint),
       StringProperty<C>("RowPaint", &C::RowPaint), StringProperty<C>("NameEdit", &C::NameEdit)});
  return table;
}

// Creates the row and the cell when they are missing, so it is for writing only; reads go through
// Find, which leaves the storage as it is.
TGPCustomGrid::Cell& TGPCustomGrid::At(int32_t col, int32_t row) { return rows_[row][col]; }

const TGPCustomGrid::Cell* TGPCustomGrid::Find(int32_t col, int32_t row) const {
  auto r = rows_.find(row);
  if (r == rows_.end()) return nullptr;
  auto c = r->second.find(col);
  return c == r->second.end() ? nullptr : &c->second;
}

// The indexes undo the shift the views apply: column 2 gets -3, row 2 gets 3. A view is made once
// and not replaced, so a pointer from RowView or ColumnView stays good as long as the grid lives.
void TGPCustomGrid::MakeViews(int32_t col, int32_t row) {
  if (!colViews_.count(col)) colViews_[col] = std::make_unique<TStringGridStrings>(this, -col - 1);
  if (!rowViews_.count(row)) rowViews_[row] = std::make_unique<TStringGridStrings>(this, row + 1);
}

std::string TGPCustomGrid::GetCell(int32_t col, int32_t row) const {
  const Cell* cell = Find(col, row);
  return cell ? cell->Text : std::string();
}

void TGPCustomGrid::SetCell(int32_t col, int32_t row, const std::string& s) {
  At(col, row).Text = s;
  MakeViews(col, row);
}

TObject* TGPCustomGrid::GetCellObject(int32_t col, int32_t row) const {
  const Cell* cell = Find(col, row);
  return cell ? cell->Object : nullptr;
}

void TGPCustomGrid::SetCellObject(int32_t col, int32_t row, TObject* object) {
  At(col, row).Object = object;
  MakeViews(col, row);
}

TStringGridStrings* TGPCustomGrid::RowView(int32_t row) const {
  auto it = rowViews_.find(row);
  return it == rowViews_.end() ? nullptr : it->second.get();
}

TStringGridStrings* TGPCustomGrid::ColumnView(int32_t col) const {
  auto it = colViews_.find(col);
  return it == colViews_.end() ? nullptr : it->second.get();
}

// FixedRows counts the strips left of the cells and FixedCols those above them. With the grid at
// (100, 50), one strip each way and a 40 by 20 pattern, column 1 spans x from 180 and row 1 spans
// y from 90, so the point (185, 95) gives (1, 1).
TPoint TGPCustomGrid::CellAt(int32_t x, int32_t y) const {
  const TPoint p = AbsolutePosition();
  for (int32_t c = 0; c < ColCount; ++c)
    for (int32_t r = 0; r < RowCount; ++r)
      if (PtInRect(Bounds(p.X + (FixedRows + c) * PatternWidth, p.Y + (FixedCols + r) * PatternHeight,
                          PatternWidth, PatternHeight),
                   TPoint{x, y}))
        return TPoint{c, r};
  return TPoint{-1, -1};
}

void TGPCustomGrid::Draw() {
  if (!Visible || PatternWidth == 0 || PatternHeight == 0 || ColCount == 0 || RowCount == 0) return;
  // ColPaint is the picture for the strip beside the rows, RowPaint the one above the columns. A
  // strip whose picture cannot be had is left out, and the cells are still drawn.
  TPictureItem* rowHeaders =
      GetFormPicture(Kernel, ColPaint, PatternWidth, PatternHeight, Transparent, TransparentColor, true);
  TPictureItem* colHeaders =
      GetFormPicture(Kernel, RowPaint, PatternWidth, PatternHeight, Transparent, TransparentColor, true);
  const TPoint p = AbsolutePosition();
  // Has to come before Hovered() is asked below, as it reports the pointer to the kernel for this
  // draw.
  HitTest(p.X, p.Y, (ColCount + FixedRows) * PatternWidth, (RowCount + FixedCols) * PatternHeight);
  TPoint h{-1, -1};
  HoverCol = HoverRow = -1;
  int32_t stateBase = 0;
  if (Enabled && AcceptsMouse) {
    if (Kernel != nullptr && Kernel->Mouse && Hovered()) {
      h = CellAt(Kernel->MouseX, Kernel->MouseY);
      if (PointerPressed() && InterfaceNow() - LastClick > kClickInterval) {
        LastClick = InterfaceNow();
        Selected = !Selected;
      }
    }
    stateBase = 2;
  }
  HoverCol = h.X;
  HoverRow = h.Y;
  if (h.X != -1 || h.Y != -1) OnGPEnter(this);

  platform::Surface* canvas = Canvas();
  // The hover is already updated here, so Move can work even when there is nothing to draw on.
  if (canvas == nullptr) return;
  if (rowHeaders != nullptr)
    for (int32_t n = 0; n < FixedRows; ++n)
      for (int32_t i = 0; i < RowCount; ++i) {
        // Each row has four frames in sequence: 0 when the grid takes no mouse, 2 when it does, 1
        // when hovered and 3 when hovered while Selected. Row 2 hovered and not selected shows
        // frame 4 * 2 + 1 = 9.
        const int32_t frame = i == HoverRow ? 4 * i + (Selected ? 3 : 1) : 4 * i + stateBase;
        rowHeaders->Draw(*canvas, p.X, p.Y + (FixedCols + i) * PatternHeight, frame);
      }
  if (colHeaders != nullptr)
    for (int32_t n = 0; n < FixedCols; ++n)
      for (int32_t i = 0; i < ColCount; ++i) {
        // Here the frames are grouped by state instead, ColCount frames to a state. With 5
        // columns, column 2 hovered and not selected shows frame 2 + 5 * 1 = 7.
        const int32_t frame = i == HoverCol ? i + ColCount * (Selected ? 3 : 1) : i + ColCount * stateBase;
        colHeaders->Draw(*canvas, p.X + (FixedRows + i) * PatternWidth, p.Y, frame);
      }
  for (const auto& [r, cells] : rows_) {
    if (r < 0 || r >= RowCount) continue;
    for (const auto& [c, cell] : cells) {
      // The cell being edited is left out because the editor stands in for its text.
      if (c < 0 || c >= ColCount || cell.Text.empty() || (c == EditCol && r == EditRow)) continue;
      const int32_t x = p.X + FixedRows * PatternWidth + c * (PatternWidth + 20);
      const int32_t y = p.Y + (FixedCols + r) * PatternHeight;
      const uint32_t color = c == HoverCol && r == HoverRow ? Font->ColorBackground : Font->ColorFront;
      DrawCanvasText(*canvas, Font->Name, Font->Size, color,
                     TRect{x, y, x + PatternWidth + 20, y + PatternHeight}, cell.Text, platform::dtWordBreak);
    }
  }
}

void TGPCustomGrid::Move(uint8_t, const TRect&, TListStructure*) {
  if (Kernel == nullptr || !PointerPressed() || HoverCol == -1 || HoverRow == -1) return;
  if (InterfaceNow() - LastClick <= kClickInterval) return;
  LastClick = InterfaceNow();
  // Without an editor name the grid only reports clicks and no editing starts.
  if (NameEdit.empty()) {
    Kernel->SetFocusedControl(nullptr);
    OnGPClick(this);
    return;
  }
  // Looked up on the first click that needs it and then kept. ClickToEdit is switched off because
  // the grid itself opens and closes the editor.
  if (Editor == nullptr && dynamic_cast<TGPForm*>(Owner) != nullptr) {
    Editor = dynamic_cast<TGPEdit*>(Owner->FindInterface(NameEdit));
    if (Editor != nullptr) Editor->ClickToEdit = false;
  }
  if (Editor == nullptr) return;
  // A click while the editor is open only ends the edit; it takes another click to start on a new
  // cell. The editor is hidden here as well because EndEdit returns early when it is visible but
  // not enabled.
  if (Editor->Visible) {
    EndEdit(true);
    Editor->Visible = false;
    Editor->Enabled = false;
    return;
  }
  EditCol = HoverCol;
  EditRow = HoverRow;
  const TPoint p = AbsolutePosition();
  Editor->Left = p.X + PatternWidth * (FixedRows + EditCol);
  Editor->Top = p.Y + PatternHeight * (FixedCols + EditRow);
  Editor->Text.assign(1, '?');  // the editor shows "?" until a key is given
  Kernel->SetFocusedControl(this);
  Editor->Enabled = true;
  Editor->Visible = true;
  OnGPClick(this);
}

void TGPCustomGrid::EndEdit(bool commit) {
  // Enabled marks a running edit, so Hide can call this at any time and a second call does
  // nothing.
  if (Editor == nullptr || !Editor->Enabled) return;
  if (Kernel != nullptr) Kernel->SetFocusedControl(nullptr);
  // A text that is still "?" means no input was given, and the cell keeps its old text. This must
  // run before EditCol and EditRow are reset below.
  if (commit && Editor->Text != "?") SetCell(EditCol, EditRow, Editor->Text);
  Editor->Visible = false;
  Editor->Enabled = false;
  EditCol = EditRow = -1;
  Editor->Text.clear();
  Selected = false;
  OnGPExit(this);
}

void TGPCustomGrid::Hide() {
  // Commits a running edit before the grid disappears, so typed text is not lost.
  EndEdit(true);
  Visible = false;
  if (Kernel != nullptr && Kernel->FormImages) {
    if (!ColPaint.empty() && Kernel->FormImages->Find(ColPaint)) Kernel->FormImages->Remove(ColPaint);
    if (!RowPaint.empty() && Kernel->FormImages->Find(RowPaint)) Kernel->FormImages->Remove(RowPaint);
  }
}
