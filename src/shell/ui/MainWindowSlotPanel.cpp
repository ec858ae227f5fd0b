// The main window's slot panel: slot buttons over the rack picture, the
// "Module Information" frame and the range panel.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "modules/ChannelRanges.h"
#include "modules/ui/RackPictureView.h"
#include "shell/ui/MainWindow.h"

namespace fieldset {

namespace {
const QColor kIdleGrey(192, 192, 192);
const QColor kHighlightRed(255, 0, 0);
}  // namespace

void MainWindow::SetSlotColour(int slot, bool red) {
  QPalette palette = Slot[slot]->palette();
  palette.setColor(QPalette::Button, red ? kHighlightRed : kIdleGrey);
  Slot[slot]->setPalette(palette);
  Slot[slot]->setProperty("backColour", red ? kHighlightRed : kIdleGrey);
  Slot[slot]->setStyleSheet(red ? "QPushButton { background-color: rgb(255,0,0); }"
                                : "QPushButton { background-color: rgb(192,192,192); }");
}

void MainWindow::PlaceSlotButtons(int slotCount) {
  const QRect picture = Trellis[0]->geometry();
  for (int s = 0; s < 8; ++s) {
    QRect bay = RackPictureView::BayRect(slotCount, s, picture.size()).translated(picture.topLeft());
    Slot[s]->setGeometry(bay.adjusted(2, 24, -2, -4));
    MousePoint[s]->setGeometry(bay.center().x() - 28, picture.top() - 18, 56, 16);
  }
}

void MainWindow::ReleaseAllSlots() {
  for (auto* button : Slot) button->setChecked(false);
}

void MainWindow::ShowSlotInformation(int slot) {
  const SlotRecord& record = state_.SlotTable[static_cast<std::size_t>(slot)];
  ModuleTypeText->setText(QString::fromStdString(KindNames[ModuleClassOf(record.ModuleType) & 7]));
  ChannelNumberText->setText(QString(" %1").arg(record.ChannelCount));
}

void MainWindow::ClearRangePanel() {
  for (int r = 0; r < 10; ++r) {
    SettingChannel[r]->hide();
    ChannelValue[r]->hide();
  }
  SettingParameter->hide();
  op().SetStatus("Waiting for configuration");
}

void MainWindow::OnSlotPressed(int s, Qt::MouseButton button) {
  if (button != Qt::LeftButton) {
    if (SelectedSlot < NoSlot) {
      ReleaseAllSlots();
      MousePoint[SelectedSlot]->hide();
      SetSlotColour(SelectedSlot, false);
      ClearRangePanel();
      SelectedSlot = NoSlot;
    }
    return;
  }
  if (SelectedSlot < NoSlot && SelectedSlot == s) {
    ReleaseAllSlots();
    MousePoint[s]->hide();
    SetSlotColour(s, false);
    ClearRangePanel();
    SelectedSlot = NoSlot;
    return;
  }
  if (SelectedSlot < NoSlot) {
    const int e = SelectedSlot;
    MousePoint[e]->hide();
    Slot[e]->setChecked(false);
    SetSlotColour(e, false);
    ClearRangePanel();
  }
  // A slot highlighted by the pointer gives way to the selection.
  if (HighlightedSlot < NoSlot && HighlightedSlot != s) {
    MousePoint[HighlightedSlot]->hide();
    SetSlotColour(HighlightedSlot, false);
  }
  HighlightedSlot = NoSlot;
  SelectedSlot = static_cast<std::uint16_t>(s);
  MousePoint[s]->show();
  SetSlotColour(s, true);
  Slot[s]->setChecked(true);
  ShowSlotInformation(s);
  const SlotRecord& record = state_.SlotTable[static_cast<std::size_t>(s)];
  const auto cls = ModuleClassOf(record.ModuleType);
  if (cls == ClassAnalogInput || cls == ClassAnalogOutput || cls == ClassCounterWithOutputs)
    ShowChannelRangesFor(s);
  if (record.ModuleCode == UnknownModule) op().ShowMessage("This module is not supported!");
}

void MainWindow::OnSlotHovered(int p) {
  if (p == HighlightedSlot || SelectedSlot < NoSlot) return;
  if (HighlightedSlot < NoSlot) {
    SetSlotColour(HighlightedSlot, false);
    MousePoint[HighlightedSlot]->hide();
  }
  SetSlotColour(p, true);
  Slot[p]->setFocus();
  MousePoint[p]->show();
  ShowSlotInformation(p);
  HighlightedSlot = static_cast<std::uint8_t>(p);
}

void MainWindow::HideRackAndPanel() {
  SettingParameter->hide();
  ModuleInfo->hide();
  for (auto* picture : Trellis) picture->hide();
  for (int r = 0; r < 10; ++r) {
    SettingChannel[r]->hide();
    ChannelValue[r]->hide();
  }
  for (int s = 0; s < 8; ++s) {
    Slot[s]->hide();
    Slot[s]->setChecked(false);
    SetSlotColour(s, false);
    MousePoint[s]->hide();
  }
  SelectedSlot = NoSlot;
  HighlightedSlot = NoSlot;
}

void MainWindow::ShowRack() {
  for (auto* picture : Trellis) picture->setVisible(picture->slotCount() == state_.SlotCount);
  PlaceSlotButtons(state_.SlotCount);
  for (int s = 0; s < 8; ++s) {
    MousePoint[s]->setText(QString::fromStdString(state_.SlotLabel[static_cast<std::size_t>(s)]));
    MousePoint[s]->hide();
    Slot[s]->setChecked(false);
    SetSlotColour(s, false);
    Slot[s]->setVisible(s < state_.SlotCount &&
                        state_.SlotTable[static_cast<std::size_t>(s)].ModuleCode != UnknownModule);
  }
}

void MainWindow::ShowChannelRangesFor(int slot) {
  fillingRanges_ = true;
  for (int r = 0; r < 10; ++r) {
    SettingChannel[r]->hide();
    ChannelValue[r]->hide();
    ChannelValue[r]->clear();
  }
  const ChannelRangePanel panel = ShowChannelRanges(state_, slot);
  if (panel.HasFamily) {
    QStringList items;
    for (const auto& item : panel.Items) items << QString::fromStdString(item);
    for (int r = 0; r < panel.Rows && r < 10; ++r) {
      SettingChannel[r]->show();
      ChannelValue[r]->addItems(items);
      ChannelValue[r]->show();
      ChannelValue[r]->setCurrentIndex(panel.Selected[static_cast<std::size_t>(r)]);
    }
    SettingParameter->show();
  }
  ShowRangeRowAvailability();
  fillingRanges_ = false;
}

void MainWindow::ShowRangeRowAvailability() {
  // Rows 0..7 follow the operating mode; rows 8 and 9 the application's image.
  for (int r = 8; r < 10; ++r) {
    const RangeRowAvailability row = ChannelRowAvailability(state_, r);
    ChannelValue[r]->setEnabled(row.Settable);
    ChannelValue[r]->setToolTip(QString::fromStdString(row.Reason));
  }
}

void MainWindow::OnChannelRowChosen(int row) {
  if (fillingRanges_ || SelectedSlot >= NoSlot) return;
  std::vector<RangeRowState> rows(10);
  for (int r = 0; r < 10; ++r)
    rows[r] = {std::max(0, ChannelValue[r]->currentIndex()), !ChannelValue[r]->isHidden(),
               ChannelValue[r]->count() > 0};
  const auto positions = LinkedRowPositions(state_.SlotTable[SelectedSlot], row, rows);
  fillingRanges_ = true;
  for (int r = 0; r < 10 && r < static_cast<int>(positions.size()); ++r)
    if (ChannelValue[r]->count() > positions[r]) ChannelValue[r]->setCurrentIndex(positions[r]);
  fillingRanges_ = false;
}

void MainWindow::OnSetRanges() {
  if (SelectedSlot >= NoSlot) return;
  const SlotRecord& record = state_.SlotTable[SelectedSlot];
  std::vector<int> positions;
  for (int ch = 0; ch < record.ChannelCount && ch < 10; ++ch)
    positions.push_back(std::max(0, ChannelValue[ch]->currentIndex()));
  SetChannelRanges(state_, SelectedSlot, positions);
  op().SetStatus("Setting Ok");
}

}  // namespace fieldset
