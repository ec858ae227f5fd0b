/*
 * Builds the Device Object Information window. BuildResultWindow makes the frame, a two-tab bar
 * and a five-column text grid. Refill fills the grid from DeviceObjectGrid for the selected tab.
 * The grid is filled once at construction and again each time the tab changes, always from the
 * shared state given to the constructor.
 */
#include "canopen/ui/DeviceObjectView.h"

#include <QTabBar>

#include "canopen/CanopenGrids.h"
#include "widgets/ResultWindow.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"

namespace fieldset {

namespace {
constexpr int kColumns = 5;
constexpr int kWidth = 760;
constexpr int kHeight = 540;  // sixteen entries without scrolling
}  // namespace

DeviceObjectView::DeviceObjectView(const SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {
  const ResultWindowBody body = BuildResultWindow(this, {.WindowName = "DeviceObjectView",
                                                         .Title = "Device Object Information",
                                                         .FrameName = "SettingResultFrame",
                                                         .FrameTitle = "Setting Result",
                                                         .TabsName = "DeviceObjectTab",
                                                         .GridName = "DeviceObjectRecord",
                                                         .ReadAs = "Device Object Information",
                                                         .Rows = 3,
                                                         .Columns = kColumns});
  frame_ = body.Frame;
  tabs_ = body.Tabs;
  grid_ = body.Grid;
  grid_->EqualColumns();
  // Tab 0 holds the digital objects and tab 1 the analog ones; neither tab carries tab data, and
  // choosing either one calls Refill.
  SetResultTabs(tabs_, {{"DI/DO Object", {}}, {"AI/AO Object", {}}}, 0, [this] { Refill(); });
  Refill();
  ResizeAndFitOnScreen(this, {kWidth, kHeight});
}

void DeviceObjectView::Refill() {
  // Any tab index other than 1 reads as digital.
  const DeviceObjectTab tab = tabs_->currentIndex() == 1 ? DeviceObjectTab::Analog : DeviceObjectTab::Digital;
  const TextGrid grid = DeviceObjectGrid(state_, tab);
  // The row count is set from the built table before filling, since the three rows given at
  // construction need not match it.
  grid_->setRowCount(static_cast<int>(grid.size()));
  grid_->Fill(grid);
}

}  // namespace fieldset
