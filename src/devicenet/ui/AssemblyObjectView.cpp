/*
 * Builds and maintains the assembly object view: a tabbed records grid plus two raw mapping grids,
 * all filled from the shared state through the devicenet result-grid functions. The constructor
 * builds the window body, places the raw grids outside the layout, installs one tab per
 * AssemblyViewTabs entry and fills the grids once. After that, each tab change calls Rebuild,
 * which refills all three grids for the selected side. ShowSide and RewriteRow are the calls the
 * editor makes while it edits, and Open, Loaded and Unload manage the one instance among the open
 * windows. The view holds the shared state by reference, so that state has to outlive it.
 */
#include "devicenet/ui/AssemblyObjectView.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTabBar>
#include <algorithm>
#include <vector>

#include "devicenet/ResultGrids.h"
#include "widgets/ResultWindow.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"

namespace fieldset {

namespace {

// The records grid and both raw grids are all built with these row and column counts.
constexpr int kRows = static_cast<int>(ViewRows);
constexpr int kColumns = static_cast<int>(AssemblyColumns);
// The width the equal columns share when their texts fit.
constexpr int kGridWidth = 1220;

// Makes a grid of the shared shape with the given objectName; the parent takes ownership through
// Qt's parent-child tree.
TextGridView* Grid(QWidget* parent, const char* name) {
  auto* grid = new TextGridView(kRows, kColumns, parent);
  grid->setObjectName(name);
  return grid;
}

}  // namespace

AssemblyObjectView::AssemblyObjectView(const SharedState& state, bool editorShowsOutput) : state_(state) {
  const ResultWindowBody body = BuildResultWindow(this, {.WindowName = "AssObjView",
                                                         .Title = "Assembly Object Information",
                                                         .FrameName = "AssObjFrame",
                                                         .FrameTitle = "Assembly Object",
                                                         .TabsName = "AssObjParaTableTag",
                                                         .GridName = "AssObjParaRecord",
                                                         .ReadAs = "Assembly Object",
                                                         .Rows = kRows,
                                                         .Columns = kColumns});
  frame_ = body.Frame;
  sideTabs_ = body.Tabs;
  recordGrid_ = body.Grid;

  // The raw mapping words are kept below the part of the window that is
  // shown (outside the layout, placed on every resize): the person reads
  // the decoded grid above.
  outputRawLabel_ = new QLabel("Output Mapping", this);
  outputRawLabel_->setObjectName("RawMapLabel1");
  outputRawGrid_ = Grid(this, "RawMapGrid1");
  outputRawGrid_->setAccessibleName(outputRawLabel_->text());
  inputRawLabel_ = new QLabel("Input Mapping", this);
  inputRawLabel_->setObjectName("RawMapLabel2");
  inputRawGrid_ = Grid(this, "RawMapGrid2");
  inputRawGrid_->setAccessibleName(inputRawLabel_->text());
  // Placing them here gives the raw grids a position before any resize event; it needs
  // recordGrid_, so it has to come after the body is built.
  PlaceRawGrids();

  std::vector<ResultTab> tabs;
  for (const AssemblyTab& tab : AssemblyViewTabs(state_))
    tabs.push_back({QString::fromStdString(tab.Caption), QString::fromStdString(tab.Key)});
  // InitialAssemblyTab counts tabs from 1 while the tab bar counts from 0, hence the minus one
  // (initial tab 2 selects index 1); with no tabs, index 0 is passed.
  SetResultTabs(sideTabs_, tabs, tabs.empty() ? 0 : InitialAssemblyTab(state_, editorShowsOutput) - 1,
                [this] { Rebuild(); });
  // With no tabs there is no side to show and the grids stay empty; otherwise they are filled here
  // explicitly.
  if (sideTabs_->count() > 0) Rebuild();
  ResizeAndFitOnScreen(this, SizeShowingWholeTables(this, {recordGrid_}));
}

// The first lambda marks a loaded view as stale when it points at another SharedState object,
// compared by address; the second builds the new view.
AssemblyObjectView* AssemblyObjectView::Open(OpenWindows& windows, const SharedState& state,
                                             bool editorShowsOutput) {
  // A view of another state (a window closed without unloading it) is stale.
  return windows.Show<AssemblyObjectView>([&](const AssemblyObjectView& old) { return &old.state_ != &state; },
                                          [&] { return new AssemblyObjectView(state, editorShowsOutput); });
}

AssemblyObjectView* AssemblyObjectView::Loaded(const OpenWindows& windows) {
  return windows.Find<AssemblyObjectView>();
}

// Deleting nullptr does nothing, so this is a no-op when no view is loaded.
void AssemblyObjectView::Unload(OpenWindows& windows) {
  delete Loaded(windows);
}

void AssemblyObjectView::ShowSide(Side side) {
  // AssemblyTabOf numbers tabs from 1; an index at or past the tab count means the side has no
  // tab, and nothing changes.
  const int index = AssemblyTabOf(state_, side) - 1;
  if (index >= sideTabs_->count()) return;
  // Setting the index the bar already has emits no change signal, so Rebuild is called directly to
  // refresh the grids.
  if (sideTabs_->currentIndex() == index) {
    Rebuild();  // selecting the selected tab rebuilds the grids as well
  } else {
    sideTabs_->setCurrentIndex(index);
  }
}

void AssemblyObjectView::Rebuild() {
  FitOnScreen(this);
  const int tab = sideTabs_->currentIndex() + 1;
  // currentIndex is -1 when the bar has no tabs, which gives tab 0 and an early return after the
  // fit.
  if (tab < 1) return;
  // The side is looked up through the state, because which direction a tab number means depends on
  // which directions have tabs.
  const AssemblyGrids grids = AssemblyViewGrids(state_, AssemblySideOfTab(state_, tab));
  recordGrid_->Fill(grids.Records);
  // The columns are sized after each fill, since the widths depend on the new texts.
  recordGrid_->EqualColumnsFitting(kGridWidth);
  outputRawGrid_->Fill(grids.OutputRaw);
  inputRawGrid_->Fill(grids.InputRaw);
  outputRawGrid_->EqualColumnsFitting(kGridWidth);
  inputRawGrid_->EqualColumnsFitting(kGridWidth);
}

// The raw grids start 20 pixels below the widget's current height, outside what is shown. For a
// window 600 high, the output label is at y 620, its grid at 644 to 1028, the input label at 1040
// and its grid at 1064. Their width follows the records grid, with a minimum of 400.
void AssemblyObjectView::PlaceRawGrids() {
  const int top = height() + 20;
  const int width = std::max(recordGrid_->width(), 400);
  outputRawLabel_->setGeometry(20, top, 200, 22);
  outputRawGrid_->setGeometry(20, top + 24, width, 384);
  inputRawLabel_->setGeometry(20, top + 420, 200, 22);
  inputRawGrid_->setGeometry(20, top + 444, width, 384);
}

void AssemblyObjectView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Each resize moves the raw grids again so they stay just below the visible area.
  PlaceRawGrids();
}

void AssemblyObjectView::RewriteRow(Side side, int position) {
  // Each column has an optional cell; empty ones are left untouched, which is how columns 2 to 4
  // keep their text. Position 0 is written to grid row 1, whatever tab is selected.
  const auto cells = AssemblyRowRewrite(state_, side, position);
  for (int column = 0; column < kColumns; ++column) {
    const auto& cell = cells[static_cast<std::size_t>(column)];
    if (cell) recordGrid_->SetCell(position + 1, column, *cell);
  }
}

}  // namespace fieldset
