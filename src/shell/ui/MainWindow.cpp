#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/NumberText.h"
#include "canopen/ui/CanopenWindow.h"
#include "changes/ChangeQuestions.h"
#include "cli/EepromBackupFile.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "link/OperationLog.h"
#include "link/RestoreOperation.h"
#include "modules/ui/OfflineWindow.h"
#include "modules/ui/RackPictureView.h"
#include "modules/ui/RackView.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/ConsoleLogWindow.h"
#include "shell/ui/ControlMaking.h"
#include "shell/ui/EdsFolder.h"
#include "shell/ui/EdsFormatMenu.h"
#include "shell/ui/MainWindowContext.h"
#include "shell/ui/ProgressDisplay.h"
#include "shell/ui/TimeOutDialog.h"
#include "shell/ui/WindowHelpers.h"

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
  bool ConfirmChanges(const std::vector<std::string>& lines) override {
    return person_.ConfirmChanges(lines);
  }
  void SetStatus(const std::string& text) override {
    window_.CommunicationState->setText(QString::fromStdString(text));
    person_.SetStatus(text);
  }
  void OperationStarted() override {
    window_.OperationProgress->hide();
    window_.DisableForOperation();
    window_.HideRackAndPanel();
    window_.FirmwareVer->clear();
    window_.CANNodeId->clear();
    window_.CANBaud->clear();
  }
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    window_.ShowOperationProgress(phase, done, total);
    person_.ReportProgress(phase, done, total);
  }

 private:
  MainWindow& window_;
  Operator& person_;
};

namespace {

template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// A frame the pointer's moves reach (they clear the slot highlight).
QGroupBox* Frame(const char* name, const char* caption) {
  auto* box = Named(new QGroupBox(caption), name);
  box->setMouseTracking(true);
  return box;
}

QLineEdit* Box(const char* name, const QString& accessibleName) {
  auto* edit = Named(new QLineEdit, name);
  edit->setReadOnly(true);
  edit->setAccessibleName(accessibleName.trimmed());
  return edit;
}

// The person moved into a control (pointer, Tab, shortcut); not the focus
// coming back with the window after a message box or dialog closed, which
// must not overwrite the status line the box left.
bool EntersByPerson(Qt::FocusReason reason) {
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

// Hidden rows keep their place, so the window does not jump as the rack changes.
void KeepPlaceWhenHidden(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

}  // namespace

MainWindow::MainWindow(SharedState& state, SerialLink& link, Operator& person, std::string portMapDescription,
                       QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      link_(Logged(link)),
      person_(person),
      statusOperator_(std::make_unique<StatusOperator>(*this, person)),
      portMapDescription_(std::move(portMapDescription)) {
  setObjectName("Main_F");
  setWindowTitle("General Setting");
  EdsFolder = fieldset::EdsFolder();
  {
    QSettings settings;
    EdsFileFormat = RememberedEdsFormat(settings);
  }
  BackupFolder = DefaultBackupFolder();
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

MainWindow::~MainWindow() {
  // The log window reads a log that may go with this window.
  delete consoleLogWindow_.data();
}

SerialLink& MainWindow::Logged(SerialLink& link) {
  if (auto* logging = dynamic_cast<LoggingLink*>(&link)) {
    logging_ = logging;
    return link;
  }
  ownLog_ = std::make_unique<ConsoleLog>();
  ownLogging_ = std::make_unique<LoggingLink>(link, *ownLog_);
  logging_ = ownLogging_.get();
  return *ownLogging_;
}

Operator& MainWindow::op() {
  return *statusOperator_;
}

void MainWindow::BuildControls() {
  auto* central = Named(new QWidget(this), "MainBackground");
  central->setMouseTracking(true);
  central->installEventFilter(this);
  setCentralWidget(central);

  // Left: the rack and what is known of it.
  Frame1 = Frame("Frame1", "Hardware Information");
  Frame2 = Frame("Frame2", "CAN Slave Device Situation");
  rack = new RackView(Frame2);
  (new QVBoxLayout(Frame2))->addWidget(rack, 0, Qt::AlignCenter);
  for (int s = 0; s < 8; ++s) {
    Slot[s] = rack->slotButton(s);
    MousePoint[s] = Named(new QLabel(rack), QString("MousePoint_%1").arg(s));
    MousePoint[s]->setAlignment(Qt::AlignCenter);
    MousePoint[s]->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
    MousePoint[s]->setGeometry(rack->MarkRect(s, 64));
    MousePoint[s]->hide();
  }
  Trellis = rack->pictures();
  connect(rack, &RackView::slotHovered, this, &MainWindow::OnSlotHovered);
  connect(rack, &RackView::slotPressed, this, &MainWindow::OnSlotPressed);
  connect(rack, &RackView::pictureHovered, this, &MainWindow::ClearHoverHighlight);

  CANParameterRegion = Frame("CANParameterRegion", "Hardware State");
  auto* hardware = new QFormLayout(CANParameterRegion);
  FirmwareVer = Box("FirmwareVer", "Firmware Version ");
  CANBaud = Box("CANBaud", "CAN Baud rate");
  CANNodeId = Box("CANNodeId", "NODE ID ");
  hardware->addRow("Firmware Version ", FirmwareVer);
  hardware->addRow("CAN Baud rate", CANBaud);
  hardware->addRow("NODE ID ", CANNodeId);

  ModuleInfo = Frame("ModuleInfo", "Module Information");
  KeepPlaceWhenHidden(ModuleInfo);
  auto* info = new QFormLayout(ModuleInfo);
  ModuleTypeLab = Named(new QLabel("ModuleType"), "ModuleTypeLab");
  ModuleTypeText = Box("ModuleTypeText", "ModuleType");
  ChannelNumberLab = Named(new QLabel("Channel numbers"), "ChannelNumberLab");
  ChannelNumberText = Box("ChannelNumberText", "Channel numbers");
  info->addRow(ModuleTypeLab, ModuleTypeText);
  info->addRow(ChannelNumberLab, ChannelNumberText);

  auto* left = new QVBoxLayout(Frame1);
  left->addWidget(Frame2);
  left->addWidget(CANParameterRegion);
  left->addWidget(ModuleInfo);
  left->addStretch();

  // Right: the choices, the port and the range panel.
  SettingStates = Frame("SettingStates", "Setting States");
  OnOffline[0] = Named(new QRadioButton("Online"), "OnOffline_0");
  OnOffline[1] = Named(new QRadioButton("Offline"), "OnOffline_1");
  ApplicationLayerFrame = Frame("ApplicationLayerFrame", "Application Layer");
  ApplicationSelect[0] = Named(new QRadioButton("CANopen"), "ApplicationSelect_0");
  ApplicationSelect[1] = Named(new QRadioButton("DeviceNet"), "ApplicationSelect_1");
  for (auto [frame, pair] :
       {std::pair{SettingStates, &OnOffline}, std::pair{ApplicationLayerFrame, &ApplicationSelect}}) {
    auto* column = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (QRadioButton* option : *pair) {
      option->setAccessibleName(option->text());
      group->addButton(option);
      column->addWidget(option);
    }
  }
  // The pairs follow their checked state, so a click, the arrow keys and the
  // accessibility action all make the same change. The program's own
  // selections go through SetOptionChecked, which does not count as a change.
  for (int i = 0; i < 2; ++i) {
    OnOptionChosen(
        OnOffline[i], [this, i] { OnOnlineOfflineSelected(i); }, &settingOptions_);
    OnOptionChosen(
        ApplicationSelect[i], [this, i] { OnApplicationSelected(i); }, &settingOptions_);
  }
  auto* options = new QHBoxLayout;
  options->addWidget(SettingStates);
  options->addWidget(ApplicationLayerFrame);

  CommunicationRegion = Frame("CommunicationRegion", "Communication");
  auto* communication = new QGridLayout(CommunicationRegion);
  ComPort = Named(new QComboBox, "ComPort");
  ComPort->setToolTip(QString::fromStdString(portMapDescription_));
  ComPort->setAccessibleName("PC COM Port :");
  ConnectBtn = Named(new QPushButton("Connect"), "Connect");
  ConnectBtn->installEventFilter(this);
  connect(ConnectBtn, &QPushButton::clicked, this, &MainWindow::Connect);
  CommunicationState = Box("CommunicationState", "Status:");
  CommunicationState->setMouseTracking(true);
  CommunicationState->installEventFilter(this);
  WriteEDS = Named(new QPushButton("Build EDS File"), "WriteEDS");
  WriteEDS->installEventFilter(this);
  connect(WriteEDS, &QPushButton::clicked, this, &MainWindow::BuildEdsFile);
  EixtProgram = Named(new QPushButton("Exit Program"), "EixtProgram");
  connect(EixtProgram, &QPushButton::clicked, this, &QWidget::close);
  auto* portLabel = new QLabel("PC COM Port :");
  portLabel->setBuddy(ComPort);
  auto* statusLabel = new QLabel("Status:");
  statusLabel->setBuddy(CommunicationState);
  communication->addWidget(portLabel, 0, 0);
  communication->addWidget(ComPort, 0, 1);
  communication->addWidget(ConnectBtn, 0, 2);
  communication->addWidget(statusLabel, 1, 0);
  communication->addWidget(CommunicationState, 1, 1, 1, 2);
  OperationProgress = MakeProgressBar("OperationProgress");
  communication->addWidget(OperationProgress, 2, 1, 1, 2);
  communication->addWidget(WriteEDS, 3, 1);
  communication->addWidget(EixtProgram, 3, 2);
  communication->setColumnStretch(1, 1);

  ConfigurationRegion = Frame("ConfigurationRegion", "Module Configuration");
  auto* ranges = new QGridLayout(ConfigurationRegion);
  for (int r = 0; r < 10; ++r) {
    SettingChannel[r] = Named(new QLabel(QString("CH %1").arg(r)), QString("SettingChannel_%1").arg(r));
    ChannelValue[r] = Named(new QComboBox, QString("ChannelValue_%1").arg(r));
    ChannelValue[r]->setAccessibleName(SettingChannel[r]->text());
    ChannelValue[r]->setMinimumContentsLength(24);
    SettingChannel[r]->setBuddy(ChannelValue[r]);
    ChannelValue[r]->installEventFilter(this);
    KeepPlaceWhenHidden(SettingChannel[r]);
    KeepPlaceWhenHidden(ChannelValue[r]);
    ranges->addWidget(SettingChannel[r], r, 0);
    ranges->addWidget(ChannelValue[r], r, 1);
    connect(ChannelValue[r], qOverload<int>(&QComboBox::activated), this,
            [this, r] { OnChannelRowChosen(r); });
  }
  SettingParameter = Named(new QPushButton("Set"), "SettingParameter");
  KeepPlaceWhenHidden(SettingParameter);
  ranges->addWidget(SettingParameter, 10, 1, Qt::AlignRight);
  ranges->setColumnStretch(1, 1);
  ranges->setRowStretch(11, 1);
  connect(SettingParameter, &QPushButton::clicked, this, &MainWindow::OnSetRanges);

  auto* right = new QVBoxLayout;
  right->addLayout(options);
  right->addWidget(CommunicationRegion);
  right->addWidget(ConfigurationRegion, 1);

  auto* whole = new QHBoxLayout(central);
  whole->addWidget(Frame1);
  whole->addLayout(right, 1);

  for (QWidget* button : {static_cast<QWidget*>(ConnectBtn), static_cast<QWidget*>(WriteEDS),
                          static_cast<QWidget*>(EixtProgram), static_cast<QWidget*>(SettingParameter)})
    button->setAccessibleName(static_cast<QPushButton*>(button)->text());
  for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                     static_cast<QWidget*>(CANParameterRegion), static_cast<QWidget*>(CommunicationRegion),
                     static_cast<QWidget*>(ConfigurationRegion)})
    w->installEventFilter(this);
}

void MainWindow::BuildMenus() {
  auto* file = menuBar()->addMenu("File");
  file->setObjectName("FileMenu");
  AddEdsFolderActions(*file, *this, EdsFolder);
  AddEdsFormatMenu(*file, *this, EdsFileFormat);
  file->addSeparator();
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
  RestoreEEPROMButton = Named(hardware->addAction("Restore EEPROM…"), "RestoreEEPROMButton");
  connect(RestoreEEPROMButton, &QAction::triggered, this, [this] { RestoreEeprom(); });
  hardware->addSeparator();
  ConsoleLogButton = Named(hardware->addAction("Console Log…"), "ConsoleLogButton");
  connect(ConsoleLogButton, &QAction::triggered, this, [this] { OpenConsoleLog(); });
  About = Named(menuBar()->addAction("About"), "About");
  connect(About, &QAction::triggered, this, [this] { (new AboutWindow(this))->show(); });
}

void MainWindow::StartUp() {
  ResetAtStartup(state_);
  SetOptionChecked(OnOffline[0], OnOffline[1]);
  OnOnlineOfflineSelected(0);
  slotPanel_.Reset();
  rack->ShowPictureFor(0);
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
    // Each port is judged by its own attempt: nothing carries over from the
    // last one. The probe is no conversation, so it stays out of the log.
    SerialLink& probe = logging_->inner();
    const PortOpenResult result = probe.Open(number);
    if (result.status != PortOpenResult::Status::NotFound) {
      ComPort->addItem(QString::fromStdString("COM" + SignedText(number)));
      state_.PortNumbers[state_.PortCount++] = number;
    }
    probe.Close();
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

void MainWindow::SelectOnline() {
  OnOffline[0]->setChecked(true);
}

void MainWindow::SetOptionChecked(QRadioButton* on, QRadioButton* off) {
  settingOptions_ = true;
  on->setChecked(true);
  off->setChecked(false);
  settingOptions_ = false;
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
  rack->ShowPictureFor(0);
  for (int s = 0; s < state_.SlotCount && s < 8; ++s) Slot[s]->hide();
  // Hidden slots can be neither selected nor under the pointer.
  slotPanel_.Reset();
  ApplySlotPanel({});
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
    // An offline save locked the application choice to its rack; without the
    // rack the choice is free again.
    ApplicationSelect[0]->setEnabled(true);
    ApplicationSelect[1]->setEnabled(true);
    for (int r = 0; r < 8; ++r) ChannelValue[r]->setEnabled(true);
    SettingParameter->setEnabled(true);
  }
}

void MainWindow::ClearHoverHighlight() {
  ApplySlotPanel(slotPanel_.PointerLeft());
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
  RestoreEEPROMButton->setEnabled(true);
  TimeOutSetting->setEnabled(true);
}

void MainWindow::DisableForOperation() {
  ConnectButton->setEnabled(false);
  ResetEEPROMButton->setEnabled(false);
  RestoreEEPROMButton->setEnabled(false);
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
  if (type == QEvent::MouseButtonRelease && (watched == ConnectBtn || watched == WriteEDS)) {
    // The left button clicks; the others, which a button ignores, start the
    // same operation when released over it.
    auto* button = static_cast<QPushButton*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && button->isEnabled() &&
        button->rect().contains(mouse->position().toPoint())) {
      if (button == ConnectBtn)
        Connect();
      else
        BuildEdsFile();
      return true;
    }
  }
  if (type == QEvent::FocusIn && EntersByPerson(static_cast<QFocusEvent*>(event)->reason())) {
    for (auto* row : ChannelValue)
      if (watched == row) op().SetStatus("Waiting for configuration");
  }
  if (type == QEvent::MouseMove) {
    const bool hoverClears = watched == Frame1 || watched == Frame2 || watched == CANParameterRegion ||
                             watched == CommunicationRegion || watched == ConfigurationRegion ||
                             watched == CommunicationState || watched == centralWidget();
    if (hoverClears) ClearHoverHighlight();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace fieldset

namespace fieldset {

void MainWindow::Connect() {
  if (state_.Busy) return;
  OperationResult result;
  {
    LoggedOperation logged(link_, "Connect");
    Console console(state_, link_);
    result = fieldset::Connect(console, op(), SelectedPortNumber());
    logged.Outcome(OutcomeText(result));
  }
  if (result == OperationResult::Failed) RestoreIdleState();
  if (result != OperationResult::Done) return;
  ShowConnected();
}

void MainWindow::ShowConnected() {
  ShowRack();
  OnOffline[0]->setEnabled(true);
  OnOffline[1]->setEnabled(true);
  const int layer = state_.StoredApplication == 0 ? 0 : 1;
  SetOptionChecked(ApplicationSelect[layer], ApplicationSelect[1 - layer]);
  OnApplicationSelected(layer);
  TimeOutSetting->setEnabled(true);
  ConnectButton->setEnabled(true);
  ResetEEPROMButton->setEnabled(true);
  RestoreEEPROMButton->setEnabled(true);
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
  OperationResult result;
  {
    LoggedOperation logged(link_, "Reset EEPROM");
    Console console(state_, link_);
    result = fieldset::ResetEeprom(console, op(), SelectedPortNumber(), BackupSaver(),
                                   Now ? Now() : LocalDateTime{}, ResetChangeList());
    logged.Outcome(OutcomeText(result));
  }
  if (result == OperationResult::Failed) RestoreIdleState();
  if (result == OperationResult::Done) Connect();
}

void MainWindow::ShowOperationProgress(const std::string& phase, std::size_t done, std::size_t total) {
  ShowProgress(OperationProgress, phase, done, total);
}

BackupSaveResult MainWindow::SaveBackup(const EepromBackup& backup) {
  const BackupSaveResult saved = SaveEepromBackup(backup, BackupFolder);
  if (saved.Ok) {
    op().SetStatus(BackupSavedText(saved));
    CommunicationState->setToolTip(QString::fromStdString(saved.Path.string()));
    LogNote(link_, BackupSavedText(saved));
  } else {
    LogNote(link_, "EEPROM backup not saved: " + saved.Error);
  }
  return saved;
}

SaveBackupHook MainWindow::BackupSaver() {
  return [this](const EepromBackup& backup) { return SaveBackup(backup); };
}

void MainWindow::RestoreEeprom() {
  if (state_.Busy) return;
  const QString folder = QString::fromStdString(BackupFolder.string());
  const QString file =
      QFileDialog::getOpenFileName(this, "Restore EEPROM", QDir(folder).exists() ? folder : QDir::homePath(),
                                   "EEPROM backups (*.json);;All files (*)");
  if (!file.isEmpty()) RestoreEepromFrom(std::filesystem::path(file.toStdString()));
}

void MainWindow::RestoreEepromFrom(const std::filesystem::path& file) {
  if (state_.Busy) return;
  // The file is judged whole before anything is sent.
  const EepromBackupFileResult read = ReadEepromBackupFile(file);
  if (!read.backup) {
    op().SetStatus("EEPROM is not restored");
    op().ShowMessage("The backup file is refused: " + read.error, "Restore EEPROM", Operator::Icon::Warning);
    return;
  }
  // The node-ID switches read as the backup's application did.
  const int layer = read.backup->App == Application::CANopen ? 0 : 1;
  SetOptionChecked(ApplicationSelect[layer], ApplicationSelect[1 - layer]);
  OnApplicationSelected(layer);
  OperationResult result;
  {
    LoggedOperation logged(link_, "Restore EEPROM");
    LogNote(link_, "backup file " + file.string());
    Console console(state_, link_);
    result = fieldset::RestoreEeprom(console, op(), SelectedPortNumber(), *read.backup, RackMismatch::Ask,
                                     RestoreChangeList(*read.backup));
    logged.Outcome(OutcomeText(result));
  }
  if (result == OperationResult::Failed) {
    RestoreIdleState();
    return;
  }
  // Declined, cancelled or done: a rack was read, and is shown as read. The
  // status line keeps why nothing was written.
  const std::string why = CommunicationState->text().toStdString();
  if (state_.RackKnown) ShowConnected();
  if (result == OperationResult::NotStarted && state_.RackKnown) op().SetStatus("EEPROM is not restored");
  if (result == OperationResult::Cancelled) op().SetStatus(why);
  if (result == OperationResult::Done) {
    op().SetStatus(std::string(RestoredStatus) + " from " + file.string());
    CommunicationState->setToolTip(QString::fromStdString(file.string()));
  }
}

ConsoleLogWindow* MainWindow::OpenConsoleLog() {
  if (!consoleLogWindow_) consoleLogWindow_ = new ConsoleLogWindow(logging_->log(), person_);
  consoleLogWindow_->show();
  consoleLogWindow_->raise();
  return consoleLogWindow_.data();
}

void MainWindow::BuildEdsFile() {
  switch (ChooseConfigurationRoad(state_)) {
    case ConfigurationRoad::RackUnknown:
      op().SetStatus("Connect to Trellis first");
      return;
    case ConfigurationRoad::NodeIdError:
      op().SetStatus("NodeID or Application error");
      op().ShowMessage("NodeID Error");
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
