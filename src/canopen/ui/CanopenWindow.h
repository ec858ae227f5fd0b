#pragma once
// "EDS File Information": the CANopen configuration window. The user sets
// error control (heartbeat or node guarding), the synchronous window, the
// time stamp protocol and the two texts of the EDS file; "Finish" stores the
// configuration in the controller (online) and writes the EDS file. A thin
// shell over the CANopen parameters and FinishPDO.

#include <QPointer>
#include <QWidget>
#include <array>

#include "canopen/CanopenFinish.h"
#include "widgets/ConfigurationContext.h"

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace fieldset {
class StatusLine;
}

namespace fieldset {

class DeviceObjectView;
class ModuleInfoWindow;
class PdoResultView;

// Shows the window (not modal); its closing shows the main window again.
void OpenCanopenWindow(const ConfigurationContext& context);
// Closes it and every view it opened, without writing anything.
void CloseCanopenWindows(OpenWindows& windows);

class CanopenWindow : public QWidget {
 public:
  explicit CanopenWindow(const ConfigurationContext& context);

  // The open CANopen window, or nullptr. There is at most one.
  static CanopenWindow* Find(const OpenWindows& windows);

  // Operations named as the other windows know them.
  void RxPDODef();
  void TxPDODef();
  FinishResult FinishPDOLoad();
  FinishResult FinishPDO();
  void ProcessError();

  // Event handlers, public so tests reach them as a person would.
  void ChooseErrorControl(int option);  // 1 heartbeat, 0 node guarding
  void ChooseTimeStamp(int option);     // 1 time stamp protocol, 0 none
  void Finish();
  void Back();
  // Closes without showing the main window (program exit).
  void CloseQuietly();

  // The views opened from this window, or nullptr.
  PdoResultView* PdoView() const;
  DeviceObjectView* DeviceView() const;
  ModuleInfoWindow* ModuleView() const;

 private:
  // Controls, each with the documented name it carries as objectName (an
  // array's controls add "_" and their index).
  QGroupBox* edsTextFrame_ = nullptr;                // EDSRegion
  std::array<QLineEdit*, 2> edsTextBoxes_{};         // EDSInfo: 0 description, 1 created by
  QGroupBox* syncFrame_ = nullptr;                   // SyncFrame
  QLineEdit* syncWindowBox_ = nullptr;               // SYNC_t
  QGroupBox* timeStampFrame_ = nullptr;              // TimeFrame
  std::array<QRadioButton*, 2> timeStampButtons_{};  // TimeStamp: 0 "None (default)", 1 "Time Stamp Protocol"
  QGroupBox* errorControlFrame_ = nullptr;           // ErrControlFrame
  std::array<QRadioButton*, 2>
      errorControlButtons_{};  // ErrControl: 0 "Node Guarding Protocol", 1 "Heartbeat Protocol"
  std::array<QGroupBox*, 2> parameterFrames_{};  // ParameterSetting_frame: 0 node guarding, 1 heartbeat
  QLineEdit* heartbeatBox_ = nullptr;            // Heartbeat_T
  std::array<QLineEdit*, 2> guardingBoxes_{};    // GuardTime_T: 0 guard time, 1 life factor
  QPushButton* pdoViewButton_ = nullptr;         // ShowSettingResult
  QPushButton* deviceViewButton_ = nullptr;      // ShowObjDictionary
  QPushButton* moduleViewButton_ = nullptr;      // ShowBrix
  QPushButton* backButton_ = nullptr;            // BackButton
  QPushButton* finishButton_ = nullptr;          // FinishButton
  // The finish's progress while it writes.
  QProgressBar* finishProgress_ = nullptr;  // FinishProgress
  StatusLine* finishStatus_ = nullptr;      // FinishStatus

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void Load();
  void ShowPdoView();
  void ShowDeviceView();
  void ShowModuleView();
  void CloseViews();

  ConfigurationContext context_;
  SharedState& state_;
  QPointer<PdoResultView> pdoView_;
  QPointer<DeviceObjectView> deviceView_;
  QPointer<ModuleInfoWindow> moduleView_;
  bool finishing_ = false;
  // Finish took the parameters (whether or not the controller was reached).
  bool finished_ = false;
  bool quiet_ = false;
};

}  // namespace fieldset
