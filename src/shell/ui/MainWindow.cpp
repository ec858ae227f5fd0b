#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "base/NumberText.h"
#include "canopen/ui/CanopenWindow.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "modules/ui/OfflineWindow.h"
#include "modules/ui/RackPictureView.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/ControlMaking.h"
#include "shell/ui/EdsFolder.h"
#include "shell/ui/MainWindowContext.h"
#include "shell/ui/TimeOutDialog.h"

namespace fieldset {

// Forwards messages to the person and writes status texts into the status box.
class MainWindow::StatusOperator : public Operator {
 public:
  StatusOperator(MainWindow& window, Operator& person) : window_(window), person_(person) {}
  void ShowMessage(const std::string& text, const std::string& title, Icon icon) override {
    person_.ShowMessage(text, title, icon);
  }
  bool AskYesNo(const std::string& text, const std::string& title) override {
    return person_.AskYesNo(text, title);
  }
  bool AskOkCancel(const std::string& text, const std::string& title) override {
    return person_.AskOkCancel(text, title);
  }
  void SetStatus(const std::string& text) override {
    window_.CommunicationState->setText(QString::fromStdString(text));
    person_.SetStatus(text);
  }
  void OperationStarted() override {
    window_.DisableForOperation();
    window_.HideRackAndPanel();
    window_.FirmwareVer->clear();
    window_.CANNodeId->clear();
    window_.CANBaud->clear();
  }

 private:
  MainWindow& window_;
  Operator& person_;
};

namespace {
const QColor kIdleGrey(192, 192, 192);
const QColor kHighlightRed(255, 0, 0);

template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  auto* box = Named(new QGroupBox(caption, parent), name);
  box->setGeometry(geometry);
  box->setMouseTracking(true);
  return box;
}

QLineEdit* Box(QWidget* parent, const char* name, QRect geometry, bool readOnly = true) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setGeometry(geometry);
  edit->setReadOnly(readOnly);
  return edit;
}

QLabel* Label(QWidget* parent, const QString& text, QRect geometry, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(name);
  label->setGeometry(geometry);
  return label;
}
}  // namespace

MainWindow::MainWindow(SharedState& state, SerialLink& link, Operator& person, std::string portMapDescription,
                       QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      link_(link),
      person_(person),
      statusOperator_(std::make_unique<StatusOperator>(*this, person)),
      portMapDescription_(std::move(portMapDescription)) {
  setObjectName("Main_F");
  setWindowTitle("General Setting");
  EdsFolder = fieldset::EdsFolder();
  Now = [] {
    const QDateTime now = QDateTime::currentDateTime();
    return LocalDateTime{now.date().year(), now.date().month(),  now.date().day(),
                         now.time().hour(), now.time().minute(), now.time().second()};
  };
  openOfflineWindow = OpenOfflineWindow;
  closeOfflineWindow = CloseOfflineWindow;
  openCanopenWindow = [](MainWindow& main) { OpenCanopenWindow(ContextOf(main)); };
  openDeviceNetWindow = [](MainWindow& main) { OpenAssemblyEditorWindow(ContextOf(main)); };
  closeConfigurationWindows = [this] {
    CloseOfflineWindow(*this);
    CloseCanopenWindows(*this);
    CloseDeviceNetWindows(*this);
  };
  BuildControls();
  BuildMenus();
  StartUp();
}

MainWindow::~MainWindow() = default;

Operator& MainWindow::op() {
  return *statusOperator_;
}

void MainWindow::BuildControls() {
  auto* central = new QWidget(this);
  central->setObjectName("MainBackground");
  central->setMouseTracking(true);
  central->installEventFilter(this);
  setCentralWidget(central);
  setFixedSize(770, 600);

  Frame1 = Frame(central, "Frame1", "Hardware Information", {10, 8, 370, 555});
  Frame2 = Frame(Frame1, "Frame2", "CAN Slave Device Situation", {10, 22, 350, 250});
  for (int i = 0; i < 4; ++i) {
    static const int counts[] = {8, 4, 2, 1};
    Trellis[i] = Named(new RackPictureView(counts[i], Frame2), QString("Trellis_%1").arg(i));
    Trellis[i]->setGeometry(8, 40, 334, 200);
    Trellis[i]->setMouseTracking(true);
    Trellis[i]->installEventFilter(this);
    Trellis[i]->hide();
  }
  for (int s = 0; s < 8; ++s) {
    Slot[s] = Named(new QPushButton(QString::number(s), Frame2), QString("Slot_%1").arg(s));
    Slot[s]->setCheckable(true);
    Slot[s]->setAutoFillBackground(true);
    Slot[s]->installEventFilter(this);
    Slot[s]->setMouseTracking(true);
    MousePoint[s] = Named(new QLabel(Frame2), QString("MousePoint_%1").arg(s));
    MousePoint[s]->setAlignment(Qt::AlignCenter);
    MousePoint[s]->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
    SetSlotColour(s, false);
  }
  PlaceSlotButtons(8);

  CANParameterRegion = Frame(Frame1, "CANParameterRegion", "Hardware State", {10, 280, 350, 125});
  Label(CANParameterRegion, "Firmware Version ", {10, 25, 130, 22});
  FirmwareVer = Box(CANParameterRegion, "FirmwareVer", {150, 25, 185, 24});
  Label(CANParameterRegion, "CAN Baud rate", {10, 57, 130, 22});
  CANBaud = Box(CANParameterRegion, "CANBaud", {150, 57, 185, 24});
  Label(CANParameterRegion, "NODE ID ", {10, 89, 130, 22});
  CANNodeId = Box(CANParameterRegion, "CANNodeId", {150, 89, 185, 24});

  ModuleInfo = Frame(Frame1, "ModuleInfo", "Module Information", {10, 412, 350, 130});
  ModuleTypeLab = Label(ModuleInfo, "ModuleType", {10, 30, 130, 22}, "ModuleTypeLab");
  ModuleTypeText = Box(ModuleInfo, "ModuleTypeText", {150, 30, 185, 24});
  ChannelNumberLab = Label(ModuleInfo, "Channel numbers", {10, 70, 130, 22}, "ChannelNumberLab");
  ChannelNumberText = Box(ModuleInfo, "ChannelNumberText", {150, 70, 185, 24});

  SettingStates = Frame(central, "SettingStates", "Setting States", {390, 8, 180, 80});
  OnOffline[0] = Named(new QRadioButton("Online", SettingStates), "OnOffline_0");
  OnOffline[1] = Named(new QRadioButton("Offline", SettingStates), "OnOffline_1");
  OnOffline[0]->setGeometry(12, 24, 150, 22);
  OnOffline[1]->setGeometry(12, 50, 150, 22);
  ApplicationLayerFrame = Frame(central, "ApplicationLayerFrame", "Application Layer", {580, 8, 180, 80});
  ApplicationSelect[0] = Named(new QRadioButton("CANopen", ApplicationLayerFrame), "ApplicationSelect_0");
  ApplicationSelect[1] = Named(new QRadioButton("DeviceNet", ApplicationLayerFrame), "ApplicationSelect_1");
  ApplicationSelect[0]->setGeometry(12, 24, 150, 22);
  ApplicationSelect[1]->setGeometry(12, 50, 150, 22);
  // The pairs are driven by the program (select one, then clear the other),
  // so Qt's own exclusivity stays out of the way.
  for (auto* b : {OnOffline[0], OnOffline[1], ApplicationSelect[0], ApplicationSelect[1]})
    b->setAutoExclusive(false);
  connect(OnOffline[0], &QRadioButton::clicked, this, [this] { OnOnlineOfflineSelected(0); });
  connect(OnOffline[1], &QRadioButton::clicked, this, [this] { OnOnlineOfflineSelected(1); });
  connect(ApplicationSelect[0], &QRadioButton::clicked, this, [this] { OnApplicationSelected(0); });
  connect(ApplicationSelect[1], &QRadioButton::clicked, this, [this] { OnApplicationSelected(1); });

  CommunicationRegion = Frame(central, "CommunicationRegion", "Communication", {390, 95, 370, 150});
  Label(CommunicationRegion, "PC COM Port :", {10, 28, 100, 22});
  ComPort = Named(new QComboBox(CommunicationRegion), "ComPort");
  ComPort->setGeometry(110, 26, 110, 26);
  ComPort->setToolTip(QString::fromStdString(portMapDescription_));
  ConnectBtn = Named(new QPushButton("Connect", CommunicationRegion), "Connect");
  ConnectBtn->setGeometry(240, 24, 115, 30);
  ConnectBtn->installEventFilter(this);
  Label(CommunicationRegion, "Status:", {10, 68, 100, 22});
  CommunicationState = Box(CommunicationRegion, "CommunicationState", {110, 66, 245, 26});
  CommunicationState->setMouseTracking(true);
  CommunicationState->installEventFilter(this);
  WriteEDS = Named(new QPushButton("Build EDS File", CommunicationRegion), "WriteEDS");
  WriteEDS->setGeometry(110, 105, 120, 32);
  WriteEDS->installEventFilter(this);
  EixtProgram = Named(new QPushButton("Exit Program", CommunicationRegion), "EixtProgram");
  EixtProgram->setGeometry(240, 105, 115, 32);
  connect(EixtProgram, &QPushButton::clicked, this, &QWidget::close);

  ConfigurationRegion = Frame(central, "ConfigurationRegion", "Module Configuration", {390, 252, 370, 311});
  for (int r = 0; r < 10; ++r) {
    SettingChannel[r] = Label(ConfigurationRegion, QString("CH %1").arg(r), {10, 24 + r * 25, 40, 22},
                              QString("SettingChannel_%1").arg(r).toUtf8().constData());
    ChannelValue[r] = Named(new QComboBox(ConfigurationRegion), QString("ChannelValue_%1").arg(r));
    ChannelValue[r]->setGeometry(52, 22 + r * 25, 300, 24);
    ChannelValue[r]->installEventFilter(this);
    connect(ChannelValue[r], qOverload<int>(&QComboBox::activated), this,
            [this, r] { OnChannelRowChosen(r); });
  }
  SettingParameter = Named(new QPushButton("Set", ConfigurationRegion), "SettingParameter");
  SettingParameter->setGeometry(282, 274, 70, 28);
  connect(SettingParameter, &QPushButton::clicked, this, &MainWindow::OnSetRanges);

  for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                     static_cast<QWidget*>(CANParameterRegion), static_cast<QWidget*>(CommunicationRegion),
                     static_cast<QWidget*>(ConfigurationRegion)})
    w->installEventFilter(this);
}

void MainWindow::BuildMenus() {
  auto* file = menuBar()->addMenu("File");
  file->setObjectName("FileMenu");
  AddEdsFolderActions(*file, *this, EdsFolder);
  ExitProgram = Named(file->addAction("Exit"), "ExitProgram");
  connect(ExitProgram, &QAction::triggered, this, &QWidget::close);
  auto* parameter = menuBar()->addMenu("Parameter");
  parameter->setObjectName("ParameterMenu");
  TimeOutSetting = Named(parameter->addAction("TimeOut"), "TimeOutSetting");
  connect(TimeOutSetting, &QAction::triggered, this, [this] {
    setEnabled(false);
    auto* dialog = new TimeOutDialog(state_, this);
    connect(dialog, &QObject::destroyed, this, [this] { setEnabled(true); });
    dialog->show();
  });
  auto* hardware = menuBar()->addMenu("Hardware");
  hardware->setObjectName("HardwareMenu");
  ConnectButton = Named(hardware->addAction("Connect"), "ConnectButton");
  connect(ConnectButton, &QAction::triggered, this, &MainWindow::Connect);
  ResetEEPROMButton = Named(hardware->addAction("Reset EEPROM"), "ResetEEPROMButton");
  connect(ResetEEPROMButton, &QAction::triggered, this, &MainWindow::ResetEeprom);
  About = Named(menuBar()->addAction("About"), "About");
  connect(About, &QAction::triggered, this, [this] { (new AboutWindow(this))->show(); });
}

void MainWindow::StartUp() {
  ResetAtStartup(state_);
  OnOffline[0]->setChecked(true);
  OnOnlineOfflineSelected(0);
  HighlightedSlot = NoSlot;
  for (auto* picture : Trellis) picture->hide();
  state_.RxPdoCount = 0;
  state_.TxPdoCount = 0;
  for (int s = 0; s < 8; ++s) {
    Slot[s]->hide();
    MousePoint[s]->hide();
    SettingChannel[s]->hide();
    ChannelValue[s]->hide();
  }
  state_.InputBlocks.fill(IoBlock{});
  state_.OutputBlocks.fill(IoBlock{});
  SettingChannel[8]->hide();
  SettingChannel[9]->hide();
  ChannelValue[8]->hide();
  ChannelValue[9]->hide();
  SelectedSlot = NoSlot;
  SettingParameter->hide();
  ModuleInfo->hide();
  SetOptionChecked(ApplicationSelect[1], ApplicationSelect[0]);
  OnApplicationSelected(1);
  KindNames = {"DI", "DO", "AI", "AO", "DI&DO", "DIO", "AI&DO", "--"};
  CommunicationState->clear();
  ProbePorts();
  if (ComPort->count() > 0) ComPort->setCurrentIndex(0);
}

void MainWindow::ProbePorts() {
  ComPort->clear();
  state_.PortCount = 0;
  state_.PortNumbers.fill(0);
  for (std::uint8_t number = 1; number <= MaxComPorts; ++number) {
    // Each port is judged by its own attempt: nothing carries over from the last one.
    const PortOpenResult result = link_.Open(number);
    if (result.status != PortOpenResult::Status::NotFound) {
      ComPort->addItem(QString::fromStdString("COM" + SignedText(number)));
      state_.PortNumbers[state_.PortCount++] = number;
    }
    link_.Close();
  }
}

std::uint8_t MainWindow::SelectedPortNumber() const {
  const int index = ComPort->currentIndex();
  if (index < 0 || index >= state_.PortCount) return 0;
  return state_.PortNumbers[static_cast<std::size_t>(index)];
}

bool MainWindow::OnlineSelected() const {
  return OnOffline[0]->isChecked();
}

void MainWindow::SetOptionChecked(QRadioButton* on, QRadioButton* off) {
  on->setChecked(true);
  off->setChecked(false);
}

void MainWindow::OnApplicationSelected(int index) {
  ConnectBtn->setEnabled(true);
  SettingStates->setEnabled(true);
  OnOffline[0]->setEnabled(true);
  OnOffline[1]->setEnabled(true);
  SetOptionChecked(ApplicationSelect[index], ApplicationSelect[1 - index]);
  const Application chosen = index == 0 ? Application::CANopen : Application::DeviceNet;
  LoadBaudRateText(state_, chosen);
  ShowRangeRowAvailability();
  const std::uint8_t other = index == 0 ? 1 : 0;
  if (state_.EepromConfigValid == 1 && state_.StoredApplication == other) CANBaud->setText("0");
  // Offline the port stays unusable whatever the layer.
  if (state_.OfflineMode) ConnectBtn->setEnabled(false);
}

void MainWindow::OnOnlineOfflineSelected(int index) {
  state_.RackKnown = false;
  if (state_.SlotCount >= 1) {
    for (auto* picture : Trellis)
      if (picture->slotCount() == state_.SlotCount) picture->hide();
  }
  for (int s = 0; s < state_.SlotCount && s < 8; ++s) {
    Slot[s]->hide();
    Slot[s]->setChecked(false);
    MousePoint[s]->hide();
  }
  SelectedSlot = NoSlot;
  CANBaud->clear();
  CANNodeId->clear();
  FirmwareVer->clear();
  ModuleInfo->hide();
  SettingParameter->hide();
  for (int r = 0; r < 10; ++r) {
    SettingChannel[r]->hide();
    ChannelValue[r]->hide();
  }
  SetOptionChecked(OnOffline[index], OnOffline[1 - index]);
  if (index == 1) {
    state_.OfflineMode = true;
    ComPort->setEnabled(false);
    ConnectBtn->setEnabled(false);
    CANNodeId->setReadOnly(true);
    if (openOfflineWindow) openOfflineWindow(*this);
    for (int r = 0; r < 8; ++r) ChannelValue[r]->setEnabled(false);
    SettingParameter->setEnabled(false);
  } else {
    state_.OfflineMode = false;
    ComPort->setEnabled(true);
    ConnectBtn->setEnabled(true);
    if (closeOfflineWindow) closeOfflineWindow(*this);
    CANNodeId->setReadOnly(true);
    for (int r = 0; r < 8; ++r) ChannelValue[r]->setEnabled(true);
    SettingParameter->setEnabled(true);
  }
}

void MainWindow::ClearHoverHighlight() {
  if (SelectedSlot < NoSlot || HighlightedSlot >= NoSlot) return;
  MousePoint[HighlightedSlot]->hide();
  SetSlotColour(HighlightedSlot, false);
  ModuleTypeText->clear();
  ChannelNumberText->clear();
  HighlightedSlot = NoSlot;
}

void MainWindow::RestoreIdleState() {
  if (link_.IsOpen()) link_.Close();
  for (auto* b : {OnOffline[0], OnOffline[1], ApplicationSelect[0], ApplicationSelect[1]})
    b->setEnabled(true);
  for (int r = 0; r < 8; ++r) ChannelValue[r]->setEnabled(true);
  ComPort->setEnabled(true);
  ConnectBtn->setEnabled(true);
  SettingParameter->setEnabled(true);
  WriteEDS->setEnabled(true);
  EixtProgram->setEnabled(true);
  state_.Busy = false;
  ConnectButton->setEnabled(true);
  ResetEEPROMButton->setEnabled(true);
  TimeOutSetting->setEnabled(true);
}

void MainWindow::DisableForOperation() {
  ConnectButton->setEnabled(false);
  ResetEEPROMButton->setEnabled(false);
  TimeOutSetting->setEnabled(false);
  for (auto* b : {OnOffline[0], OnOffline[1], ApplicationSelect[0], ApplicationSelect[1]})
    b->setEnabled(false);
  ComPort->setEnabled(false);
  WriteEDS->setEnabled(false);
  EixtProgram->setEnabled(false);
}

bool MainWindow::ConfirmExit() {
  return person_.AskYesNo("Are you sure to exit this program?", "Exit Query");
}

void MainWindow::CloseOtherWindows() {
  if (closeConfigurationWindows) closeConfigurationWindows();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!exitConfirmed_ && !ConfirmExit()) {
    event->ignore();
    return;
  }
  exitConfirmed_ = true;
  CloseOtherWindows();
  if (link_.IsOpen()) link_.Close();
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (const auto taken = controls::RouteSlotButtonEvent(
          Slot, watched, event, [this](int s) { OnSlotHovered(s); },
          [this](int s, Qt::MouseButton button) { OnSlotPressed(s, button); }))
    return *taken;
  if (type == QEvent::MouseButtonRelease && watched == ConnectBtn && ConnectBtn->isEnabled()) {
    // Any mouse button starts Connect, not only the left one.
    if (ConnectBtn->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      ConnectBtn->setDown(false);
      Connect();
      return true;
    }
  }
  if (type == QEvent::MouseButtonRelease && watched == WriteEDS && WriteEDS->isEnabled()) {
    if (WriteEDS->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      WriteEDS->setDown(false);
      BuildEdsFile();
      return true;
    }
  }
  if (type == QEvent::FocusIn) {
    for (auto* row : ChannelValue)
      if (watched == row) op().SetStatus("Waiting for configuration");
  }
  if (type == QEvent::MouseMove) {
    const bool hoverClears = watched == Frame1 || watched == Frame2 || watched == CANParameterRegion ||
                             watched == CommunicationRegion || watched == ConfigurationRegion ||
                             watched == CommunicationState || watched == centralWidget() ||
                             std::find(Trellis.begin(), Trellis.end(), watched) != Trellis.end();
    if (hoverClears) ClearHoverHighlight();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace fieldset

namespace fieldset {

void MainWindow::Connect() {
  if (state_.Busy) return;
  Console console(state_, link_);
  const OperationResult result = fieldset::Connect(console, op(), SelectedPortNumber());
  if (result == OperationResult::Failed) RestoreIdleState();
  if (result != OperationResult::Done) return;
  ShowRack();
  OnOffline[0]->setEnabled(true);
  OnOffline[1]->setEnabled(true);
  const int layer = state_.StoredApplication == 0 ? 0 : 1;
  SetOptionChecked(ApplicationSelect[layer], ApplicationSelect[1 - layer]);
  OnApplicationSelected(layer);
  TimeOutSetting->setEnabled(true);
  ConnectButton->setEnabled(true);
  ResetEEPROMButton->setEnabled(true);
  FirmwareVer->setText(QString::fromStdString(FirmwareText(state_)));
  CANNodeId->setText(QString::number(state_.NodeId));
  op().SetStatus("Waiting for configuration");
  CANBaud->setText(QString::fromStdString(BaudDisplayText(state_)));
  ModuleInfo->show();
  ApplicationSelect[0]->setEnabled(true);
  ApplicationSelect[1]->setEnabled(true);
  ComPort->setEnabled(true);
  ModuleTypeText->clear();
  ChannelNumberText->clear();
  WriteEDS->setEnabled(true);
  EixtProgram->setEnabled(true);
}

void MainWindow::ResetEeprom() {
  Console console(state_, link_);
  const OperationResult result = fieldset::ResetEeprom(console, op(), SelectedPortNumber());
  if (result == OperationResult::Failed) RestoreIdleState();
  if (result == OperationResult::Done) Connect();
}

void MainWindow::BuildEdsFile() {
  switch (ChooseConfigurationRoad(state_)) {
    case ConfigurationRoad::RackUnknown:
      op().SetStatus("Connect to Trellis first");
      return;
    case ConfigurationRoad::NodeIdError:
      op().ShowMessage("NodeID Error");
      op().SetStatus("NodeID or Application error");
      RestoreIdleState();
      return;
    case ConfigurationRoad::Canopen:
      if (openCanopenWindow) openCanopenWindow(*this);
      hide();
      return;
    case ConfigurationRoad::DeviceNet:
      if (openDeviceNetWindow) openDeviceNetWindow(*this);
      hide();
      return;
  }
}

}  // namespace fieldset
