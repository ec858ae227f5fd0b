#pragma once
// "DNSEDS": the second and last DeviceNet configuration window. The user
// picks the data of the poll, bit-strobe and COS/cyclic connections, the
// default connection and the two texts of the EDS header; "Finish" stores
// the configuration in the controller and writes the EDS file. A thin shell
// over ConnectionSettings and FinishDeviceNet.

#include <QWidget>
#include <array>

#include "devicenet/ConnectionSettings.h"
#include "widgets/ConfigurationContext.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace fieldset {
class StatusLine;
}

namespace fieldset {

class ConnectionWindow : public QWidget {
 public:
  explicit ConnectionWindow(const ConfigurationContext& context);

  // Creates the window fresh (the lists reflect the assemblies as they are
  // now), shows the messages of its opening and shows it, not modal.
  static ConnectionWindow* Open(const ConfigurationContext& context);
  // The open connection window, or nullptr.
  static ConnectionWindow* Find(const OpenWindows& windows);

  // Closes without showing another window (program exit).
  void CloseQuietly();

  // Event handlers, public so tests reach them as a person would.
  void ChooseProduced(int kind, int position);
  void ChooseConsumed(int kind, int position);
  void Finish();

  bool Finished() const { return finished_; }
  const ConnectionSettings& Settings() const { return settings_; }

 private:
  // Controls, each with the documented name it carries as objectName (an
  // array's controls add "_" and their index).
  std::array<QGroupBox*, 3> connectionFrames_{};   // InfoFrame: "Poll Info", "Strobe Info", "COS/Cyclic Info"
  std::array<QComboBox*, 3> producedLists_{};      // InpPut
  std::array<QComboBox*, 3> consumedLists_{};      // OutPut
  QGroupBox* defaultFrame_ = nullptr;              // DefaultIOFrame
  std::array<QRadioButton*, 4> defaultButtons_{};  // IO_Info
  QGroupBox* edsTextFrame_ = nullptr;              // EdsInfoFrame
  std::array<QLineEdit*, 2> edsTextBoxes_{};       // EDSInfo
  QPushButton* applicationViewButton_ = nullptr;   // AppObj
  QPushButton* assemblyViewButton_ = nullptr;      // ShowSettingResult
  QPushButton* finishButton_ = nullptr;            // FinishDeviceSet
  // The finish's progress while it writes.
  QProgressBar* finishProgress_ = nullptr;  // FinishProgress
  StatusLine* finishStatus_ = nullptr;      // FinishStatus
  QPushButton* backButton_ = nullptr;       // BackButton

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void Refresh();
  void ShowMessages(const std::vector<UserMessage>& messages);

  ConfigurationContext context_;
  ConnectionSettings settings_;
  bool finished_ = false;
  bool quiet_ = false;
};

}  // namespace fieldset
