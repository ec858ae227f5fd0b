/*
 * A QTableWidget without headers, editing or selection, whose row 0 is styled as headings.
 * EqualColumns turns on stretching columns whose minimum width is the widest text, and Fill
 * re-measures that minimum through KeepTextsWhole while the mode is on. EqualColumnsFitting
 * instead fixes every column width once from a given pixel width.
 */
#include "widgets/TextGridView.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

namespace fieldset {

TextGridView::TextGridView(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  // Nothing to edit cell by cell: Tab goes on to the window's next control.
  setTabKeyNavigation(false);
  verticalHeader()->setDefaultSectionSize(22);
}

void TextGridView::EqualColumns() {
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  equalColumns_ = true;
  KeepTextsWhole();
}

int TextGridView::WidestText() const {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics heading(bold);
  const QFontMetrics body(font());
  int widest = 0;
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < columnCount(); ++c) {
      // Row 0 is measured in bold because SetCell makes its cells bold.
      if (const QTableWidgetItem* cell = item(r, c))
        widest = std::max(widest, (r == 0 ? heading : body).horizontalAdvance(cell->text()));
    }
  }
  // Room for the cell's own margins and the grid line.
  return widest + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
}

void TextGridView::KeepTextsWhole() {
  // Equal columns share the width, but none gets narrower than the longest
  // text of the grid: a narrow window scrolls sideways instead of cutting it.
  if (!equalColumns_) return;
  // A minimum section size stops the stretched columns from shrinking below the widest text; past
  // that, the header overflows and the view scrolls.
  horizontalHeader()->setMinimumSectionSize(WidestText());
}

void TextGridView::EqualColumnsFitting(int width) {
  const int widest = WidestText();
  // For example, width 606 with frame 3 and 4 columns gives (606 - 6) / 4 = 150 per column; with
  // no columns the whole width is kept.
  const int share = columnCount() > 0 ? (width - 2 * frameWidth()) / columnCount() : width;
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultSectionSize(std::max(widest, share));
  // Each column gets the larger of the widest text and the share: 5 columns with widest text 180
  // over a share of 150 make 900 pixels and a sideways scroll bar.
  for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, std::max(widest, share));
  setHorizontalScrollBarPolicy(widest > share ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

void TextGridView::SetCell(int row, int column, const std::string& text, Qt::Alignment alignment) {
  // Cells beyond the row or column count are dropped, so Fill can pass a larger TextGrid.
  if (row >= rowCount() || column >= columnCount()) return;
  auto* cell = new QTableWidgetItem(QString::fromStdString(text));
  cell->setTextAlignment(alignment | Qt::AlignVCenter);
  if (row == 0) {
    QFont f = cell->font();
    f.setBold(true);
    cell->setFont(f);
    cell->setBackground(palette().button());
  }
  setItem(row, column, cell);
}

void TextGridView::Fill(const TextGrid& grid, Qt::Alignment alignment) {
  // clearContents deletes the items but keeps the row and column counts, so cells the new grid
  // leaves out show empty.
  clearContents();
  for (std::size_t r = 0; r < grid.size(); ++r)
    for (std::size_t c = 0; c < grid[r].size(); ++c)
      SetCell(static_cast<int>(r), static_cast<int>(c), grid[r][c], alignment);
  KeepTextsWhole();
}

std::string TextGridView::Cell(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  // A cell that was never written reads as an empty string.
  return cell ? cell->text().toStdString() : std::string{};
}

}  // namespace fieldset
