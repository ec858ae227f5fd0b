/*
 * A read-only table with no headers and no selection that shows a grid of strings. Fill clears the
 * cells and writes each string through SetCell, which styles the first row as a heading, and Cell
 * reads a cell back as text. The row and column counts are fixed at construction, and strings
 * beyond them are dropped.
 */
#include "shell/TextGridView.h"

#include <QHeaderView>

namespace fieldset {

TextGridView::TextGridView(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  verticalHeader()->setDefaultSectionSize(22);
}

void TextGridView::EqualColumns() {
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void TextGridView::SetCell(int row, int column, const std::string& text, Qt::Alignment alignment) {
  // A cell outside the table's size is skipped rather than added, so a grid larger than the table
  // loses its extra rows and columns.
  if (row >= rowCount() || column >= columnCount()) return;
  auto* cell = new QTableWidgetItem(QString::fromStdString(text));
  cell->setTextAlignment(alignment | Qt::AlignVCenter);
  // Row 0 is drawn as a heading: bold, on the palette's button colour.
  if (row == 0) {
    QFont f = cell->font();
    f.setBold(true);
    cell->setFont(f);
    cell->setBackground(palette().button());
  }
  setItem(row, column, cell);
}

void TextGridView::Fill(const TextGrid& grid, Qt::Alignment alignment) {
  // clearContents removes the old items but keeps the row and column counts, so a shorter grid
  // leaves blank cells below it.
  clearContents();
  for (std::size_t r = 0; r < grid.size(); ++r)
    for (std::size_t c = 0; c < grid[r].size(); ++c)
      SetCell(static_cast<int>(r), static_cast<int>(c), grid[r][c], alignment);
}

std::string TextGridView::Cell(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  // A cell that was never set, or that Fill cleared, has no item and reads as an empty string.
  return cell ? cell->text().toStdString() : std::string{};
}

}  // namespace fieldset
