// The main window's slot panel: slot buttons over the rack picture, the
// "Module Information" frame and the range panel.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "modules/ChannelRanges.h"
#include "modules/ui/RackView.h"
#include "shell/ui/MainWindow.h"

namespace fieldset {

void MainWindow::ApplySlotPanel(const SlotPanelEffects& effects) {
  for (int s = 0; s < 8; ++s) {
    const SlotLook& look = slotPanel_.Look(s);
    rack->SetSlotColour(s, look.Red);
    Slot[s]->setChecked(look.Down);
    MousePoint[s]->setVisible(look.MarkShown);
  }
  if (effects.ClearRangePanel) ClearRangePanel();
  if (effects.FocusSlot < NoSlot) Slot[effects.FocusSlot]->setFocus();
  if (effects.ShowInformation < NoSlot) ShowSlotInformation(effects.ShowInformation);
  if (effects.ClearInformation) {
    ModuleTypeText->clear();
    ChannelNumberText->clear();
  }
  if (effects.ShowRanges < NoSlot) ShowChannelRangesFor(effects.ShowRanges);
  if (effects.NotSupported) op().ShowMessage("This module is not supported!");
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
  if (s < 0 || s >= 8) return;
  ApplySlotPanel(
      slotPanel_.Press(s, button == Qt::LeftButton, state_.SlotTable[static_cast<std::size_t>(s)]));
}

void MainWindow::OnSlotHovered(int p) {
  ApplySlotPanel(slotPanel_.Hover(p));
}

void MainWindow::HideRackAndPanel() {
  SettingParameter->hide();
  ModuleInfo->hide();
  rack->ShowPictureFor(0);
  for (int r = 0; r < 10; ++r) {
    SettingChannel[r]->hide();
    ChannelValue[r]->hide();
  }
  for (auto* button : Slot) button->hide();
  slotPanel_.Reset();
  ApplySlotPanel({});
}

void MainWindow::ShowRack() {
  rack->ShowPictureFor(state_.SlotCount);
  slotPanel_.Reset();
  ApplySlotPanel({});
  for (int s = 0; s < 8; ++s) {
    MousePoint[s]->setText(QString::fromStdString(state_.SlotLabel[static_cast<std::size_t>(s)]));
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
  const std::uint16_t selected = slotPanel_.SelectedSlot;
  if (fillingRanges_ || selected >= NoSlot) return;
  std::vector<RangeRowState> rows(10);
  for (int r = 0; r < 10; ++r)
    rows[r] = {std::max(0, ChannelValue[r]->currentIndex()), !ChannelValue[r]->isHidden(),
               ChannelValue[r]->count() > 0};
  const auto positions = LinkedRowPositions(state_.SlotTable[selected], row, rows);
  fillingRanges_ = true;
  for (int r = 0; r < 10 && r < static_cast<int>(positions.size()); ++r)
    if (ChannelValue[r]->count() > positions[r]) ChannelValue[r]->setCurrentIndex(positions[r]);
  fillingRanges_ = false;
}

void MainWindow::OnSetRanges() {
  const std::uint16_t selected = slotPanel_.SelectedSlot;
  if (selected >= NoSlot) return;
  const SlotRecord& record = state_.SlotTable[selected];
  std::vector<int> positions;
  for (int ch = 0; ch < record.ChannelCount && ch < 10; ++ch)
    positions.push_back(std::max(0, ChannelValue[ch]->currentIndex()));
  SetChannelRanges(state_, selected, positions);
  op().SetStatus("Setting Ok");
}

}  // namespace fieldset
