#include "canopen/ui/PdoResultView.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "canopen/CanopenGrids.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

namespace {
constexpr int kRows = 17;
constexpr int kColumns = 13;
// The transmission type ("0" or "255") reads as a number: aligned right.
constexpr int kTransTypeColumn = 2;
}  // namespace

PdoResultView::PdoResultView(const SharedState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state) {
  setObjectName("PdoResultView");
  setWindowTitle("PDO Setting Result");
  setAttribute(Qt::WA_DeleteOnClose);

  frame_ = new QGroupBox("Setting Result", this);
  frame_->setObjectName("SettingResultFrame");
  tabs_ = new QTabBar(frame_);
  tabs_->setObjectName("PDOParaTableTag");
  tabs_->setExpanding(false);
  grid_ = new TextGridView(kRows, kColumns, frame_);
  grid_->setObjectName("PDOParaRecord");
  grid_->setAccessibleName(windowTitle());
  tabs_->setAccessibleName(windowTitle());
  // Keeps the right-aligned transmission type off the grid line.
  grid_->setStyleSheet("QTableWidget::item { padding-right: 4px; }");
  auto* inFrame = new QVBoxLayout(frame_);
  inFrame->setSpacing(2);
  inFrame->addWidget(tabs_);
  inFrame->addWidget(grid_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(frame_);
  AddCloseButton(this, outer);

  {
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
    tabs_->addTab("Receive PDO");
    tabs_->setTabData(0, QStringLiteral("R"));
    tabs_->addTab("Transmit PDO");
    tabs_->setTabData(1, QStringLiteral("T"));
    tabs_->setCurrentIndex(0);
  }
  Refill();
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { Refill(); });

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
