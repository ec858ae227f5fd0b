#pragma once
// A read-only grid of texts whose first row holds the headings, as the
// result windows show them.

#include <QTableWidget>

#include "base/TextGrid.h"

namespace fieldset {

class TextGridView : public QTableWidget {
  Q_OBJECT
 public:
  TextGridView(int rows, int columns, QWidget* parent = nullptr);
  // Clears every cell, then writes `grid` from the top-left cell.
  void Fill(const TextGrid& grid, Qt::Alignment alignment = Qt::AlignCenter);
  void SetCell(int row, int column, const std::string& text, Qt::Alignment alignment = Qt::AlignCenter);
  std::string Cell(int row, int column) const;
  // Columns of equal width filling the grid, each at least as wide as the
  // longest text (the grid scrolls sideways where the window is narrower).
  void EqualColumns();
  // Equal columns that share `width` pixels when every text of the grid
  // fits; otherwise equal columns as wide as the widest text, and the grid
  // scrolls sideways. Call after filling.
  void EqualColumnsFitting(int width);

 private:
  int WidestText() const;
  void KeepTextsWhole();
  bool equalColumns_ = false;
};

}  // namespace fieldset
