#include "canopen/ui/PdoResultView.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "canopen/CanopenGrids.h"
#include "shell/ui/ScreenFit.h"
#include "shell/ui/TextGridView.h"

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

  Frame = new QGroupBox("Setting Result", this);
  Frame->setObjectName("SettingResultFrame");
  PDOParaTableTag = new QTabBar(Frame);
  PDOParaTableTag->setObjectName("PDOParaTableTag");
  PDOParaTableTag->setExpanding(false);
  PDOParaRecord = new TextGridView(kRows, kColumns, Frame);
  PDOParaRecord->setObjectName("PDOParaRecord");
  PDOParaRecord->setAccessibleName(windowTitle());
  PDOParaTableTag->setAccessibleName(windowTitle());
  // Keeps the right-aligned transmission type off the grid line.
  PDOParaRecord->setStyleSheet("QTableWidget::item { padding-right: 4px; }");
  auto* inFrame = new QVBoxLayout(Frame);
  inFrame->setSpacing(2);
  inFrame->addWidget(PDOParaTableTag);
  inFrame->addWidget(PDOParaRecord, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Frame);

  {
    const QSignalBlocker quiet(PDOParaTableTag);
    while (PDOParaTableTag->count() > 0) PDOParaTableTag->removeTab(0);
    PDOParaTableTag->addTab("Receive PDO");
    PDOParaTableTag->setTabData(0, QStringLiteral("R"));
    PDOParaTableTag->addTab("Transmit PDO");
    PDOParaTableTag->setTabData(1, QStringLiteral("T"));
    PDOParaTableTag->setCurrentIndex(0);
  }
  Refill();
  connect(PDOParaTableTag, &QTabBar::currentChanged, this, [this](int) { Refill(); });

  // Widths that fit the headings and the mapping texts; the COB-ID and the
  // transmission type get a tenth more.
  PDOParaRecord->resizeColumnsToContents();
  for (int c = 0; c < kColumns; ++c) {
    int width = PDOParaRecord->columnWidth(c) + 12;
    if (c == 1 || c == 2) width = width * 11 / 10;
    PDOParaRecord->setColumnWidth(c, width);
  }
  // The whole grid when the screen has room for it; otherwise the window
  // is smaller and the grid scrolls.
  ResizeAndFitOnScreen(this, SizeShowingWholeTables(this, {PDOParaRecord}));
}

void PdoResultView::Refill() {
  const bool receive = PDOParaTableTag->tabData(PDOParaTableTag->currentIndex()).toString() == "R";
  const TextGrid grid = PdoResultGrid(state_, receive ? "Rx" : "Tx");
  PDOParaRecord->Fill(grid);
  for (int r = 1; r < static_cast<int>(grid.size()); ++r) {
    if (grid[r].size() > kTransTypeColumn && !grid[r][kTransTypeColumn].empty())
      PDOParaRecord->SetCell(r, kTransTypeColumn, grid[r][kTransTypeColumn], Qt::AlignRight);
  }
}

}  // namespace fieldset
