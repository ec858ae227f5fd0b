#include "canopen/ui/PdoResultView.h"

#include <QHeaderView>
#include <QTabBar>

#include "canopen/CanopenGrids.h"
#include "widgets/ResultWindow.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"

namespace fieldset {

namespace {
constexpr int kRows = 17;
constexpr int kColumns = 13;
// The transmission type ("0" or "255") reads as a number: aligned right.
constexpr int kTransTypeColumn = 2;
}  // namespace

PdoResultView::PdoResultView(const SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {
  const ResultWindowBody body = BuildResultWindow(this, {.WindowName = "PdoResultView",
                                                         .Title = "PDO Setting Result",
                                                         .FrameName = "SettingResultFrame",
                                                         .FrameTitle = "Setting Result",
                                                         .TabsName = "PDOParaTableTag",
                                                         .GridName = "PDOParaRecord",
                                                         .ReadAs = "PDO Setting Result",
                                                         .Rows = kRows,
                                                         .Columns = kColumns});
  frame_ = body.Frame;
  tabs_ = body.Tabs;
  grid_ = body.Grid;
  // Keeps the right-aligned transmission type off the grid line.
  grid_->setStyleSheet("QTableWidget::item { padding-right: 4px; }");
  SetResultTabs(tabs_, {{"Receive PDO", "R"}, {"Transmit PDO", "T"}}, 0, [this] { Refill(); });
  Refill();

  // Widths that fit the headings and the mapping texts; the COB-ID and the
  // transmission type get a tenth more.
  grid_->resizeColumnsToContents();
  for (int c = 0; c < kColumns; ++c) {
    int width = grid_->columnWidth(c) + 12;
    if (c == 1 || c == 2) width = width * 11 / 10;
    grid_->setColumnWidth(c, width);
  }
  // The whole grid when the screen has room for it; otherwise the window
  // is smaller and the grid scrolls.
  ResizeAndFitOnScreen(this, SizeShowingWholeTables(this, {grid_}));
}

void PdoResultView::Refill() {
  const bool receive = tabs_->tabData(tabs_->currentIndex()).toString() == "R";
  const TextGrid grid = PdoResultGrid(state_, receive ? Direction::Receive : Direction::Transmit);
  grid_->Fill(grid);
  for (int r = 1; r < static_cast<int>(grid.size()); ++r) {
    if (grid[r].size() > kTransTypeColumn && !grid[r][kTransTypeColumn].empty())
      grid_->SetCell(r, kTransTypeColumn, grid[r][kTransTypeColumn], Qt::AlignRight);
  }
}

}  // namespace fieldset
