#include "canopen/ui/DeviceObjectView.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "canopen/CanopenGrids.h"
#include "shell/ui/ScreenFit.h"
#include "shell/ui/TextGridView.h"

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
  Frame = new QGroupBox("Setting Result", this);
  Frame->setObjectName("SettingResultFrame");
  DeviceObjectTab = new QTabBar(Frame);
  DeviceObjectTab->setObjectName("DeviceObjectTab");
  DeviceObjectTab->setExpanding(false);
  DeviceObjectRecord = new TextGridView(3, kColumns, Frame);
  DeviceObjectRecord->setObjectName("DeviceObjectRecord");
  DeviceObjectRecord->setAccessibleName(windowTitle());
  DeviceObjectTab->setAccessibleName(windowTitle());
  DeviceObjectRecord->EqualColumns();
  auto* inFrame = new QVBoxLayout(Frame);
  inFrame->setSpacing(2);
  inFrame->addWidget(DeviceObjectTab);
  inFrame->addWidget(DeviceObjectRecord, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Frame);
  {
    const QSignalBlocker quiet(DeviceObjectTab);
    DeviceObjectTab->addTab("DI/DO Object");
    DeviceObjectTab->addTab("AI/AO Object");
    DeviceObjectTab->setCurrentIndex(0);
  }
  Refill();
  connect(DeviceObjectTab, &QTabBar::currentChanged, this, [this](int) { Refill(); });
  ResizeAndFitOnScreen(this, {kWidth, kHeight});
}

void DeviceObjectView::Refill() {
  const fieldset::DeviceObjectTab tab = DeviceObjectTab->currentIndex() == 1
                                            ? fieldset::DeviceObjectTab::Analog
                                            : fieldset::DeviceObjectTab::Digital;
  const TextGrid grid = DeviceObjectGrid(state_, tab);
  DeviceObjectRecord->setRowCount(static_cast<int>(grid.size()));
  DeviceObjectRecord->Fill(grid);
}

}  // namespace fieldset
