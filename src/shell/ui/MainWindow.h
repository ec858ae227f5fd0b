#pragma once
// "General Setting": the program's home. It owns the serial link, the port
// list, the application and online/offline options, the rack with its slot
// buttons, the range panel and the status line.

#include <QMainWindow>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/DateTime.h"
#include "base/EdsFormat.h"
#include "base/SharedState.h"
#include "link/Operator.h"
#include "link/SerialLink.h"
#include "modules/SlotPanel.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fieldset {

class RackPictureView;
class RackView;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(SharedState& state, SerialLink& link, Operator& person, std::string portMapDescription = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  SharedState& state() { return state_; }
  SerialLink& link() { return link_; }
  // Messages and questions of every operation; the status part writes the status box.
  Operator& op();

  // Gives the controls back after a failed or finished operation.
  void RestoreIdleState();
  // The port number of the selected port-list entry, 0 when the list is empty.
  std::uint8_t SelectedPortNumber() const;
  bool OnlineSelected() const;
  // Selects "Online", as the person would (the offline window's way back).
  void SelectOnline();

  // Which slot is highlighted and which selected.
  const SlotPanel& slotPanel() const { return slotPanel_; }

  // Shows what the shared state says about the rack after Connect or the offline save.
  void ShowRack();
  void HideRackAndPanel();
  void ClearHoverHighlight();
  // Disables what could start another controller operation.
  void DisableForOperation();

  // Operations behind the buttons and menu items.
  void Connect();
  void ResetEeprom();
  void BuildEdsFile();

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
  // The PC's local date and time (replaced by tests that pin the dates).
  std::function<LocalDateTime()> Now;

  // Exit question answered; false keeps the window.
  bool ConfirmExit();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class StatusOperator;

  void BuildControls();
  void BuildMenus();
  void StartUp();
  void ProbePorts();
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

  SharedState& state_;
  SerialLink& link_;
  Operator& person_;
  std::unique_ptr<StatusOperator> statusOperator_;
  std::string portMapDescription_;
  SlotPanel slotPanel_;

 public:
  // The class names of the "Module Information" frame, by module class.
  std::array<std::string, 8> KindNames{};

  // Controls; each member carries the name its objectName gives the control.
  QGroupBox* Frame1 = nullptr;
  QGroupBox* Frame2 = nullptr;
  RackView* rack = nullptr;
  std::array<QPushButton*, 8> Slot{};
  std::array<RackPictureView*, 4> Trellis{};
  std::array<QLabel*, 8> MousePoint{};
  QGroupBox* SettingStates = nullptr;
  std::array<QRadioButton*, 2> OnOffline{};
  QGroupBox* ApplicationLayerFrame = nullptr;
  std::array<QRadioButton*, 2> ApplicationSelect{};
  QGroupBox* CANParameterRegion = nullptr;
  QLineEdit* FirmwareVer = nullptr;
  QLineEdit* CANBaud = nullptr;
  QLineEdit* CANNodeId = nullptr;
  QGroupBox* CommunicationRegion = nullptr;
  QComboBox* ComPort = nullptr;
  QPushButton* ConnectBtn = nullptr;  // objectName "Connect"
  QLineEdit* CommunicationState = nullptr;
  QPushButton* WriteEDS = nullptr;
  QPushButton* EixtProgram = nullptr;
  QGroupBox* ConfigurationRegion = nullptr;
  QGroupBox* ModuleInfo = nullptr;
  QLabel* ModuleTypeLab = nullptr;
  QLabel* ChannelNumberLab = nullptr;
  QLineEdit* ModuleTypeText = nullptr;
  QLineEdit* ChannelNumberText = nullptr;
  std::array<QLabel*, 10> SettingChannel{};
  std::array<QComboBox*, 10> ChannelValue{};
  QPushButton* SettingParameter = nullptr;
  QAction* ExitProgram = nullptr;
  QAction* TimeOutSetting = nullptr;
  QAction* ConnectButton = nullptr;
  QAction* ResetEEPROMButton = nullptr;
  QAction* About = nullptr;

 private:
  bool exitConfirmed_ = false;
  bool fillingRanges_ = false;
  bool settingOptions_ = false;
};

}  // namespace fieldset
