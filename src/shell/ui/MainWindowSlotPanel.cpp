// The main window's slot panel: slot buttons over the rack picture, the
// "Module Information" frame and the range panel.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "modules/ChannelRanges.h"
#include "modules/ui/RackView.h"
#include "shell/ui/MainWindow.h"

namespace fieldset {

// Mirrors the slot panel model onto the widgets: each of the eight slots takes its colour, checked
// state and name mark from slotPanel_.Look, then the effects run in a fixed order. The range panel
// is cleared before ShowChannelRangesFor refills it. The unsupported note is set last, after
// ClearRangePanel has blanked the note, so it survives. When both ShowRanges and NotSupported are
// set, the unsupported note replaces the range note.
void MainWindow::ApplySlotPanel(const SlotPanelEffects& effects) {
  for (int s = 0; s < 8; ++s) {
    const SlotLook& look = slotPanel_.Look(s);
    rackView_->SetSlotColour(s, look.Red);
    slotButtons_[s]->setChecked(look.Down);
    slotNameLabels_[s]->setVisible(look.MarkShown);
  }
  if (effects.ClearRangePanel) ClearRangePanel();
  // A slot field at or above NoSlot means no slot, so its step is skipped; the three slot fields
  // work alike.
  if (effects.FocusSlot < NoSlot) slotButtons_[effects.FocusSlot]->setFocus();
  if (effects.ShowInformation < NoSlot) ShowSlotInformation(effects.ShowInformation);
  if (effects.ClearInformation) {
    moduleTypeBox_->clear();
    channelCountBox_->clear();
  }
  if (effects.ShowRanges < NoSlot) ShowChannelRangesFor(effects.ShowRanges);
  if (effects.NotSupported) {
    const std::uint16_t slot = slotPanel_.SelectedSlot;
    const std::string name = slot < NoSlot ? unknownSerialNames_[slot] : std::string{};
    // With no slot selected the name is empty and unknownSerialNames_ is not indexed. Without a
    // name only the bare warning shows. A slot whose serial module named itself gets the
    // explanation in the range note and as the box's detail.
    if (name.empty()) {
      op().ShowMessage("This module is not supported!", {}, Operator::Icon::Warning);
    } else {
      const std::string why = "Slot " + std::to_string(slot) + " answered with the module name \xE2\x80\x9C" +
                              name +
                              "\xE2\x80\x9D, which is no module this program knows: the slot counts as "
                              "empty, and nothing is configured or written for it.";
      // The note is set before the box, whose exec blocks, so the panel shows the explanation
      // while the box is open and keeps it afterwards.
      ShowRangeNote(QString::fromStdString(why));
      op().ShowMessageWithDetail("This module is not supported!", why, {}, Operator::Icon::Warning);
    }
  }
}

// The slot is not range-checked here; ApplySlotPanel calls this only for a value below NoSlot. The
// & 7 keeps the KindNames index in 0..7 whatever ModuleClassOf returns. The count gets a leading
// space: 16 gives " 16".
void MainWindow::ShowSlotInformation(int slot) {
  const SlotRecord& record = state_.Rack.SlotTable[static_cast<std::size_t>(slot)];
  moduleTypeBox_->setText(QString::fromStdString(KindNames[ModuleClassOf(record.ModuleType) & 7]));
  channelCountBox_->setText(QString(" %1").arg(record.ChannelCount));
}

// Hides the ten rows and the set button but leaves the lists' items; ShowChannelRangesFor clears
// those when it refills.
void MainWindow::ClearRangePanel() {
  ShowRangeNote({});
  for (int r = 0; r < 10; ++r) {
    rangeLabels_[r]->hide();
    rangeLists_[r]->hide();
  }
  setRangesButton_->hide();
  op().SetStatus("Waiting for configuration");
}

void MainWindow::OnSlotPressed(int s, Qt::MouseButton button) {
  // Indices outside 0..7 are dropped before they index SlotTable; any button but the left one is
  // passed as false.
  if (s < 0 || s >= 8) return;
  ApplySlotPanel(slotPanel_.Press(s, button == Qt::LeftButton, state_.Rack.SlotTable[static_cast<std::size_t>(s)]));
}

void MainWindow::OnSlotHovered(int p) {
  ApplySlotPanel(slotPanel_.Hover(p));
}

void MainWindow::HideRackAndPanel() {
  ShowRackSource({});
  ShowRangeNote({});
  setRangesButton_->hide();
  moduleInfoFrame_->hide();
  rackView_->ShowPictureFor(0);
  for (int r = 0; r < 10; ++r) {
    rangeLabels_[r]->hide();
    rangeLists_[r]->hide();
  }
  for (auto* button : slotButtons_) button->hide();
  // Reset before ApplySlotPanel with default effects, so colours, checked states and marks are
  // resynced from the reset model; ShowRack does the same.
  slotPanel_.Reset();
  ApplySlotPanel({});
}

void MainWindow::ShowRack() {
  rackView_->ShowPictureFor(state_.Rack.SlotCount);
  slotPanel_.Reset();
  ApplySlotPanel({});
  for (int s = 0; s < 8; ++s) {
    const QString model = QString::fromStdString(state_.Rack.SlotLabel[static_cast<std::size_t>(s)]);
    slotNameLabels_[s]->setText(model);
    // The model the red mark names under the pointer, also for the keyboard
    // and a screen reader.
    slotButtons_[s]->setToolTip(model);
    slotButtons_[s]->setAccessibleDescription(model);
    // A button shows only within the rack's slot count and for a known module code: with SlotCount
    // 4, slot 5 stays hidden whatever its record holds.
    slotButtons_[s]->setVisible(s < state_.Rack.SlotCount &&
                                state_.Rack.SlotTable[static_cast<std::size_t>(s)].ModuleCode != UnknownModule);
    // A serial module that named itself with a name the catalogue does not
    // know shows, under that name, so that selecting it says so.
    const std::string& unknown = unknownSerialNames_[static_cast<std::size_t>(s)];
    // Comes after the visibility line, so a named unknown serial module is shown even where that
    // line hid it.
    if (s < state_.Rack.SlotCount && !unknown.empty()) {
      const QString text = QString::fromStdString(unknown + " (unknown)");
      // The red mark has room for a model name only.
      slotNameLabels_[s]->setText(QString::fromStdString(unknown));
      slotButtons_[s]->setToolTip(text);
      slotButtons_[s]->setAccessibleDescription(text);
      slotButtons_[s]->show();
    }
  }
}

void MainWindow::ShowOfflineRack(const std::array<bool, 8>& givenModule, const QString& firmware) {
  // Names from an earlier online rack are dropped before ShowRack reads them, so no offline slot
  // shows as an unknown serial module.
  unknownSerialNames_.fill({});
  connectedAt_.clear();
  ShowRackSource("Built in the offline window");
  ShowRangeNote({});
  setRangesButton_->hide();
  portList_->setEnabled(false);
  applicationButtons_[0]->setEnabled(false);
  applicationButtons_[1]->setEnabled(false);
  for (int r = 0; r < 10; ++r) {
    rangeLabels_[r]->hide();
    rangeLists_[r]->hide();
  }
  moduleTypeBox_->clear();
  channelCountBox_->clear();
  ShowRack();
  // A slot given a module the catalogue cannot identify (SX110) is saved
  // empty, yet shown, so the main window can say it is not supported.
  for (int s = 0; s < state_.Rack.SlotCount && s < 8; ++s) {
    if (!givenModule[s]) continue;
    slotButtons_[s]->setChecked(false);
    slotButtons_[s]->show();
    slotNameLabels_[s]->hide();
  }
  setEnabled(true);
  moduleInfoFrame_->show();
  firmwareBox_->setText(firmware);
  nodeIdBox_->setText(QString::number(state_.Rack.NodeId));
  baudBox_->setText(QString::fromStdString(state_.Session.BaudRateText[state_.Rack.BaudCode]));
  // What an earlier operation left in the status line is over: the rack is
  // now the offline one, ready for configuration, as after a Connect.
  statusBox_->setToolTip({});
  op().SetStatus("Waiting for configuration");
  UpdateRackActions();
}

void MainWindow::ShowChannelRangesFor(int slot) {
  // While this flag is set OnChannelRowChosen returns at once, so clearing, filling and
  // preselecting the lists below does not run the row linking.
  fillingRanges_ = true;
  for (int r = 0; r < 10; ++r) {
    rangeLabels_[r]->hide();
    rangeLists_[r]->hide();
    // Every row is emptied, also those the new module leaves unused, so no item from the previous
    // slot remains.
    rangeLists_[r]->clear();
  }
  const ChannelRangePanel panel = ShowChannelRanges(state_, slot);
  const SlotRecord& record = state_.Rack.SlotTable[static_cast<std::size_t>(slot)];
  // A module without a range list (SX111) says so instead of an empty panel.
  ShowRangeNote(panel.HasFamily ? QString()
                                : QString("%1 has no range list: its %2 channels are stored without a range "
                                          "(range code 0x40), and nothing is set here.")
                                      .arg(QString::fromStdString(record.ModelName))
                                      .arg(record.ChannelCount));
  if (panel.HasFamily) {
    QStringList items;
    for (const auto& item : panel.Items) items << QString::fromStdString(item);
    // Rows past the ten widgets are ignored; each shown row gets the same item list and its own
    // preselected index.
    for (int r = 0; r < panel.Rows && r < 10; ++r) {
      rangeLabels_[r]->show();
      rangeLists_[r]->addItems(items);
      rangeLists_[r]->show();
      rangeLists_[r]->setCurrentIndex(panel.Selected[static_cast<std::size_t>(r)]);
    }
    setRangesButton_->show();
  }
  // Runs whether or not the module has a range list, so rows 8 and 9 always get the enabled state
  // and tooltip of the current state.
  ShowRangeRowAvailability();
  fillingRanges_ = false;
}

void MainWindow::ShowRangeRowAvailability() {
  // Rows 0..7 follow the operating mode; rows 8 and 9 the application's image.
  for (int r = 8; r < 10; ++r) {
    const RangeRowAvailability row = ChannelRowAvailability(state_, r);
    rangeLists_[r]->setEnabled(row.Settable);
    rangeLists_[r]->setToolTip(QString::fromStdString(row.Reason));
  }
}

void MainWindow::OnChannelRowChosen(int row) {
  const std::uint16_t selected = slotPanel_.SelectedSlot;
  // Ignores changes caused by the code's own refills, and any change while no slot is selected.
  if (fillingRanges_ || selected >= NoSlot) return;
  std::vector<RangeRowState> rows(10);
  // Snapshot of all ten rows: an empty list's index of -1 becomes 0, plus whether the row is shown
  // and holds items.
  for (int r = 0; r < 10; ++r)
    rows[r] = {std::max(0, rangeLists_[r]->currentIndex()), !rangeLists_[r]->isHidden(),
               rangeLists_[r]->count() > 0};
  const auto positions = LinkedRowPositions(state_.Rack.SlotTable[selected], row, rows);
  fillingRanges_ = true;
  // Applied under the flag so these setCurrentIndex calls do not reenter; a position not below the
  // list's count is skipped, e.g. 3 on a three-item list.
  for (int r = 0; r < 10 && r < static_cast<int>(positions.size()); ++r)
    if (rangeLists_[r]->count() > positions[r]) rangeLists_[r]->setCurrentIndex(positions[r]);
  fillingRanges_ = false;
}

void MainWindow::OnSetRanges() {
  const std::uint16_t selected = slotPanel_.SelectedSlot;
  if (selected >= NoSlot) return;
  const SlotRecord& record = state_.Rack.SlotTable[selected];
  std::vector<int> positions;
  // One position per channel, at most ten: a 16-channel module sends ten, a 4-channel module four;
  // an empty list counts as position 0.
  for (int ch = 0; ch < record.ChannelCount && ch < 10; ++ch)
    positions.push_back(std::max(0, rangeLists_[ch]->currentIndex()));
  SetChannelRanges(state_, selected, positions);
  op().SetStatus("Setting Ok");
}

}  // namespace fieldset
