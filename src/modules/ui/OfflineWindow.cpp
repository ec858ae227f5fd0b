#include "modules/ui/OfflineWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "modules/OfflineSetting.h"
#include "modules/ui/RackPictureView.h"
#include "shell/ui/ControlMaking.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowHelpers.h"

namespace fieldset {

using namespace controls;

namespace {

// The one open window. It has no parent: disabling the main window would
// otherwise disable it too.
QPointer<OfflineWindow> openWindow;

constexpr std::array<int, 4> kSlotCounts = {8, 4, 2, 1};
const QRect kPictureRect(8, 40, 334, 200);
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
  CentreOnScreen(this);
}

OfflineWindow::~OfflineWindow() = default;

void OfflineWindow::BuildControls() {
  setFixedSize(620, 318);

  Frame2 = Named(new QGroupBox("CAN Slave Device Situation", this), "Frame2");
  Frame2->setGeometry(10, 8, 350, 252);
  Frame2->setMouseTracking(true);
  Frame2->installEventFilter(this);
  for (int i = 0; i < 4; ++i) {
    Trellis[i] = Named(new RackPictureView(kSlotCounts[i], Frame2), QString("Trellis_%1").arg(i));
    Trellis[i]->setGeometry(kPictureRect);
    Trellis[i]->setMouseTracking(true);
    Trellis[i]->installEventFilter(this);
    Trellis[i]->hide();
  }
  for (int s = 0; s < 8; ++s) {
    Slot[s] = Named(new QPushButton(QString::number(s), Frame2), QString("Slot_%1").arg(s));
    Slot[s]->setCheckable(true);
    Slot[s]->setMouseTracking(true);
    Slot[s]->installEventFilter(this);
    // Every rack size keeps the bays where the 8-slot rack has them.
    const QRect bay = RackPictureView::BayRect(8, s, kPictureRect.size()).translated(kPictureRect.topLeft());
    Slot[s]->setGeometry(bay.adjusted(2, 24, -2, -4));
    SetSlotColour(s, false);
    Slot[s]->hide();
  }
  Label1 = Named(new QLabel(Frame2), "Label1");
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
  Label1->setGeometry(kPictureRect.left(), kPictureRect.top() - 18, kLabelWidth, 16);
  ModuleSelect = Named(new QComboBox(Frame2), "ModuleSelect");
  ModuleSelect->setMaxVisibleItems(16);
  ModuleSelect->resize(kListWidth, 26);
  ModuleSelect->hide();

  SettingParameter = Named(new QPushButton("Apply Module", this), "SettingParameter");
  SettingParameter->setGeometry(20, 272, 150, 34);
  SettingParameter->installEventFilter(this);
  SetExit = Named(new QPushButton("Save Setting", this), "SetExit");
  SetExit->setGeometry(200, 272, 150, 34);
  connect(SetExit, &QPushButton::clicked, this, &OfflineWindow::SaveSetting);

  SlotSelect = Named(new QGroupBox("Slot Number", this), "SlotSelect");
  SlotSelect->setGeometry(370, 8, 240, 128);
  const char* captions[] = {"8  Slot ", "4  Slot ", "2  Slot ", "1  Slot "};
  for (int i = 0; i < 4; ++i) {
    SlotNum[i] = Named(new QRadioButton(captions[i], SlotSelect), QString("SlotNum_%1").arg(i));
    SlotNum[i]->setGeometry(14, 24 + i * 25, 200, 22);
    connect(SlotNum[i], &QRadioButton::clicked, this, [this, i] { ChooseSlotCount(i); });
  }

  CANParameterRegion = Named(new QGroupBox("Hardware State", this), "CANParameterRegion");
  CANParameterRegion->setGeometry(370, 142, 240, 118);
  Caption(CANParameterRegion, "NODE ID ", {10, 26, 110, 22});
  CANNodeId = Named(new QLineEdit(CANParameterRegion), "CANNodeId");
  CANNodeId->setGeometry(125, 24, 105, 26);
  Caption(CANParameterRegion, "CAN Baud rate", {10, 56, 110, 22});
  CANBaudrate = Named(new QComboBox(CANParameterRegion), "CANBaudrate");
  CANBaudrate->setGeometry(125, 54, 105, 26);
  Caption(CANParameterRegion, "Firmware Version ", {10, 86, 115, 22});
  FirmwareVer = Named(new QLineEdit(CANParameterRegion), "FirmwareVer");
  FirmwareVer->setGeometry(125, 84, 105, 26);
  FirmwareVer->setReadOnly(true);
}

void OfflineWindow::FillModuleList() {
  for (const std::string& name : ParallelModuleChoices()) ModuleSelect->addItem(QString::fromStdString(name));
}

void OfflineWindow::FillSerialModuleList() {
  for (const std::string& name : SerialModuleChoices()) ModuleSelect->addItem(QString::fromStdString(name));
}

void OfflineWindow::SetSlotColour(int slot, bool red) {
  Slot[slot]->setProperty("backColour", red ? QColor(255, 0, 0) : QColor(192, 192, 192));
  Slot[slot]->setStyleSheet(red ? "QPushButton { background-color: rgb(255,0,0); }"
                                : "QPushButton { background-color: rgb(192,192,192); }");
}

void OfflineWindow::GreyAllSlots() {
  for (int s = 0; s < 8; ++s) SetSlotColour(s, false);
}

void OfflineWindow::PlaceLabelBy(int slot) {
  const int x = Slot[slot]->geometry().center().x() - kLabelWidth / 2;
  Label1->move(std::clamp(x, 2, Frame2->width() - kLabelWidth - 2), Label1->y());
  Label1->raise();
}

void OfflineWindow::PlaceModuleSelectBy(int slot) {
  // To the right of the slot where the frame has room, else to its left.
  const QRect button = Slot[slot]->geometry();
  int x = button.right() + 4;
  if (x + kListWidth > Frame2->width() - 4) x = button.left() - 4 - kListWidth;
  ModuleSelect->move(x, button.center().y() - ModuleSelect->height() / 2);
  ModuleSelect->raise();
}

// The rack as the shared state's slot count has it: its picture, its slot
// buttons raised and grey, every slot back to "None".
void OfflineWindow::ShowSlotCount() {
  ModuleSelect->hide();
  SlotChoice.fill("None");
  for (auto* button : Slot) button->setChecked(false);
  for (auto* picture : Trellis) picture->hide();
  for (auto* picture : Trellis) {
    if (picture->slotCount() != state_.SlotCount) continue;
    picture->show();
    picture->setEnabled(true);
    picture->lower();
  }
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
  if (backOnline) main_.OnOffline[0]->click();
}

bool OfflineWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (const auto taken = RouteSlotButtonEvent(
          Slot, watched, event, [this](int s) { OnSlotHovered(s); },
          [this](int s, Qt::MouseButton button) { OnSlotPressed(s, button); }))
    return *taken;
  if (watched == SettingParameter && type == QEvent::MouseButtonPress) ApplyModule();
  if (type == QEvent::MouseMove && watched == Frame2) OnFrameHovered();
  if (type == QEvent::MouseMove && std::find(Trellis.begin(), Trellis.end(), watched) != Trellis.end())
    OnRackHovered();
  return QWidget::eventFilter(watched, event);
}

}  // namespace fieldset
