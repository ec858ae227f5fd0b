/*
 * The main window. It lists the serial ports and runs the controller operations (Connect, Reset
 * EEPROM, Restore EEPROM) through a console on a logging link, then shows what they read as the
 * rack, the hardware state and the range panel. Every operation's messages and status go through
 * StatusOperator, which forwards them to the person while keeping the status box, progress bar,
 * EDS link and earlier-rack note in step. Window-opening and file-asking steps are function
 * members set in the constructor; they must be in place before StartUp, which already calls the
 * close-offline hook.
 */
#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <system_error>
#include <vector>

#include "base/NumberText.h"
#include "canopen/ui/CanopenWindow.h"
#include "changes/ChangeQuestions.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "files/EepromBackupFile.h"
#include "link/BuildEds.h"
#include "link/ComPortMap.h"
#include "link/Connect.h"
#include "link/OperationLog.h"
#include "link/OperationState.h"
#include "link/RestoreOperation.h"
#include "modules/RackChanges.h"
#include "modules/ui/OfflineWindow.h"
#include "modules/ui/RackPictureView.h"
#include "modules/ui/RackView.h"
#include "shell/SessionSettings.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/ConsoleLogWindow.h"
#include "shell/ui/EdsFolder.h"
#include "shell/ui/EdsFormatMenu.h"
#include "shell/ui/MainWindowContext.h"
#include "shell/ui/RecordActions.h"
#include "shell/ui/RestoreDialog.h"
#include "shell/ui/TimeOutDialog.h"
#include "widgets/LayoutControls.h"
#include "widgets/ProgressDisplay.h"
#include "widgets/ScreenFit.h"
#include "widgets/StatusLine.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

// Forwards messages to the person and writes status texts into the status box.
class MainWindow::StatusOperator : public Operator {
 public:
  // Wraps the person's Operator: each call still reaches the person, and window_ gives access to
  // the window's private controls and notes.
  StatusOperator(MainWindow& window, Operator& person) : window_(window), person_(person) {}
  void ShowMessage(const std::string& text, const std::string& title, Icon icon) override {
    // While an earlier-rack note is pending, a plain message takes the detail path so that the
    // note is attached to it.
    if (!window_.earlierRackNote_.empty()) return ShowMessageWithDetail(text, {}, title, icon);
    person_.ShowMessage(text, title, icon);
  }
  // The detail stays beside the status line too, after the box is closed.
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string& title,
                             Icon icon) override {
    std::string whole = detail;
    // The operation failed before it took the controller: the rack still
    // shown is an earlier Connect's, and the person is told so.
    if (!window_.earlierRackNote_.empty()) {
      // The note follows any existing detail after a line break; earlierRackNoteShown_ tells
      // WithEarlierRackNoted to relabel where the rack came from.
      whole += (whole.empty() ? "" : "\n") + window_.earlierRackNote_;
      window_.earlierRackNoteShown_ = true;
    }
    // The detail is kept in the status box's tooltip, so it can still be read after the message
    // box is closed.
    window_.statusBox_->setToolTip(QString::fromStdString(whole));
    person_.ShowMessageWithDetail(text, whole, title, icon);
  }
  bool AskYesNo(const std::string& text, const std::string& title) override {
    return person_.AskYesNo(text, title);
  }
  bool AskOkCancel(const std::string& text, const std::string& title) override {
    return person_.AskOkCancel(text, title);
  }
  bool ConfirmChanges(const std::vector<std::string>& lines) override {
    // The list the person is about to confirm is kept in shownChangeList_ before the question is
    // asked.
    window_.shownChangeList_ = lines;
    return person_.ConfirmChanges(lines);
  }
  bool ConfirmErase(const std::vector<std::string>& lines) override {
    window_.shownChangeList_ = lines;
    return person_.ConfirmErase(lines);
  }
  void SetStatus(const std::string& text) override {
    const QString shown = QString::fromStdString(text);
    window_.statusBox_->setText(shown);
    // The EDS file's link belongs to the status that says it was produced.
    if (shown != window_.edsLinkStatus_) window_.edsFileLink_->hide();
    person_.SetStatus(text);
  }
  void OperationStarted() override {
    // The rack goes: what the operation reads replaces it.
    window_.earlierRackNote_.clear();
    window_.edsFileLink_->hide();
    window_.progressBar_->hide();
    // The controls are disabled, and the shown rack and hardware boxes are emptied, because what
    // the operation reads will replace them.
    window_.DisableForOperation();
    window_.HideRackAndPanel();
    window_.firmwareBox_->clear();
    window_.nodeIdBox_->clear();
    window_.baudBox_->clear();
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

using layout::Named;

// A frame the pointer's moves reach (they clear the slot highlight).
QGroupBox* Frame(const char* name, const char* caption) {
  // Mouse tracking lets moves without a pressed button reach the window's event filter, which
  // BuildControls installs on these frames.
  auto* box = Named(new QGroupBox(caption), name);
  box->setMouseTracking(true);
  return box;
}

// The default argument makes a fresh QLineEdit on each call that passes none; the status box
// passes a StatusLine instead.
QLineEdit* Box(const char* name, const QString& accessibleName, QLineEdit* edit = new QLineEdit) {
  Named(edit, name);
  edit->setReadOnly(true);
  // Read, not filled in: the pointer may select it for copying, Tab passes by.
  edit->setFocusPolicy(Qt::ClickFocus);
  // Trimmed, so a caption with a trailing blank such as "NODE ID " gives an accessible name
  // without it.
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

// link_ is whatever Logged returns: the given link when it already logs, or else a logging wrapper
// that this window owns.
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
  // Qualified because the member EdsFolder hides the free function of the same name.
  EdsFolder = fieldset::EdsFolder();
  {
    QSettings settings;
    // Read before BuildMenus, because the EDS Format submenu checks the current value when it is
    // built.
    EdsFileFormat = RememberedEdsFormat(settings);
  }
  BackupFolder = DefaultBackupFolder();
  // Now gives the local time as plain fields; it stamps the Connect time and is passed to Reset
  // and Restore.
  Now = [] {
    const QDateTime now = QDateTime::currentDateTime();
    return LocalDateTime{now.date().year(), now.date().month(),  now.date().day(),
                         now.time().hour(), now.time().minute(), now.time().second()};
  };
  // Each call site tests the hook member first, so an empty hook just skips that step.
  openOfflineWindow = [](MainWindow& main) { OpenOfflineWindow(OfflineContextOf(main)); };
  closeOfflineWindow = [](MainWindow& main) { CloseOfflineWindow(OfflineContextOf(main)); };
  openCanopenWindow = [](MainWindow& main) { OpenCanopenWindow(ContextOf(main)); };
  openDeviceNetWindow = [](MainWindow& main) { OpenAssemblyEditorWindow(ContextOf(main)); };
  askRackFile = [this](RackFileQuestion question) { return AskRackFile(this, question); };
  // Cancelling the restore dialog gives an empty path, which RestoreEeprom treats as nothing to
  // do. BackupFolder and LastBackup are read when the dialog opens.
  askBackupFile = [this] {
    RestoreDialog dialog(BackupFolder, LastBackup, this);
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenFile() : std::filesystem::path{};
  };
  OpenFolder = [](const std::filesystem::path& folder) {
    // Returns whether the desktop took the URL; ShowFolder falls back to a message naming the path
    // when it did not.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(folder.wstring())));
  };
  closeConfigurationWindows = [this] {
    CloseOfflineWindow(OfflineContextOf(*this));
    CloseCanopenWindows(openWindows_);
    CloseDeviceNetWindows(openWindows_);
  };
  // StartUp needs the controls, the menu actions and the hooks above, so it runs last.
  BuildControls();
  BuildMenus();
  StartUp();
}

// The log window has no parent, so Qt does not delete it with this one. Deleting it first lets its
// destructor unregister from a log that ownLog_ may free.
MainWindow::~MainWindow() {
  // The log window reads a log that may go with this window.
  delete consoleLogWindow_.data();
}

SerialLink& MainWindow::Logged(SerialLink& link) {
  // A link that already logs is used as it is; its log is the one the console log window shows.
  if (auto* logging = dynamic_cast<LoggingLink*>(&link)) {
    logging_ = logging;
    return link;
  }
  // Otherwise the window owns a ConsoleLog and a LoggingLink over the given link, so logging_ is
  // set on both paths.
  ownLog_ = std::make_unique<ConsoleLog>();
  ownLogging_ = std::make_unique<LoggingLink>(link, *ownLog_);
  logging_ = ownLogging_.get();
  return *ownLogging_;
}

Operator& MainWindow::op() {
  return *statusOperator_;
}

void MainWindow::BuildControls() {
  // The background takes part in hover clearing: mouse tracking and the event filter bring its
  // moves to eventFilter.
  auto* central = Named(new QWidget(this), "MainBackground");
  background_ = central;
  central->setMouseTracking(true);
  central->installEventFilter(this);
  setCentralWidget(central);

  // Left: the rack and what is known of it.
  hardwareFrame_ = Frame("Frame1", "Hardware Information");
  rackFrame_ = Frame("Frame2", "CAN Slave Device Situation");
  rackView_ = new RackView(rackFrame_);
  rackSource_ = Named(new QLabel, "RackSource");
  rackSource_->setWordWrap(true);
  rackSource_->setAlignment(Qt::AlignCenter);
  rackSource_->hide();
  auto* rackColumn = new QVBoxLayout(rackFrame_);
  rackColumn->addWidget(rackView_, 0, Qt::AlignCenter);
  rackColumn->addWidget(rackSource_);
  // Eight slots: each button comes from the RackView and gets a hidden red label over its mark
  // area, named MousePoint_n.
  for (int s = 0; s < 8; ++s) {
    slotButtons_[s] = rackView_->slotButton(s);
    slotNameLabels_[s] = Named(new QLabel(rackView_), QString("MousePoint_%1").arg(s));
    slotNameLabels_[s]->setAlignment(Qt::AlignCenter);
    slotNameLabels_[s]->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
    slotNameLabels_[s]->setGeometry(rackView_->MarkRect(s, 64));
    slotNameLabels_[s]->hide();
  }
  rackPictures_ = rackView_->pictures();
  connect(rackView_, &RackView::slotHovered, this, &MainWindow::OnSlotHovered);
  connect(rackView_, &RackView::slotPressed, this, &MainWindow::OnSlotPressed);
  connect(rackView_, &RackView::pictureHovered, this, &MainWindow::ClearHoverHighlight);

  hardwareStateFrame_ = Frame("CANParameterRegion", "Hardware State");
  auto* hardware = new QFormLayout(hardwareStateFrame_);
  firmwareBox_ = Box("FirmwareVer", "Firmware Version ");
  baudBox_ = Box("CANBaud", "CAN Baud rate");
  nodeIdBox_ = Box("CANNodeId", "NODE ID ");
  hardware->addRow("Firmware Version ", firmwareBox_);
  hardware->addRow("CAN Baud rate", baudBox_);
  hardware->addRow("NODE ID ", nodeIdBox_);

  moduleInfoFrame_ = Frame("ModuleInfo", "Module Information");
  KeepPlaceWhenHidden(moduleInfoFrame_);
  auto* info = new QFormLayout(moduleInfoFrame_);
  moduleTypeLabel_ = Named(new QLabel("ModuleType"), "ModuleTypeLab");
  moduleTypeBox_ = Box("ModuleTypeText", "ModuleType");
  channelCountLabel_ = Named(new QLabel("Channel numbers"), "ChannelNumberLab");
  channelCountBox_ = Box("ChannelNumberText", "Channel numbers");
  info->addRow(moduleTypeLabel_, moduleTypeBox_);
  info->addRow(channelCountLabel_, channelCountBox_);

  auto* left = new QVBoxLayout(hardwareFrame_);
  left->addWidget(rackFrame_);
  left->addWidget(hardwareStateFrame_);
  left->addWidget(moduleInfoFrame_);
  left->addStretch();

  // Right: the choices, the port and the range panel.
  modeFrame_ = Frame("SettingStates", "Setting States");
  modeButtons_[0] = Named(new QRadioButton("Online"), "OnOffline_0");
  modeButtons_[1] = Named(new QRadioButton("Offline"), "OnOffline_1");
  applicationFrame_ = Frame("ApplicationLayerFrame", "Application Layer");
  applicationButtons_[0] = Named(new QRadioButton("CANopen"), "ApplicationSelect_0");
  applicationButtons_[1] = Named(new QRadioButton("DeviceNet"), "ApplicationSelect_1");
  // Each frame gets its own QButtonGroup, which keeps its pair exclusive.
  for (auto [frame, pair] :
       {std::pair{modeFrame_, &modeButtons_}, std::pair{applicationFrame_, &applicationButtons_}}) {
    auto* column = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (QRadioButton* option : *pair) {
      option->setAccessibleName(option->text());
      group->addButton(option);
      // As wide as its caption: a click beside the caption is no choice.
      column->addWidget(option, 0, Qt::AlignLeft);
    }
  }
  // The pairs follow their checked state, so a click, the arrow keys and the
  // accessibility action all make the same change. The program's own
  // selections go through SetOptionChecked, which does not count as a change.
  for (int i = 0; i < 2; ++i) {
    // Index 0 is Online and CANopen, index 1 is Offline and DeviceNet; each handler takes that
    // same index.
    OnOptionChosen(
        modeButtons_[i], [this, i] { OnOnlineOfflineSelected(i); }, &settingOptions_);
    OnOptionChosen(
        applicationButtons_[i], [this, i] { OnApplicationSelected(i); }, &settingOptions_);
  }
  TabLandsOnCheckedOption({modeButtons_[0], modeButtons_[1]});
  TabLandsOnCheckedOption({applicationButtons_[0], applicationButtons_[1]});
  auto* options = new QHBoxLayout;
  options->addWidget(modeFrame_);
  options->addWidget(applicationFrame_);

  communicationFrame_ = Frame("CommunicationRegion", "Communication");
  auto* communication = new QGridLayout(communicationFrame_);
  portList_ = Named(new QComboBox, "ComPort");
  // The tooltip starts as the given port map description; ListPorts replaces it with the devices
  // it finds.
  portList_->setToolTip(QString::fromStdString(portMapDescription_));
  portList_->setAccessibleName("PC COM Port :");
  connectButton_ = Named(new QPushButton("Connect"), "Connect");
  // Filtered so that releasing another mouse button over Connect also connects (see eventFilter).
  connectButton_->installEventFilter(this);
  connect(connectButton_, &QPushButton::clicked, this, [this] { ConnectByPerson(); });
  // The status box is a StatusLine, made read-only like the other boxes; mouse moves over it clear
  // the slot highlight too.
  statusBox_ = Box("CommunicationState", "Status:", new StatusLine);
  statusBox_->setMouseTracking(true);
  statusBox_->installEventFilter(this);
  buildEdsButton_ = Named(new QPushButton("Build EDS File"), "WriteEDS");
  buildEdsButton_->installEventFilter(this);
  connect(buildEdsButton_, &QPushButton::clicked, this, &MainWindow::BuildEdsFile);
  exitButton_ = Named(new QPushButton("Exit Program"), "EixtProgram");
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);
  auto* portLabel = new QLabel("PC COM Port :");
  portLabel->setBuddy(portList_);
  auto* statusLabel = new QLabel("Status:");
  statusLabel->setBuddy(statusBox_);
  communication->addWidget(portLabel, 0, 0);
  communication->addWidget(portList_, 0, 1);
  communication->addWidget(connectButton_, 0, 2);
  communication->addWidget(statusLabel, 1, 0);
  communication->addWidget(statusBox_, 1, 1, 1, 2);
  // The file a finish produced, beside the status that says so: a link that
  // opens its folder.
  edsFileLink_ = Named(new QLabel, "EdsFileLink");
  edsFileLink_->setTextFormat(Qt::RichText);
  edsFileLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  edsFileLink_->setAccessibleName("EDS file");
  edsFileLink_->hide();
  // The link's target is the folder's file URL built by EdsFileWritten; it is turned back into a
  // path for ShowFolder.
  connect(edsFileLink_, &QLabel::linkActivated, this, [this](const QString& link) {
    ShowFolder(std::filesystem::path(QUrl(link).toLocalFile().toStdWString()), "EDS File");
  });
  communication->addWidget(edsFileLink_, 2, 1, 1, 2);
  progressBar_ = MakeProgressBar("OperationProgress");
  communication->addWidget(progressBar_, 3, 1, 1, 2);
  communication->addWidget(buildEdsButton_, 4, 1);
  communication->addWidget(exitButton_, 4, 2);
  communication->setColumnStretch(1, 1);

  rangeFrame_ = Frame("ConfigurationRegion", "Module Configuration");
  auto* ranges = new QGridLayout(rangeFrame_);
  // Ten range rows, CH 0 to CH 9, each a label and a combo box; a row that is hidden keeps its
  // place.
  for (int r = 0; r < 10; ++r) {
    rangeLabels_[r] = Named(new QLabel(QString("CH %1").arg(r)), QString("SettingChannel_%1").arg(r));
    rangeLists_[r] = Named(new QComboBox, QString("ChannelValue_%1").arg(r));
    rangeLists_[r]->setAccessibleName(rangeLabels_[r]->text());
    rangeLists_[r]->setMinimumContentsLength(24);
    rangeLabels_[r]->setBuddy(rangeLists_[r]);
    rangeLists_[r]->installEventFilter(this);
    KeepPlaceWhenHidden(rangeLabels_[r]);
    KeepPlaceWhenHidden(rangeLists_[r]);
    ranges->addWidget(rangeLabels_[r], r, 0);
    ranges->addWidget(rangeLists_[r], r, 1);
    // activated fires only when the person chooses an item, not when the program sets the index.
    connect(rangeLists_[r], qOverload<int>(&QComboBox::activated), this,
            [this, r] { OnChannelRowChosen(r); });
  }
  setRangesButton_ = Named(new QPushButton("Set"), "SettingParameter");
  KeepPlaceWhenHidden(setRangesButton_);
  // Set sits in row 10 and the note in row 11; row 12 takes all spare height, which keeps the rows
  // at the top.
  ranges->addWidget(setRangesButton_, 10, 1, Qt::AlignRight);
  // Why a slot shows no range list (a module without one, a module unknown).
  rangeNote_ = Named(new QLabel, "RangeNote");
  rangeNote_->setWordWrap(true);
  rangeNote_->hide();
  ranges->addWidget(rangeNote_, 11, 0, 1, 2);
  ranges->setColumnStretch(1, 1);
  ranges->setRowStretch(12, 1);
  connect(setRangesButton_, &QPushButton::clicked, this, &MainWindow::OnSetRanges);

  auto* right = new QVBoxLayout;
  right->addLayout(options);
  right->addWidget(communicationFrame_);
  right->addWidget(rangeFrame_, 1);

  auto* whole = new QHBoxLayout(central);
  whole->addWidget(hardwareFrame_);
  whole->addLayout(right, 1);

  // The keyboard starts where a session starts: the port, then Connect.
  std::vector<QWidget*> order = {
      portList_,       connectButton_,  buildEdsButton_,        exitButton_,
      modeButtons_[0], modeButtons_[1], applicationButtons_[0], applicationButtons_[1]};
  // Tab runs through the port, Connect, Build EDS and Exit, then the four options, the eight slots
  // and the ten range lists, and ends on Set.
  for (QPushButton* slot : slotButtons_) order.push_back(slot);
  for (QComboBox* row : rangeLists_) order.push_back(row);
  order.push_back(setRangesButton_);
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  portList_->setFocus(Qt::OtherFocusReason);

  for (QWidget* button : {static_cast<QWidget*>(connectButton_), static_cast<QWidget*>(buildEdsButton_),
                          static_cast<QWidget*>(exitButton_), static_cast<QWidget*>(setRangesButton_)})
    button->setAccessibleName(static_cast<QPushButton*>(button)->text());
  // Frame made these frames with mouse tracking; the filter lets their moves clear the slot
  // highlight.
  for (QWidget* w : {static_cast<QWidget*>(hardwareFrame_), static_cast<QWidget*>(rackFrame_),
                     static_cast<QWidget*>(hardwareStateFrame_), static_cast<QWidget*>(communicationFrame_),
                     static_cast<QWidget*>(rangeFrame_)})
    w->installEventFilter(this);
}

void MainWindow::BuildMenus() {
  auto* file = menuBar()->addMenu("&File");
  file->setObjectName("FileMenu");
  openRackAction_ = Named(file->addAction("&Open Rack…"), "OpenRack");
  openRackAction_->setShortcut(QKeySequence::Open);
  connect(openRackAction_, &QAction::triggered, this, &MainWindow::OpenRack);
  saveRackAction_ = Named(file->addAction("&Save Rack As…"), "SaveRackAs");
  saveRackAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  connect(saveRackAction_, &QAction::triggered, this, &MainWindow::SaveRackAs);
  file->addSeparator();
  AddRecordFileActions(*file, *this);
  file->addSeparator();
  // The EDS folder actions change the EdsFolder member in place; opening the folder goes through
  // ShowFolder for its message fallback.
  AddEdsFolderActions(*file, *this, EdsFolder,
                      [this](const std::filesystem::path& folder) { ShowFolder(folder, "Open EDS Folder"); });
  AddEdsFormatMenu(*file, *this, EdsFileFormat);
  file->addSeparator();
  exitAction_ = Named(file->addAction("E&xit"), "ExitProgram");
  // Through the exit question, as the window's close box.
  exitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exitAction_, &QAction::triggered, this, &QWidget::close);
  auto* parameter = menuBar()->addMenu("&Parameter");
  parameter->setObjectName("ParameterMenu");
  timeOutAction_ = Named(parameter->addAction("&TimeOut"), "TimeOutSetting");
  // The main window is disabled while the time-out window is open. The dialog deletes itself when
  // closed, and its destroyed signal enables the main window again.
  connect(timeOutAction_, &QAction::triggered, this, [this] {
    setEnabled(false);
    auto* dialog = new TimeOutDialog(state_, this);
    connect(dialog, &QObject::destroyed, this, [this] { setEnabled(true); });
    dialog->show();
  });
  auto* hardware = menuBar()->addMenu("&Hardware");
  hardware->setObjectName("HardwareMenu");
  connectAction_ = Named(hardware->addAction("&Connect"), "ConnectButton");
  connect(connectAction_, &QAction::triggered, this, [this] { ConnectByPerson(); });
  resetEepromAction_ = Named(hardware->addAction("Reset &EEPROM"), "ResetEEPROMButton");
  connect(resetEepromAction_, &QAction::triggered, this, &MainWindow::ResetEeprom);
  restoreEepromAction_ = Named(hardware->addAction("&Restore EEPROM…"), "RestoreEEPROMButton");
  connect(restoreEepromAction_, &QAction::triggered, this, [this] { RestoreEeprom(); });
  writeRackAction_ = Named(hardware->addAction("&Write Rack to Controller"), "WriteRackToController");
  connect(writeRackAction_, &QAction::triggered, this, &MainWindow::WriteRackToController);
  hardware->addSeparator();
  consoleLogAction_ = Named(hardware->addAction("Console &Log…"), "ConsoleLogButton");
  connect(consoleLogAction_, &QAction::triggered, this, [this] { OpenConsoleLog(); });
  AddHistoryAction(*hardware, *this);
  // What the actions may do follows the state, which other windows change too.
  for (QMenu* menu : {file, hardware})
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::UpdateRackActions);
  aboutAction_ = Named(menuBar()->addAction("&About"), "About");
  aboutAction_->setShortcut(QKeySequence::HelpContents);
  // A new About window is made each time; it deletes itself when closed.
  connect(aboutAction_, &QAction::triggered, this, [this] { (new AboutWindow(this))->show(); });
}

// Puts the window in its first state: online, no rack, all slots and range rows hidden, and
// DeviceNet chosen. It then lists the ports and sets the menu actions.
void MainWindow::StartUp() {
  ResetAtStartup(state_);
  // SetOptionChecked fires no handler, so OnOnlineOfflineSelected is called directly to apply the
  // choice.
  SetOptionChecked(modeButtons_[0], modeButtons_[1]);
  OnOnlineOfflineSelected(0);
  slotPanel_.Reset();
  rackView_->ShowPictureFor(0);
  for (int s = 0; s < 8; ++s) {
    slotButtons_[s]->hide();
    slotNameLabels_[s]->hide();
    rangeLabels_[s]->hide();
    rangeLists_[s]->hide();
  }
  rangeLabels_[8]->hide();
  rangeLabels_[9]->hide();
  rangeLists_[8]->hide();
  rangeLists_[9]->hide();
  setRangesButton_->hide();
  moduleInfoFrame_->hide();
  SetOptionChecked(applicationButtons_[1], applicationButtons_[0]);
  OnApplicationSelected(1);
  KindNames = {"DI", "DO", "AI", "AO", "DI&DO", "DIO", "AI&DO", "--"};
  statusBox_->clear();
  ListPorts();
  UpdateRackActions();
}

// Rebuilds the port list by probing each port number from 1 to MaxComPorts, and keeps in
// PortNumbers the number behind each list position. With ports 1 and 3 found, the list is COM1,
// COM3 and PortNumbers starts 1, 3, so index 1 selects port 3.
void MainWindow::ListPorts() {
  portList_->clear();
  state_.Link.PortCount = 0;
  state_.Link.PortNumbers.fill(0);
  QStringList map;
  for (std::uint8_t number = 1; number <= MaxComPorts; ++number) {
    // Each port is judged by its own attempt: nothing carries over from the
    // last one. The probe is no conversation, so it stays out of the log.
    SerialLink& probe = logging_->inner();
    const PortOpenResult result = probe.Open(number);
    probe.Close();
    // A port given on the command line stays listed when its device is
    // missing: using it says why, instead of the port vanishing while the
    // list's tooltip still names it.
    const bool missing = result.status == PortOpenResult::Status::NotFound;
    // Only a NotFound result drops a port; a port that fails to open for another reason stays
    // listed.
    if (missing && !(PortGiven && PortGiven(number))) continue;
    const QString name = QString::fromStdString("COM" + SignedText(number));
    portList_->addItem(name);
    state_.Link.PortNumbers[state_.Link.PortCount++] = number;
    const std::string device = link_.DeviceOf(number);
    // The device name, when the link knows one, goes into the tooltip map, with "(not found)"
    // added for a missing port that was kept.
    if (!device.empty())
      map << name + " = " + QString::fromStdString(device) + (missing ? QString(" (not found)") : QString());
  }
  // The map as this list has it; a link that names no devices keeps the one given.
  portList_->setToolTip(map.isEmpty() ? QString::fromStdString(portMapDescription_) : map.join("\n"));
  // The first port is chosen. An empty list leaves no current index, which SelectedPortNumber
  // reads as port 0.
  if (portList_->count() > 0) portList_->setCurrentIndex(0);
}

// Maps the list position to the probed port number; no selection, or a position past PortCount,
// gives 0.
std::uint8_t MainWindow::SelectedPortNumber() const {
  const int index = portList_->currentIndex();
  if (index < 0 || index >= state_.Link.PortCount) return 0;
  return state_.Link.PortNumbers[static_cast<std::size_t>(index)];
}

bool MainWindow::OnlineSelected() const {
  return modeButtons_[0]->isChecked();
}

void MainWindow::SelectOnline() {
  modeButtons_[0]->setChecked(true);
}

// Raises settingOptions_ around both changes so that the handlers wired in BuildControls ignore
// them.
void MainWindow::SetOptionChecked(QRadioButton* on, QRadioButton* off) {
  settingOptions_ = true;
  on->setChecked(true);
  off->setChecked(false);
  settingOptions_ = false;
}

// Applies an application choice: it re-enables Connect and the mode pair, checks the chosen
// button, loads that application's baud text into the state and refreshes which range rows are
// available.
void MainWindow::OnApplicationSelected(int index) {
  connectButton_->setEnabled(true);
  modeFrame_->setEnabled(true);
  modeButtons_[0]->setEnabled(true);
  modeButtons_[1]->setEnabled(true);
  SetOptionChecked(applicationButtons_[index], applicationButtons_[1 - index]);
  const Application chosen = index == 0 ? Application::CANopen : Application::DeviceNet;
  LoadBaudRateText(state_, chosen);
  ShowRangeRowAvailability();
  // other is the index of the application not chosen. With CANopen chosen (index 0), a usable
  // image whose StoredApplication is 1 makes the baud box show 0.
  const std::uint8_t other = index == 0 ? 1 : 0;
  if (state_.Eeprom.Validity == ImageValidity::Usable && state_.Eeprom.StoredApplication == other)
    baudBox_->setText("0");
  // Offline the port stays unusable whatever the layer.
  if (state_.Session.OfflineMode) connectButton_->setEnabled(false);
}

// Any mode change forgets the rack: the state marks it unknown, and the slots, hardware boxes and
// range rows are hidden or emptied before the chosen mode's controls are set.
void MainWindow::OnOnlineOfflineSelected(int index) {
  MarkRackKnown(state_, false);
  ShowRackSource({});
  ShowRangeNote({});
  rackView_->ShowPictureFor(0);
  // Only the slots the rack had are hidden, at most eight.
  for (int s = 0; s < state_.Rack.SlotCount && s < 8; ++s) slotButtons_[s]->hide();
  // Hidden slots can be neither selected nor under the pointer.
  slotPanel_.Reset();
  ApplySlotPanel({});
  baudBox_->clear();
  nodeIdBox_->clear();
  firmwareBox_->clear();
  moduleInfoFrame_->hide();
  setRangesButton_->hide();
  for (int r = 0; r < 10; ++r) {
    rangeLabels_[r]->hide();
    rangeLists_[r]->hide();
  }
  SetOptionChecked(modeButtons_[index], modeButtons_[1 - index]);
  // Offline locks the port list and Connect, opens the offline window through its hook, and
  // disables the first eight range lists and Set.
  if (index == 1) {
    ChooseOffline(state_, true);
    portList_->setEnabled(false);
    connectButton_->setEnabled(false);
    nodeIdBox_->setReadOnly(true);
    if (openOfflineWindow) openOfflineWindow(*this);
    for (int r = 0; r < 8; ++r) rangeLists_[r]->setEnabled(false);
    setRangesButton_->setEnabled(false);
  } else {
    ChooseOffline(state_, false);
    portList_->setEnabled(true);
    connectButton_->setEnabled(true);
    // Online closes the offline window through its hook.
    if (closeOfflineWindow) closeOfflineWindow(*this);
    nodeIdBox_->setReadOnly(true);
    // An offline save locked the application choice to its rack; without the
    // rack the choice is free again.
    applicationButtons_[0]->setEnabled(true);
    applicationButtons_[1]->setEnabled(true);
    for (int r = 0; r < 8; ++r) rangeLists_[r]->setEnabled(true);
    setRangesButton_->setEnabled(true);
  }
  UpdateRackActions();
}

// slotPanel_ works out the panel for a pointer that has left the slots; ApplySlotPanel shows it.
void MainWindow::ClearHoverHighlight() {
  ApplySlotPanel(slotPanel_.PointerLeft());
}

// Ends an operation: it closes the link, enables the controls DisableForOperation turned off and
// marks the operation over in the state. UpdateRackActions runs last, because the rack actions
// depend on that state.
void MainWindow::RestoreIdleState() {
  if (link_.IsOpen()) link_.Close();
  for (auto* b : {modeButtons_[0], modeButtons_[1], applicationButtons_[0], applicationButtons_[1]})
    b->setEnabled(true);
  for (int r = 0; r < 8; ++r) rangeLists_[r]->setEnabled(true);
  portList_->setEnabled(true);
  connectButton_->setEnabled(true);
  setRangesButton_->setEnabled(true);
  buildEdsButton_->setEnabled(true);
  exitButton_->setEnabled(true);
  exitAction_->setEnabled(true);
  OperationEnds(state_);
  connectAction_->setEnabled(true);
  resetEepromAction_->setEnabled(true);
  restoreEepromAction_->setEnabled(true);
  timeOutAction_->setEnabled(true);
  UpdateRackActions();
}

// Locks whatever could start another operation or exit while one runs; RestoreIdleState or
// ShowConnected enables them again.
void MainWindow::DisableForOperation() {
  connectAction_->setEnabled(false);
  resetEepromAction_->setEnabled(false);
  restoreEepromAction_->setEnabled(false);
  timeOutAction_->setEnabled(false);
  for (QAction* action : {openRackAction_, saveRackAction_, writeRackAction_}) action->setEnabled(false);
  for (auto* b : {modeButtons_[0], modeButtons_[1], applicationButtons_[0], applicationButtons_[1]})
    b->setEnabled(false);
  portList_->setEnabled(false);
  buildEdsButton_->setEnabled(false);
  exitButton_->setEnabled(false);
  exitAction_->setEnabled(false);
}

bool MainWindow::ConfirmExit() {
  return person_.AskYesNo("Are you sure to exit this program?", "Exit Query");
}

void MainWindow::CloseOtherWindows() {
  // The configuration windows close through their hook first; then every other visible top-level
  // window, such as the console log, is closed.
  if (closeConfigurationWindows) closeConfigurationWindows();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The placement check runs on the first show only.
  if (placedOnScreen_) return;
  placedOnScreen_ = true;
  // Placed by whoever opened it and wholly on the screen: it stays there.
  const QRect area = screen() ? screen()->availableGeometry() : QRect();
  // The window stays where it is only when it was moved explicitly, its frame lies wholly in the
  // screen's available area, and it is at least its minimum size hint in both directions;
  // otherwise FitOnScreen places it.
  const bool placed = testAttribute(Qt::WA_Moved) && area.contains(frameGeometry()) &&
                      size().expandedTo(minimumSizeHint()) == size();
  if (!placed) FitOnScreen(this);
}

// Hides the window while a configuration window is open, and keeps its position for ShowAgain.
void MainWindow::HideForConfiguration() {
  // A window manager may place a window shown again anew; it comes back here.
  placeBeforeConfiguration_ = pos();
  hiddenForConfiguration_ = true;
  hide();
}

void MainWindow::ShowAgain() {
  progressBar_->hide();
  // The stored place is used only after HideForConfiguration; a plain ShowAgain just shows the
  // window.
  if (hiddenForConfiguration_) {
    hiddenForConfiguration_ = false;
    move(placeBeforeConfiguration_);
  }
  show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // An operation is talking to the controller: leaving now would cut a write
  // between two words. The title bar's close is refused as Exit is.
  if (state_.Operation.Busy) {
    event->ignore();
    statusBox_->setText("The controller is busy: Exit when the operation has ended");
    return;
  }
  // exitConfirmed_ stops a second close, after the person has said yes, from asking again.
  if (!exitConfirmed_ && !ConfirmExit()) {
    event->ignore();
    return;
  }
  exitConfirmed_ = true;
  // The other windows and the link are closed before the main window's close is accepted.
  CloseOtherWindows();
  if (link_.IsOpen()) link_.Close();
  event->accept();
}

// Handles three cases. Another mouse button released over Connect or Build EDS starts that action;
// a range list the person enters sets the status; a pointer moving over a frame, the status box or
// the background clears the slot highlight. Only the first case consumes the event.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::MouseButtonRelease && (watched == connectButton_ || watched == buildEdsButton_)) {
    // The left button clicks; the others, which a button ignores, start the
    // same operation when released over it.
    auto* button = static_cast<QPushButton*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The release must land inside the enabled button; a left-button release is left to the
    // button's own click.
    if (mouse->button() != Qt::LeftButton && button->isEnabled() &&
        button->rect().contains(mouse->position().toPoint())) {
      if (button == connectButton_)
        ConnectByPerson();
      else
        BuildEdsFile();
      return true;
    }
  }
  if (type == QEvent::FocusIn && EntersByPerson(static_cast<QFocusEvent*>(event)->reason())) {
    for (auto* row : rangeLists_)
      if (watched == row) op().SetStatus("Waiting for configuration");
  }
  if (type == QEvent::MouseMove) {
    const bool hoverClears = watched == hardwareFrame_ || watched == rackFrame_ ||
                             watched == hardwareStateFrame_ || watched == communicationFrame_ ||
                             watched == rangeFrame_ || watched == statusBox_ || watched == background_;
    if (hoverClears) ClearHoverHighlight();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace fieldset

namespace fieldset {

// Runs an operation with earlierRackNote_ set when a rack read online by a Connect is shown.
// StatusOperator attaches the note to any message shown before OperationStarted clears it. If the
// note was attached, the rack's source line says the last attempt did not reach the controller.
// The note is cleared on the way out, and the operation's result is returned unchanged.
template <typename Operation>
auto MainWindow::WithEarlierRackNoted(Operation operation) {
  earlierRackNote_.clear();
  earlierRackNoteShown_ = false;
  // connectedAt_ stays empty until a Connect succeeds, so no note is made before one has.
  if (state_.Rack.RackKnown && !state_.Session.OfflineMode && !connectedAt_.isEmpty())
    earlierRackNote_ = "The rack shown is the one the Connect at " + connectedAt_.toStdString() +
                       " read from " + connectedPort_.toStdString() +
                       "; the controller may have changed since.";
  auto result = operation();
  if (earlierRackNoteShown_)
    ShowRackSource(QString("Read by the earlier Connect at %1 from %2: the last attempt did not reach the "
                           "controller")
                       .arg(connectedAt_, connectedPort_));
  earlierRackNote_.clear();
  earlierRackNoteShown_ = false;
  return result;
}

// Runs fieldset::Connect on the selected port inside a logged operation. When it is Done, this
// records which slots hold an unknown serial module, stamps the time and port, and shows the rack.
// A Failed result returns the window to idle; any result other than Done returns false.
bool MainWindow::Connect(ControllerReads* reads) {
  if (state_.Operation.Busy) return false;
  // The reads say which slots named a serial module the catalogue does not know.
  ControllerReads own;
  ControllerReads* used = reads ? reads : &own;
  // The port's name is taken before the operation, because the rack source names it afterwards.
  const QString port = portList_->currentText();
  const OperationResult result = WithEarlierRackNoted([&] {
    const ProgressEnds ends(progressBar_);
    LoggedOperation logged(link_, "Connect");
    Console console(state_.Link, link_);
    const OperationResult r = fieldset::Connect(state_, console, op(), SelectedPortNumber(), used);
    logged.Outcome(OutcomeText(r));
    return r;
  });
  if (result == OperationResult::Failed) RestoreIdleState();
  if (result != OperationResult::Done) return false;
  unknownSerialNames_.fill({});
  if (const auto& identity = used->Identity) {
    // A slot gets its key when it is a serial slot, confirmed, and has no catalogue model. The
    // loop stops at the shorter of Models and the name array.
    for (std::size_t s = 0; s < identity->Models.size() && s < unknownSerialNames_.size(); ++s)
      if (identity->SerialSlot[s] && identity->Confirmed[s] && identity->Models[s].empty())
        unknownSerialNames_[s] = identity->Keys[s];
  }
  // The system clock gives the time, unless a Now hook is set, in which case the hook decides it.
  connectedAt_ = QDateTime::currentDateTime().toString("HH:mm:ss");
  if (Now) {
    const LocalDateTime now = Now();
    connectedAt_ = QTime(now.Hour, now.Minute, now.Second).toString("HH:mm:ss");
  }
  connectedPort_ = port;
  ShowConnected();
  ShowRackSource(QString("Read by Connect at %1 from %2").arg(connectedAt_, connectedPort_));
  return true;
}

void MainWindow::ShowRackSource(const QString& text) {
  rackSource_->setText(text);
  rackSource_->setVisible(!text.isEmpty());
}

namespace {
// One settings group per application and node: CANopen node 5 gives EdsTexts/canopen-node5.
QString EdsTextsKey(Application application, int node) {
  return QString("EdsTexts/%1-node%2")
      .arg(application == Application::CANopen ? "canopen" : "devicenet")
      .arg(node);
}
}  // namespace

// Texts that were never stored read as empty strings.
EdsTexts RememberedEdsTexts(Application application, int nodeId) {
  QSettings settings;
  const QString key = EdsTextsKey(application, nodeId);
  return {settings.value(key + "/Description").toString().toStdString(),
          settings.value(key + "/CreatedBy").toString().toStdString()};
}

void MainWindow::ShowRangeNote(const QString& text) {
  rangeNote_->setText(text);
  rangeNote_->setVisible(!text.isEmpty());
}

void MainWindow::ShowFolder(const std::filesystem::path& folder, const std::string& what) {
  // When no hook is set, or the hook fails, the path is shown in a warning message instead.
  if (OpenFolder && OpenFolder(folder)) return;
  op().ShowMessageWithDetail("No file manager could be started to show the folder.",
                             "The folder is " + folder.string(), what, Operator::Icon::Warning);
}

void MainWindow::ConnectByPerson() {
  // Only a Connect the person asked for goes on to offer a backup; the Connect after a reset does
  // not.
  if (Connect()) OfferNewestBackup();
}

// The device's file name when the PortDevice hook knows one, else COM and the number: port 3
// without a device gives COM3. SaveBackup passes this name to SaveEepromBackup.
std::string MainWindow::PortName() const {
  const int number = SelectedPortNumber();
  const auto device = PortDevice ? PortDevice(number) : std::nullopt;
  return device ? PortFileName(*device) : "COM" + std::to_string(number);
}

void MainWindow::OfferNewestBackup() {
  // A backup is offered only when the image read is damaged and a backup folder is set; the newest
  // valid backup must match the connected node and the selected application.
  if (state_.Eeprom.Validity != ImageValidity::Damaged || BackupFolder.empty()) return;
  const auto newest =
      NewestValidBackup(BackupFoldersToRead(BackupFolder), state_.Rack.NodeId, state_.Session.SelectedApplication);
  if (!newest) return;
  const std::string app = state_.Session.SelectedApplication == Application::CANopen ? "CANopen" : "DeviceNet";
  if (!op().AskYesNo("The controller holds no valid configuration. Restore the newest backup of node " +
                         std::to_string(state_.Rack.NodeId) + " (" + app + ")?\n" + newest->string(),
                     "Restore EEPROM"))
    return;
  RestoreEepromFrom(*newest);
}

// Shows what Connect read: the rack, the application the stored image selects, and the firmware,
// node and baud, with the actions and buttons enabled again.
void MainWindow::ShowConnected() {
  ShowRack();
  modeButtons_[0]->setEnabled(true);
  modeButtons_[1]->setEnabled(true);
  // A valid stored image selects its application; without one the person's
  // choice stays.
  const Application application = ApplicationAfterConnect(state_);
  SelectConnectedApplication(state_, application);
  const int layer = application == Application::CANopen ? 0 : 1;
  SetOptionChecked(applicationButtons_[layer], applicationButtons_[1 - layer]);
  OnApplicationSelected(layer);
  timeOutAction_->setEnabled(true);
  connectAction_->setEnabled(true);
  resetEepromAction_->setEnabled(true);
  restoreEepromAction_->setEnabled(true);
  firmwareBox_->setText(QString::fromStdString(FirmwareText(state_)));
  nodeIdBox_->setText(QString::number(state_.Rack.NodeId));
  op().SetStatus("Waiting for configuration");
  // Written after OnApplicationSelected, so this text replaces whatever that call put in the baud
  // box.
  baudBox_->setText(QString::fromStdString(BaudDisplayText(state_)));
  moduleInfoFrame_->show();
  applicationButtons_[0]->setEnabled(true);
  applicationButtons_[1]->setEnabled(true);
  portList_->setEnabled(true);
  moduleTypeBox_->clear();
  channelCountBox_->clear();
  buildEdsButton_->setEnabled(true);
  exitButton_->setEnabled(true);
  exitAction_->setEnabled(true);
  UpdateRackActions();
}

// Resets the controller's EEPROM in a logged operation with a backup saver and a change list, and
// records it in the write history whatever the outcome. On Done it connects again, reusing the
// reads the reset made.
void MainWindow::ResetEeprom() {
  // What the reset read and wrote: the Connect after it reads nothing twice.
  ControllerReads reads;
  const OperationResult result = WithEarlierRackNoted([&] {
    const ProgressEnds ends(progressBar_);
    LoggedOperation logged(link_, "Reset EEPROM");
    Console console(state_.Link, link_);
    const OperationResult r = fieldset::ResetEeprom(state_, console, op(), SelectedPortNumber(), BackupSaver(),
                                                    Now ? Now() : LocalDateTime{}, ResetChangeList(), &reads);
    logged.Outcome(OutcomeText(r));
    return r;
  });
  RecordWrite(HistoryReset, HistoryOutcome(result));
  // NotStarted changes nothing here; Failed goes back to idle and Cancelled leaves its status.
  if (result == OperationResult::Failed) RestoreIdleState();
  if (result == OperationResult::Cancelled) op().SetStatus(WriteCancelledStatus);
  if (result == OperationResult::Done) Connect(&reads);
}

void MainWindow::ShowOperationProgress(const std::string& phase, std::size_t done, std::size_t total) {
  ShowProgress(progressBar_, phase, done, total);
}

// On success the path becomes LastBackup, which the restore dialog starts on, and goes to the
// status, its tooltip and the log. A failure is only logged, and the returned result lets the
// operation decide what to do.
BackupSaveResult MainWindow::SaveBackup(const EepromBackup& backup) {
  BackupSaveResult saved = SaveEepromBackup(backup, BackupFolder, PortName());
  if (saved.Ok) {
    LastBackup = saved.Path;
    savedBackup_ = saved.Path;
    op().SetStatus(BackupSavedText(saved));
    statusBox_->setToolTip(QString::fromStdString(saved.Path.string()));
    LogNote(link_, BackupSavedText(saved));
  } else {
    LogNote(link_, "EEPROM backup not saved: " + saved.Error);
  }
  return saved;
}

SaveBackupHook MainWindow::BackupSaver() {
  return [this](const EepromBackup& backup) { return SaveBackup(backup); };
}

// Shows a produced EDS file as a link beside the current status, and stores this node's
// description and creator texts for next time.
void MainWindow::EdsFileWritten(const std::filesystem::path& file) {
  const std::filesystem::path whole = std::filesystem::absolute(file);
  const QString path = QString::fromStdWString(whole.wstring());
  statusBox_->setToolTip(path);
  LogNote(link_, "EDS file " + whole.string());
  // The status keeps its words; the path beside it opens the folder.
  edsLinkStatus_ = statusBox_->text();
  const QString folder =
      QUrl::fromLocalFile(QString::fromStdWString(whole.parent_path().wstring())).toString();
  // The file's name whole, a long folder shortened in its middle; the
  // tooltip has the whole path.
  QString shownFolder = QString::fromStdWString(whole.parent_path().wstring());
  constexpr int kFolderChars = 36;
  // A folder longer than 36 characters keeps its first 17 and last 18 around an ellipsis, so a
  // 50-character folder is shown as 36.
  if (shownFolder.size() > kFolderChars)
    shownFolder =
        shownFolder.left(kFolderChars / 2 - 1) + QChar(0x2026) + shownFolder.right(kFolderChars / 2);
  const QString shown = shownFolder + "/" + QString::fromStdWString(whole.filename().wstring());
  // Both the URL and the shown text are HTML-escaped for the rich-text label.
  edsFileLink_->setText(QString("<a href=\"%1\">%2</a>").arg(folder.toHtmlEscaped(), shown.toHtmlEscaped()));
  edsFileLink_->setToolTip(path + "\nOpens its folder");
  edsFileLink_->show();
  // The texts typed for this controller's EDS file come back after the next Connect.
  QSettings settings;
  const QString key = EdsTextsKey(state_.Session.SelectedApplication, state_.Rack.NodeId);
  settings.setValue(key + "/Description", QString::fromStdString(state_.Settings.EdsDescription));
  settings.setValue(key + "/CreatedBy", QString::fromStdString(state_.Settings.EdsCreatedBy));
}

void MainWindow::RestoreEeprom() {
  // Does nothing when busy or when no backup picker is set; an empty choice does nothing either.
  if (state_.Operation.Busy || !askBackupFile) return;
  // The backup saved before the last write is the one a write cut short
  // wants back: the dialog opens with it chosen.
  const std::filesystem::path file = askBackupFile();
  if (!file.empty()) RestoreEepromFrom(file);
}

void MainWindow::RestoreEepromFrom(const std::filesystem::path& file) {
  if (state_.Operation.Busy) return;
  // The file is judged whole before anything is sent.
  const EepromBackupFileResult read = ReadEepromBackupFile(file);
  // A refused file stops here with nothing sent, and the reader's error goes into the message.
  if (!read.backup) {
    op().SetStatus("EEPROM is not restored");
    op().ShowMessage("The backup file is refused: " + read.error, "Restore EEPROM", Operator::Icon::Warning);
    return;
  }
  // The node-ID switches read as the backup's application did.
  const int layer = read.backup->App == Application::CANopen ? 0 : 1;
  SetOptionChecked(applicationButtons_[layer], applicationButtons_[1 - layer]);
  OnApplicationSelected(layer);
  const RestoreResult restored = WithEarlierRackNoted([&] {
    const ProgressEnds ends(progressBar_);
    LoggedOperation logged(link_, "Restore EEPROM");
    LogNote(link_, "backup file " + file.string());
    Console console(state_.Link, link_);
    RestoreRequest request;
    request.PortNumber = SelectedPortNumber();
    // A rack that differs from the backup's is put to the person as a question.
    request.Mismatch = RackMismatch::Ask;
    request.DescribeChanges = RestoreChangeList(*read.backup);
    request.SaveBackup = BackupSaver();
    request.Now = Now ? Now() : LocalDateTime{};
    RestoreResult r = fieldset::RestoreEeprom(state_, console, op(), *read.backup, request);
    logged.Outcome(OutcomeText(r.Result));
    return r;
  });
  // Recorded in the history whatever the outcome.
  RecordWrite(HistoryRestore, HistoryOutcome(restored.Result));
  const OperationResult result = restored.Result;
  // The status line keeps why nothing was written, or what was.
  const std::string why = statusBox_->text().toStdString();
  // RestoreIdleState and ShowConnected rewrite the status, so why was taken before them and is put
  // back for Failed and Cancelled.
  RestoreIdleState();
  if (state_.Rack.RackKnown) ShowConnected();
  if (result == OperationResult::Failed) {
    op().SetStatus(why);
    return;
  }
  if (result == OperationResult::NotStarted && state_.Rack.RackKnown) op().SetStatus("EEPROM is not restored");
  if (result == OperationResult::Cancelled) op().SetStatus(why);
  // The backup was written but the Connect that follows failed, so that Connect's reason becomes
  // the status.
  if (result == OperationResult::Done && restored.ClosingConnect != OperationResult::Done) {
    op().SetStatus(restored.ClosingFailure);
    return;
  }
  if (result == OperationResult::Done) {
    // The restore's own Connect read the rack shown now.
    if (Now) {
      const LocalDateTime now = Now();
      connectedAt_ = QTime(now.Hour, now.Minute, now.Second).toString("HH:mm:ss");
    }
    // The rack shown now was read by the restore, so the rack source names the restore and the
    // current port.
    connectedPort_ = portList_->currentText();
    ShowRackSource(QString("Read by Restore EEPROM at %1 from %2").arg(connectedAt_, connectedPort_));
    op().SetStatus(std::string(RestoredStatus) + " from " + file.string());
    statusBox_->setToolTip(QString::fromStdString(file.string()));
  }
}

ConsoleLogWindow* MainWindow::OpenConsoleLog() {
  // One log window, made without a parent on first use and reused afterwards. It shows the log
  // logging_ writes, with the person as its Operator, so its errors go to the person directly
  // rather than through the status line.
  if (!consoleLogWindow_) consoleLogWindow_ = new ConsoleLogWindow(logging_->log(), person_);
  consoleLogWindow_->show();
  consoleLogWindow_->raise();
  return consoleLogWindow_.data();
}

void MainWindow::BuildEdsFile() {
  // ChooseConfigurationRoad decides between no rack, a node-ID error, and the CANopen or DeviceNet
  // window. Before a window opens, the settings to put back are kept in settingsAtBuild_, and the
  // main window hides until ShowAgain.
  switch (ChooseConfigurationRoad(state_)) {
    case ConfigurationRoad::RackUnknown:
      op().SetStatus("Connect to Trellis first");
      return;
    case ConfigurationRoad::NodeIdError:
      op().SetStatus("NodeID or Application error");
      op().ShowMessage("NodeID Error", {}, Operator::Icon::Warning);
      RestoreIdleState();
      return;
    case ConfigurationRoad::Canopen:
      settingsAtBuild_ = SettingsToPutBack();
      if (openCanopenWindow) openCanopenWindow(*this);
      HideForConfiguration();
      return;
    case ConfigurationRoad::DeviceNet:
      settingsAtBuild_ = SettingsToPutBack();
      if (openDeviceNetWindow) openDeviceNetWindow(*this);
      HideForConfiguration();
      return;
  }
}

}  // namespace fieldset
