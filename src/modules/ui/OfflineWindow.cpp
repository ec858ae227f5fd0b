#include "modules/ui/OfflineWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "modules/OfflineSetting.h"
#include "modules/ui/RackPictureView.h"
#include "modules/ui/RackView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowHelpers.h"

namespace fieldset {

namespace {
template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}
}  // namespace

namespace {

// The one open window. It has no parent: disabling the main window would
// otherwise disable it too.
QPointer<OfflineWindow> openWindow;

constexpr std::array<int, 4> kSlotCounts = {8, 4, 2, 1};
constexpr int kLabelWidth = 60;
constexpr int kListWidth = 92;

}  // namespace

void OpenOfflineWindow(MainWindow& main) {
  if (OfflineWindow* window = OfflineWindow::Find(main)) {
    main.setEnabled(false);
    window->show();
    window->raise();
    window->activateWindow();
    return;
  }
  auto* window = new OfflineWindow(main);
  window->show();
  window->activateWindow();
}

void CloseOfflineWindow(MainWindow& main) {
  if (OfflineWindow* window = OfflineWindow::Find(main)) window->CloseWithoutAsking();
  main.setEnabled(true);
}

OfflineWindow* OfflineWindow::Find(const MainWindow& main) {
  if (openWindow && &openWindow->main_ == &main) return openWindow.data();
  return nullptr;
}

OfflineWindow::OfflineWindow(MainWindow& main)
    : QWidget(nullptr, Qt::Window), main_(main), state_(main.state()) {
  setObjectName("OfflineWindow");
  setWindowTitle("Off-line Setting");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  openWindow = this;
  // The window holds the main window by reference: it must not outlive it.
  connect(&main, &QObject::destroyed, [window = QPointer<OfflineWindow>(this)] { delete window.data(); });

  // Opening: the baud list of the main window's application (nothing chosen
  // yet), the rack summary reset, and a one-slot rack.
  CANBaudrate->clear();
  ResetForOfflineSetting(state_);
  for (const std::string& text : OfflineBaudChoices(state_))
    CANBaudrate->addItem(QString::fromStdString(text));
  CANBaudrate->setCurrentIndex(-1);
  main_.setEnabled(false);
  FillModuleList();
  FillSerialModuleList();
  SlotNum[3]->setChecked(true);
  SlotChoice.fill("None");
  ShowSlotCount();
  ChoiceOpen = 0;
  Saved = 0;
  FirmwareVer->setText("Unknow");
  adjustSize();
  CentreOnScreen(this);
}

OfflineWindow::~OfflineWindow() = default;

void OfflineWindow::BuildControls() {
  Frame2 = Named(new QGroupBox("CAN Slave Device Situation"), "Frame2");
  Frame2->setMouseTracking(true);
  Frame2->installEventFilter(this);
  rack_ = new RackView(Frame2);
  (new QVBoxLayout(Frame2))->addWidget(rack_, 0, Qt::AlignCenter);
  Trellis = rack_->pictures();
  Slot = rack_->slotButtons();
  connect(rack_, &RackView::slotHovered, this, &OfflineWindow::OnSlotHovered);
  connect(rack_, &RackView::slotPressed, this, &OfflineWindow::OnSlotPressed);
  connect(rack_, &RackView::pictureHovered, this, &OfflineWindow::OnRackHovered);
  Label1 = Named(new QLabel(rack_), "Label1");
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
  Label1->setGeometry(rack_->MarkRect(0, kLabelWidth));
  ModuleSelect = Named(new QComboBox(rack_), "ModuleSelect");
  ModuleSelect->setAccessibleName("Module");
  ModuleSelect->setMaxVisibleItems(16);
  ModuleSelect->resize(kListWidth, ModuleSelect->sizeHint().height());
  ModuleSelect->hide();

  SettingParameter = Named(new QPushButton("Apply Module"), "SettingParameter");
  SettingParameter->setAccessibleName(SettingParameter->text());
  SettingParameter->installEventFilter(this);
  connect(SettingParameter, &QPushButton::clicked, this, &OfflineWindow::ApplyModule);
  SetExit = Named(new QPushButton("Save Setting"), "SetExit");
  SetExit->setAccessibleName(SetExit->text());
  connect(SetExit, &QPushButton::clicked, this, &OfflineWindow::SaveSetting);

  SlotSelect = Named(new QGroupBox("Slot Number"), "SlotSelect");
  auto* counts = new QVBoxLayout(SlotSelect);
  auto* countGroup = new QButtonGroup(SlotSelect);
  const char* captions[] = {"8  Slot ", "4  Slot ", "2  Slot ", "1  Slot "};
  for (int i = 0; i < 4; ++i) {
    SlotNum[i] = Named(new QRadioButton(captions[i]), QString("SlotNum_%1").arg(i));
    SlotNum[i]->setAccessibleName(SlotNum[i]->text().trimmed());
    countGroup->addButton(SlotNum[i]);
    counts->addWidget(SlotNum[i]);
    // The count follows the checked option: mouse, arrow keys and the
    // accessibility action alike.
    OnOptionChosen(SlotNum[i], [this, i] { ChooseSlotCount(i); });
  }

  CANParameterRegion = Named(new QGroupBox("Hardware State"), "CANParameterRegion");
  auto* hardware = new QFormLayout(CANParameterRegion);
  CANNodeId = Named(new QLineEdit, "CANNodeId");
  CANNodeId->setAccessibleName("NODE ID");
  CANBaudrate = Named(new QComboBox, "CANBaudrate");
  CANBaudrate->setAccessibleName("CAN Baud rate");
  CANBaudrate->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FirmwareVer = Named(new QLineEdit, "FirmwareVer");
  FirmwareVer->setAccessibleName("Firmware Version");
  FirmwareVer->setReadOnly(true);
  hardware->addRow("NODE ID ", CANNodeId);
  hardware->addRow("CAN Baud rate", CANBaudrate);
  hardware->addRow("Firmware Version ", FirmwareVer);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SettingParameter);
  buttons->addWidget(SetExit);
  auto* left = new QVBoxLayout;
  left->addWidget(Frame2);
  left->addLayout(buttons);
  auto* right = new QVBoxLayout;
  right->addWidget(SlotSelect);
  right->addWidget(CANParameterRegion);
  right->addStretch();
  auto* whole = new QHBoxLayout(this);
  whole->addLayout(left);
  whole->addLayout(right);
}

void OfflineWindow::FillModuleList() {
  for (const std::string& name : ParallelModuleChoices()) ModuleSelect->addItem(QString::fromStdString(name));
}

void OfflineWindow::FillSerialModuleList() {
  for (const std::string& name : SerialModuleChoices()) ModuleSelect->addItem(QString::fromStdString(name));
}

void OfflineWindow::SetSlotColour(int slot, bool red) {
  rack_->SetSlotColour(slot, red);
}

void OfflineWindow::GreyAllSlots() {
  for (int s = 0; s < 8; ++s) SetSlotColour(s, false);
}

void OfflineWindow::PlaceLabelBy(int slot) {
  Label1->setGeometry(rack_->MarkRect(slot, kLabelWidth));
  Label1->raise();
}

void OfflineWindow::PlaceModuleSelectBy(int slot) {
  // To the right of the slot where the frame has room, else to its left.
  const QRect button = Slot[slot]->geometry();
  int x = button.right() + 4;
  if (x + kListWidth > rack_->width()) x = button.left() - 4 - kListWidth;
  ModuleSelect->move(x, button.center().y() - ModuleSelect->height() / 2);
  ModuleSelect->raise();
}

// The rack as the shared state's slot count has it: its picture, its slot
// buttons raised and grey, every slot back to "None".
void OfflineWindow::ShowSlotCount() {
  ModuleSelect->hide();
  SlotChoice.fill("None");
  for (auto* button : Slot) button->setChecked(false);
  rack_->ShowPictureFor(state_.SlotCount);
  for (int s = 0; s < 8; ++s) Slot[s]->setVisible(s < state_.SlotCount);
  // No slot's list is open any more: the pointer may highlight again.
  GreyAllSlots();
  Label1->clear();
  ChoiceOpen = 0;
  EditSlot = NoSlot;
  PointedSlot = NoSlot;
}

void OfflineWindow::ChooseSlotCount(int option) {
  if (option < 0 || option >= 4) return;
  SlotNum[option]->setChecked(true);
  const auto count = static_cast<std::uint8_t>(kSlotCounts[option]);
  // Pressing the count already chosen keeps the modules applied so far.
  if (count == state_.SlotCount) return;
  ChooseOfflineSlotCount(state_, count);
  ShowSlotCount();
}

void OfflineWindow::OnSlotPressed(int s, Qt::MouseButton button) {
  if (s < 0 || s >= 8) return;
  if (button != Qt::LeftButton) {
    if (EditSlot < NoSlot) {
      Slot[EditSlot]->setChecked(false);
      SetSlotColour(EditSlot, false);
    }
    ModuleSelect->hide();
    ChoiceOpen = 0;
    EditSlot = NoSlot;
    return;
  }
  ModuleSelect->setCurrentIndex(0);
  const bool down = !Slot[s]->isChecked();
  Slot[s]->setChecked(down);
  if (!down) {
    // Closed again; the pointer is still on it, so it stays the highlighted slot.
    ChoiceOpen = 0;
    ModuleSelect->hide();
    EditSlot = NoSlot;
    PointedSlot = s;
    return;
  }
  ChoiceOpen = 1;
  for (int e = 0; e < 8; ++e) {
    if (e == s) continue;
    Slot[e]->setChecked(false);
    SetSlotColour(e, false);
  }
  SetSlotColour(s, true);
  PlaceLabelBy(s);
  Label1->setText(QString::fromStdString(SlotChoice[s]));
  EditSlot = static_cast<std::uint8_t>(s);
  PointedSlot = s;
  PlaceModuleSelectBy(s);
  ModuleSelect->show();
  ModuleSelect->setFocus();
}

void OfflineWindow::ApplyModule() {
  if (EditSlot >= NoSlot || !Slot[EditSlot]->isChecked()) return;
  for (auto* button : Slot) button->setChecked(false);
  SlotChoice[EditSlot] = ModuleSelect->currentText().toStdString();
  ModuleSelect->hide();
  ApplyOfflineChoice(state_, EditSlot, SlotChoice[EditSlot]);
  Label1->setText(QString::fromStdString(SlotChoice[EditSlot]));
  ChoiceOpen = 0;
}

void OfflineWindow::OnSlotHovered(int p) {
  if (ChoiceOpen == 1 || p < 0 || p >= state_.SlotCount) return;
  Slot[p]->setFocus();
  if (p == PointedSlot) return;
  PlaceLabelBy(p);
  Label1->setText(QString::fromStdString(SlotChoice[p]));
  if (PointedSlot < NoSlot) SetSlotColour(PointedSlot, false);
  SetSlotColour(p, true);
  PointedSlot = p;
}

void OfflineWindow::OnFrameHovered() {
  if (ChoiceOpen == 1 || Label1->text().isEmpty()) return;
  Label1->clear();
  GreyAllSlots();
  PointedSlot = NoSlot;
}

void OfflineWindow::OnRackHovered() {
  if (ChoiceOpen == 1 || PointedSlot < NoSlot) return;
  ModuleSelect->hide();
  Label1->clear();
  GreyAllSlots();
  PointedSlot = NoSlot;
}

void OfflineWindow::SaveSetting() {
  // The family decides which slots the main window shows; the save replaces
  // it by the identified record, so it is read first.
  std::array<bool, 8> givenModule{};
  for (int s = 0; s < state_.SlotCount && s < 8; ++s) givenModule[s] = !state_.SlotTable[s].KindText.empty();
  const OfflineSaveResult result =
      SaveOfflineSetting(state_, CANNodeId->text().toStdString(), CANBaudrate->currentIndex());
  if (!result.Saved) {
    main_.op().ShowMessage(result.Message, result.Title, Operator::Icon::Warning);
    return;
  }
  HandRackToMainWindow(givenModule);
  Saved = 1;
  close();
}

void OfflineWindow::HandRackToMainWindow(const std::array<bool, 8>& givenModule) {
  MainWindow& m = main_;
  m.SettingParameter->hide();
  m.ComPort->setEnabled(false);
  m.ApplicationSelect[0]->setEnabled(false);
  m.ApplicationSelect[1]->setEnabled(false);
  for (int r = 0; r < 10; ++r) {
    m.SettingChannel[r]->hide();
    m.ChannelValue[r]->hide();
  }
  m.ModuleTypeText->clear();
  m.ChannelNumberText->clear();
  m.ShowRack();
  // A slot given a module the catalogue cannot identify (SX110) is saved
  // empty, yet shown, so the main window can say it is not supported.
  for (int s = 0; s < state_.SlotCount && s < 8; ++s) {
    if (!givenModule[s]) continue;
    m.Slot[s]->setChecked(false);
    m.Slot[s]->show();
    m.MousePoint[s]->hide();
  }
  m.setEnabled(true);
  m.ModuleInfo->show();
  m.FirmwareVer->setText(FirmwareVer->text());
  m.CANNodeId->setText(QString::number(state_.NodeId));
  m.CANBaud->setText(QString::fromStdString(state_.BaudRateText[state_.BaudCode]));
}

void OfflineWindow::CloseWithoutAsking() {
  askBeforeClosing_ = false;
  close();
}

void OfflineWindow::closeEvent(QCloseEvent* event) {
  const bool backOnline = askBeforeClosing_ && Saved == 0;
  if (backOnline &&
      !main_.op().AskOkCancel("Off-line parameters do not save, are you sure to exit?", "Warn")) {
    event->ignore();
    return;
  }
  event->accept();
  if (openWindow == this) openWindow = nullptr;
  main_.setEnabled(true);
  // Without a saved rack the program goes back to online work.
  if (backOnline) main_.SelectOnline();
}

bool OfflineWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  // "Apply Module" takes any mouse button; the left one (and the keyboard)
  // arrive as a click.
  if (watched == SettingParameter && type == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton && SettingParameter->isEnabled()) {
    ApplyModule();
    return true;
  }
  if (type == QEvent::MouseMove && watched == Frame2) OnFrameHovered();
  return QWidget::eventFilter(watched, event);
}

}  // namespace fieldset
