#pragma once
// "General Setting": the program's home. It owns the serial link, the port
// list, the application and online/offline options, the rack with its slot
// buttons, the range panel and the status line.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/DateTime.h"
#include "base/EdsFormat.h"
#include "base/SharedState.h"
#include "files/BackupFolder.h"
#include "link/ConsoleLog.h"
#include "link/ControllerReads.h"
#include "link/LoggingLink.h"
#include "link/Operator.h"
#include "link/SerialLink.h"
#include "modules/SlotPanel.h"
#include "shell/ui/MainWindowHistory.h"
#include "shell/ui/RackFileDialog.h"
#include "widgets/ConfigurationContext.h"
#include "widgets/OpenWindows.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace fieldset {

class ConsoleLogWindow;
struct RackFile;
class RackPictureView;
class RackView;

// The EDS texts the last finish for `nodeId` under `application` gave its
// file (remembered in the program's settings), empty when none did.
EdsTexts RememberedEdsTexts(Application application, int nodeId);

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Every operation runs over a LoggingLink: the one given, or one the window
  // puts around the link it is given.
  MainWindow(SharedState& state, SerialLink& link, Operator& person, std::string portMapDescription = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  SharedState& state() { return state_; }
  SerialLink& link() { return link_; }
  // What was said to the controller in this session.
  ConsoleLog& consoleLog() { return logging_->log(); }
  // Messages and questions of every operation; the status part writes the status box.
  Operator& op();

  // Gives the controls back after a failed or finished operation.
  void RestoreIdleState();
  // The port number of the selected port-list entry, 0 when the list is empty.
  std::uint8_t SelectedPortNumber() const;
  bool OnlineSelected() const;
  // Selects "Online", as the person would (the offline window's way back).
  void SelectOnline();

  // The windows open besides this one; they go when it goes.
  OpenWindows& openWindows() { return openWindows_; }

  // Which slot is highlighted and which selected.
  const SlotPanel& slotPanel() const { return slotPanel_; }

  // Shows what the shared state says about the rack after Connect or the offline save.
  void ShowRack();
  // Shows the rack the offline window saved, and the firmware text it
  // showed. A slot of `givenModule` shows even when its module could not be
  // identified, so that selecting it says the module is not supported.
  void ShowOfflineRack(const std::array<bool, 8>& givenModule, const QString& firmware);
  void HideRackAndPanel();
  void ClearHoverHighlight();
  // Disables what could start another controller operation.
  void DisableForOperation();

  // Operations behind the buttons and menu items.
  // `reads`: what this operation has read already (a reset before it).
  // True when the controller was read.
  bool Connect(ControllerReads* reads = nullptr);
  // The Connect button and menu item: Connect, then the newest backup is
  // offered when the controller holds no valid configuration.
  void ConnectByPerson();
  void ResetEeprom();
  // After a Connect that found no valid image: offers the newest backup of
  // that node and application, when there is one.
  void OfferNewestBackup();
  // The selected port as backup names carry it ("ttyUSB0", "COM3").
  std::string PortName() const;
  void BuildEdsFile();
  // "Restore EEPROM…": chooses a backup (RestoreDialog: the backups of
  // BackupFolder, newest first), then RestoreEepromFrom.
  void RestoreEeprom();
  // Asks the person for the backup to restore (empty: cancelled); a test may replace it.
  std::function<std::filesystem::path()> askBackupFile;
  // Reads the backup file (a refused file is reported and nothing is sent),
  // then restores it; a different rack is put to the person as a question.
  void RestoreEepromFrom(const std::filesystem::path& file);
  // "Console Log…"
  ConsoleLogWindow* OpenConsoleLog();

  // Rack files (see rack/RackFile.h). The menu items ask for the file
  // through askRackFile, then run the ...From / ...To operation.
  void OpenRack();
  void SaveRackAs();
  void WriteRackToController();
  // Goes offline with the rack file's rack and settings, as if the person
  // had built them in the offline and configuration windows: the rack, node
  // ID, baud rate and ranges shown, the configuration windows opening with
  // the file's settings, ready for Build EDS File. A file that cannot be
  // read or applied is reported (path, JSON path of the field) and nothing
  // changes. True when opened.
  bool OpenRackFrom(const std::filesystem::path& file);
  // Saves what the windows hold: the rack, node ID, baud rate, ranges and
  // the settings of the last Finish, opened rack file or written rack (or,
  // when none was made since Connect, the controller's stored ones). True
  // when saved; a failure names the path and the reason.
  bool SaveRackTo(const std::filesystem::path& file);
  // Connects again with the file's application, refuses a rack whose modules
  // differ from the file's, applies the file to what the controller holds
  // and runs the finish: backup, EEPROM write, read-back and EDS file, with
  // the progress and the console log of the finishes. True when written.
  bool WriteRackFrom(const std::filesystem::path& file);
  // Asks the person for a rack file (empty: cancelled); a test may replace it.
  std::function<std::filesystem::path(RackFileQuestion)> askRackFile;
  // The configuration windows were left without a finish: the settings go
  // back to what they were when Build EDS File opened them.
  void ConfigurationLeft();

  // Saves a backup an operation took into BackupFolder; the status line and
  // the log name the file, the result names the reason when it failed.
  BackupSaveResult SaveBackup(const EepromBackup& backup);
  // SaveBackup as a hook for an operation's request.
  SaveBackupHook BackupSaver();
  // A finish wrote `file`: the status line says the file was produced; its
  // tooltip and the log say where, and the file's path shows beside the
  // status line as a link that opens its folder. The EDS texts (Description,
  // Created By) are remembered for the node and application.
  void EdsFileWritten(const std::filesystem::path& file);

  // Shows `folder` in the desktop's file manager; when none can be started
  // the person is told so, with the folder named. `what` titles the message.
  void ShowFolder(const std::filesystem::path& folder, const std::string& what);
  // Starts the file manager on a folder; false when it cannot. A test may replace it.
  std::function<bool(const std::filesystem::path&)> OpenFolder;

  // The port list again: every port the system has, and every port given
  // on the command line (PortGiven) even when its device is missing, so
  // using it says why. Done at start-up; again when PortGiven is set later.
  void ListPorts();
  // COM n was assigned on the command line (--port N=DEVICE).
  std::function<bool(int)> PortGiven;

  // Closes every other window of the program (exit, and tests).
  void CloseOtherWindows();
  // Hooks the configuration windows fill in; a test may replace them.
  std::function<void(MainWindow&)> openOfflineWindow;
  std::function<void(MainWindow&)> closeOfflineWindow;
  std::function<void(MainWindow&)> openCanopenWindow;
  std::function<void(MainWindow&)> openDeviceNetWindow;
  std::function<void()> closeConfigurationWindows;

  // Where the EDS files go (see EdsFolder.h).
  std::filesystem::path EdsFolder;
  // The EDS format the finishes write (see EdsFormatMenu.h).
  EdsFormat EdsFileFormat = EdsFormat::ControllerTools;
  // Where backups go and Restore EEPROM looks first (DefaultBackupFolder()).
  std::filesystem::path BackupFolder;
  // The device behind COM n (the port map); empty: not known.
  std::function<std::optional<std::string>(int)> PortDevice;
  // The last backup saved before a write: Restore EEPROM… opens with it
  // chosen.
  std::optional<std::filesystem::path> LastBackup;
  // Where the history of writes is kept (DefaultHistoryFile()); empty: none is kept.
  std::filesystem::path HistoryFile;
  // A write to the controller ended: it goes into the history of writes with
  // the change list shown and the backup saved since the last entry
  // (MainWindowHistory.cpp). `operation` is a key of record/WriteHistory.h.
  void RecordWrite(const char* operation, WriteOutcome result, const std::filesystem::path& edsFile = {});
  // The end of a configuration window's finish: recorded when online.
  void RecordFinish(FinishResult result, const std::filesystem::path& edsFile);
  // The PC's local date and time (replaced by tests that pin the dates).
  std::function<LocalDateTime()> Now;

  // Exit question answered; false keeps the window.
  bool ConfirmExit();

  // The configuration windows were left: the window comes back where it was,
  // without the progress of the operation that ended there.
  void ShowAgain();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class StatusOperator;

  void BuildControls();
  void BuildMenus();
  void StartUp();
  SerialLink& Logged(SerialLink& link);
  // What the window shows after a Connect that found the rack.
  void ShowConnected();
  void HideForConfiguration();
  // The main window's progress bar, from the operations' reports.
  void ShowOperationProgress(const std::string& phase, std::size_t done, std::size_t total);
  void OnApplicationSelected(int index);
  void OnOnlineOfflineSelected(int index);
  void SetOptionChecked(QRadioButton* on, QRadioButton* off);

  // Slot panel.
  void OnSlotPressed(int slot, Qt::MouseButton button);
  void OnSlotHovered(int slot);
  // Draws the slot buttons and marks as the slot panel has them, then does its effects.
  void ApplySlotPanel(const SlotPanelEffects& effects);
  void ShowSlotInformation(int slot);
  void ClearRangePanel();
  void ShowChannelRangesFor(int slot);
  void ShowRangeRowAvailability();
  void OnChannelRowChosen(int row);
  void OnSetRanges();

  // Where the rack shown comes from, under it ("Read by Connect at 14:35:07
  // from COM 1"); after a Connect that did not reach the controller, that
  // the rack is the earlier Connect's.
  void ShowRackSource(const QString& text);
  // Runs a controller operation of this window: a message of a failure
  // before it took the controller (the port refused) says that the rack
  // shown is the earlier Connect's, and so does the line under the rack.
  template <typename Operation>
  auto WithEarlierRackNoted(Operation operation);
  // Says why a slot shows no range list, or no module, in the range frame.
  void ShowRangeNote(const QString& text);

  // Enables the rack file actions for what the window holds now.
  void UpdateRackActions();
  // Shows the rack a rack file put into the state, offline.
  void ShowOpenedRack(const RackFile& rack);
  // The settings held now, to put back if the configuration is left without
  // a finish; none when nothing is held (the windows load them afresh).
  std::shared_ptr<const RackFile> SettingsToPutBack() const;

  SharedState& state_;
  // Declared before link_, which may be the one made here.
  std::unique_ptr<ConsoleLog> ownLog_;
  std::unique_ptr<LoggingLink> ownLogging_;
  LoggingLink* logging_ = nullptr;
  SerialLink& link_;
  Operator& person_;
  std::unique_ptr<StatusOperator> statusOperator_;
  // What the write being made showed and saved, for its history entry.
  std::vector<std::string> shownChangeList_;
  std::optional<std::filesystem::path> savedBackup_;
  std::string portMapDescription_;
  SlotPanel slotPanel_;

 public:
  // The class names of the "Module Information" frame, by module class.
  std::array<std::string, 8> KindNames{};

 private:
  // Controls, each with the documented name it carries as objectName (an
  // array's controls add "_" and their index).
  QGroupBox* hardwareFrame_ = nullptr;                 // Frame1
  QGroupBox* rackFrame_ = nullptr;                     // Frame2
  RackView* rackView_ = nullptr;                       // RackView
  std::array<QPushButton*, 8> slotButtons_{};          // Slot
  std::array<RackPictureView*, 4> rackPictures_{};     // Trellis
  std::array<QLabel*, 8> slotNameLabels_{};            // MousePoint
  QGroupBox* modeFrame_ = nullptr;                     // SettingStates
  std::array<QRadioButton*, 2> modeButtons_{};         // OnOffline
  QGroupBox* applicationFrame_ = nullptr;              // ApplicationLayerFrame
  std::array<QRadioButton*, 2> applicationButtons_{};  // ApplicationSelect
  QGroupBox* hardwareStateFrame_ = nullptr;            // CANParameterRegion
  QLineEdit* firmwareBox_ = nullptr;                   // FirmwareVer
  QLineEdit* baudBox_ = nullptr;                       // CANBaud
  QLineEdit* nodeIdBox_ = nullptr;                     // CANNodeId
  QGroupBox* communicationFrame_ = nullptr;            // CommunicationRegion
  QComboBox* portList_ = nullptr;                      // ComPort
  QPushButton* connectButton_ = nullptr;               // Connect
  QLineEdit* statusBox_ = nullptr;                     // CommunicationState
  QProgressBar* progressBar_ = nullptr;                // OperationProgress
  QLabel* edsFileLink_ = nullptr;                      // EdsFileLink
  QLabel* rackSource_ = nullptr;                       // RackSource
  QLabel* rangeNote_ = nullptr;                        // RangeNote
  QPushButton* buildEdsButton_ = nullptr;              // WriteEDS
  QPushButton* exitButton_ = nullptr;                  // EixtProgram
  QGroupBox* rangeFrame_ = nullptr;                    // ConfigurationRegion
  QGroupBox* moduleInfoFrame_ = nullptr;               // ModuleInfo
  QLabel* moduleTypeLabel_ = nullptr;                  // ModuleTypeLab
  QLabel* channelCountLabel_ = nullptr;                // ChannelNumberLab
  QLineEdit* moduleTypeBox_ = nullptr;                 // ModuleTypeText
  QLineEdit* channelCountBox_ = nullptr;               // ChannelNumberText
  std::array<QLabel*, 10> rangeLabels_{};              // SettingChannel
  std::array<QComboBox*, 10> rangeLists_{};            // ChannelValue
  QPushButton* setRangesButton_ = nullptr;             // SettingParameter
  QAction* exitAction_ = nullptr;                      // ExitProgram
  QAction* timeOutAction_ = nullptr;                   // TimeOutSetting
  QAction* connectAction_ = nullptr;                   // ConnectButton
  QAction* resetEepromAction_ = nullptr;               // ResetEEPROMButton
  QAction* restoreEepromAction_ = nullptr;             // RestoreEEPROMButton
  QAction* consoleLogAction_ = nullptr;                // ConsoleLogButton
  QAction* aboutAction_ = nullptr;                     // About
  QAction* openRackAction_ = nullptr;                  // OpenRack
  QAction* saveRackAction_ = nullptr;                  // SaveRackAs
  QAction* writeRackAction_ = nullptr;                 // WriteRackToController

  QWidget* background_ = nullptr;  // MainBackground
  bool exitConfirmed_ = false;
  bool placedOnScreen_ = false;
  // Where the window was when the configuration windows took its place.
  QPoint placeBeforeConfiguration_;
  bool hiddenForConfiguration_ = false;
  // The status text the EDS file link belongs to; another status hides it.
  QString edsLinkStatus_;
  // Said with a failure before the operation took the controller, while the
  // rack shown is still an earlier Connect's.
  std::string earlierRackNote_;
  bool earlierRackNoteShown_ = false;
  // When and where the rack shown was read ("14:35:07", "COM 1").
  QString connectedAt_;
  QString connectedPort_;
  // Serial modules Connect read a name of that the catalogue does not know,
  // by slot ("SX999"); empty for the others.
  std::array<std::string, 8> unknownSerialNames_{};
  bool fillingRanges_ = false;
  bool settingOptions_ = false;
  QPointer<ConsoleLogWindow> consoleLogWindow_;
  // The settings held when Build EDS File opened the configuration windows,
  // put back when they are left without a finish (Back). Only while they are open.
  // (Held by pointer so this header needs only RackFile's declaration.)
  std::shared_ptr<const RackFile> settingsAtBuild_;
  // Last, so the windows go before what they may reach of this one.
  OpenWindows openWindows_;
};

}  // namespace fieldset
