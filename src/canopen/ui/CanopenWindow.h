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
#include "shell/ui/ConfigurationContext.h"

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace fieldset {

class DeviceObjectView;
class ModuleInfoWindow;
class PdoResultView;

// Shows the window (not modal); its closing shows the main window again.
void OpenCanopenWindow(const ConfigurationContext& context);
// Closes it and every view it opened, without writing anything.
void CloseCanopenWindows(const QObject& owner);

class CanopenWindow : public QWidget {
 public:
  explicit CanopenWindow(const ConfigurationContext& context);

  // The window started from `owner`, or nullptr. There is at most one.
  static CanopenWindow* Find(const QObject& owner);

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

  // Controls; each member carries the name its objectName gives the control.
  QGroupBox* EDSRegion = nullptr;
  std::array<QLineEdit*, 2> EDSInfo{};  // 0 description, 1 created by
  QGroupBox* SyncFrame = nullptr;
  QLineEdit* SYNC_t = nullptr;
  QGroupBox* TimeFrame = nullptr;
  std::array<QRadioButton*, 2> TimeStamp{};  // 0 "None (default)", 1 "Time Stamp Protocol"
  QGroupBox* ErrControlFrame = nullptr;
  std::array<QRadioButton*, 2> ErrControl{};  // 0 "Node Guarding Protocol", 1 "Heartbeat Protocol"
  std::array<QGroupBox*, 2> ParameterSetting_frame{};
  QLineEdit* Heartbeat_T = nullptr;
  std::array<QLineEdit*, 2> GuardTime_T{};  // 0 guard time, 1 life factor
  QPushButton* ShowSettingResult = nullptr;
  QPushButton* ShowObjDictionary = nullptr;
  QPushButton* ShowBrix = nullptr;
  QPushButton* BackButton = nullptr;
  QPushButton* FinishButton = nullptr;
  // The finish's progress while it writes.
  QProgressBar* FinishProgress = nullptr;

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
  bool quiet_ = false;
};

}  // namespace fieldset
