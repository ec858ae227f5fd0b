#include "canopen/ui/DeviceObjectView.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "canopen/CanopenGrids.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

namespace {
constexpr int kColumns = 5;
constexpr int kWidth = 760;
constexpr int kHeight = 540;  // sixteen entries without scrolling
}  // namespace

DeviceObjectView::DeviceObjectView(const SharedState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state) {
  setObjectName("DeviceObjectView");
  setWindowTitle("Device Object Information");
  setAttribute(Qt::WA_DeleteOnClose);
  frame_ = new QGroupBox("Setting Result", this);
  frame_->setObjectName("SettingResultFrame");
  tabs_ = new QTabBar(frame_);
  tabs_->setObjectName("DeviceObjectTab");
  tabs_->setExpanding(false);
  grid_ = new TextGridView(3, kColumns, frame_);
  grid_->setObjectName("DeviceObjectRecord");
  grid_->setAccessibleName(windowTitle());
  tabs_->setAccessibleName(windowTitle());
  grid_->EqualColumns();
  auto* inFrame = new QVBoxLayout(frame_);
  inFrame->setSpacing(2);
  inFrame->addWidget(tabs_);
  inFrame->addWidget(grid_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(frame_);
  AddCloseButton(this, outer);
  {
    const QSignalBlocker quiet(tabs_);
    tabs_->addTab("DI/DO Object");
    tabs_->addTab("AI/AO Object");
    tabs_->setCurrentIndex(0);
  }
  Refill();
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { Refill(); });
  ResizeAndFitOnScreen(this, {kWidth, kHeight});
}

void DeviceObjectView::Refill() {
  const DeviceObjectTab tab = tabs_->currentIndex() == 1 ? DeviceObjectTab::Analog : DeviceObjectTab::Digital;
  const TextGrid grid = DeviceObjectGrid(state_, tab);
  grid_->setRowCount(static_cast<int>(grid.size()));
  grid_->Fill(grid);
}

}  // namespace fieldset
