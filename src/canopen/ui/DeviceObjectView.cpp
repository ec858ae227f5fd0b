#include "canopen/ui/DeviceObjectView.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QTabBar>

#include "canopen/CanopenGrids.h"
#include "shell/ui/TextGridView.h"
#include "shell/ui/WindowHelpers.h"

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
  setFixedSize(kWidth, kHeight);

  Frame = new QGroupBox("Setting Result", this);
  Frame->setObjectName("SettingResultFrame");
  Frame->setGeometry(10, 6, kWidth - 20, kHeight - 16);
  DeviceObjectTab = new QTabBar(Frame);
  DeviceObjectTab->setObjectName("DeviceObjectTab");
  DeviceObjectTab->setExpanding(false);
  DeviceObjectTab->setGeometry(10, 24, kWidth - 40, 30);
  DeviceObjectRecord = new TextGridView(3, kColumns, Frame);
  DeviceObjectRecord->setObjectName("DeviceObjectRecord");
  DeviceObjectRecord->setGeometry(10, 56, kWidth - 40, kHeight - 84);
  DeviceObjectRecord->EqualColumns();
  {
    const QSignalBlocker quiet(DeviceObjectTab);
    DeviceObjectTab->addTab("DI/DO Object");
    DeviceObjectTab->addTab("AI/AO Object");
    DeviceObjectTab->setCurrentIndex(0);
  }
  Refill();
  connect(DeviceObjectTab, &QTabBar::currentChanged, this, [this](int) { Refill(); });
  CentreOnScreen(this);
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
