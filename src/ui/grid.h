#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls.h"

class TGPCustomGrid;

class EInvalidGridOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A string-list view of one row (index > 0: row index - 1) or one column (index < 0: column
// -index - 1) of a grid; index 0 is an empty view.
class TStringGridStrings {
 public:
  TStringGridStrings(TGPCustomGrid* grid, int32_t index) : grid_(grid), index_(index) {}

  int32_t Count() const;
  std::string Get(int32_t i) const;
  void Put(int32_t i, const std::string& s);
  TObject* GetObject(int32_t i) const;
  void PutObject(int32_t i, TObject* object);
  // Puts S into the first position without text; -1 when every position holds text.
  int32_t Add(const std::string& s);
  [[noreturn]] void Insert(int32_t, const std::string&);
  [[noreturn]] void Delete(int32_t);
  void Clear();
  // Copies texts and objects position by position, as far as both lists reach.
  void Assign(const std::vector<std::pair<std::string, TObject*>>& source);

 private:
  TGPCustomGrid* grid_;
  int32_t index_;
};

// A table of text cells over a screen's picture, with header strips, hover per cell, clicks that
// mark the hovered cell, and in-cell editing through an edit of the same screen. Only rows and
// cells that were written take memory.
class TGPCustomGrid : public TGPControls {
 public:
  static constexpr TClass Class{"TGPCustomGrid", &TGPControls::Class};

  TGPCustomGrid(TObject* owner, int32_t idClass);
  ~TGPCustomGrid() override;
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  void Draw() override;
  void Hide() override;
  // Once per tick from the owning form: an accepted click on a cell starts or ends editing.
  void Move(uint8_t mode, const TRect& area, TListStructure* others) override;

  std::string GetCell(int32_t col, int32_t row) const;
  void SetCell(int32_t col, int32_t row, const std::string& s);
  TObject* GetCellObject(int32_t col, int32_t row) const;
  void SetCellObject(int32_t col, int32_t row, TObject* object);
  // The view of a row or a column; created with the first cell written there, nullptr before.
  TStringGridStrings* RowView(int32_t row) const;
  TStringGridStrings* ColumnView(int32_t col) const;
  int32_t CurrentRow() const { return HoverRow != -1 ? HoverRow : EditRow; }
  void EndEdit(bool commit);
  // The cell under the screen point, or (-1, -1).
  TPoint CellAt(int32_t x, int32_t y) const;
  // Rows that hold data (for tests of the sparse storage).
  size_t StoredRows() const { return rows_.size(); }

  bool Selected = false;
  bool AcceptsMouse = true;
  int32_t EditCol = -1;
  int32_t EditRow = -1;
  int32_t HoverCol = -1;
  int32_t HoverRow = -1;
  int32_t ColCount = 0;
  int32_t RowCount = 0;
  int32_t FixedCols = 0;
  int32_t FixedRows = 0;
  std::string ColPaint;
  std::string RowPaint;
  std::string NameEdit;
  TGPEdit* Editor = nullptr;

 private:
  struct Cell {
    std::string Text;
    TObject* Object = nullptr;
  };
  Cell& At(int32_t col, int32_t row);
  const Cell* Find(int32_t col, int32_t row) const;
  void MakeViews(int32_t col, int32_t row);

  std::map<int32_t, std::map<int32_t, Cell>> rows_;
  std::map<int32_t, std::unique_ptr<TStringGridStrings>> rowViews_;
  std::map<int32_t, std::unique_ptr<TStringGridStrings>> colViews_;
};
