// The main window's rack file actions: "Open Rack…", "Save Rack As…" and
// "Write Rack to Controller", and the settings put back when the
// configuration windows are left with Back.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/EchoText.h"
#include "files/RackFileJson.h"
#include "link/OperationLog.h"
#include "modules/ui/OfflineWindow.h"
#include "rack/RackApply.h"
#include "rack/RackCapture.h"
#include "rack/RackFinish.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MainWindowContext.h"
#include "widgets/ProgressDisplay.h"
#include "widgets/WindowFinishRequest.h"

namespace fieldset {

namespace {

constexpr const char* kOpenTitle = "Open Rack";
constexpr const char* kSaveTitle = "Save Rack As";
constexpr const char* kWriteTitle = "Write Rack to Controller";
constexpr const char* kRefused = "The rack file is refused: ";
constexpr const char* kNotWritten = "The rack is not written";

// What applying a rack file would tell the person as the configuration
// windows open (PDOs left out of full tables and the like) is told when they
// do open; applying it again is silent.
class QuietOperator : public Operator {
 public:
  void ShowMessage(const std::string&, const std::string&, Icon) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  bool AskOkCancel(const std::string&, const std::string&) override { return false; }
  bool ConfirmChanges(const std::vector<std::string>&) override { return false; }
  void SetStatus(const std::string&) override {}
};

std::string Shown(const std::filesystem::path& file) {
  return EscapeText(file.string());
}

// Why a rack file of `rack` could not be opened again (empty: it could).
// What a controller's switches say need not fit the application chosen in
// the window (a baud code beyond the list, shown as "Error").
std::string ReopenFault(const RackFile& rack) {
  const RackFileResult read = ReadRackFile(RackFileJson(rack));
  if (!read.rack) return read.error;
  SharedState trial;
  ResetAtStartup(trial);
  QuietOperator quiet;
  return ApplyRackFile(trial, *read.rack, RackTarget::Offline, quiet).message;
}

}  // namespace

void MainWindow::UpdateRackActions() {
  const bool idle = !state_.Operation.Busy;
  openRackAction_->setEnabled(idle);
  saveRackAction_->setEnabled(idle && state_.Rack.RackKnown);
  writeRackAction_->setEnabled(idle && state_.Rack.RackKnown && !state_.Session.OfflineMode && OnlineSelected());
}

void MainWindow::OpenRack() {
  if (state_.Operation.Busy || !askRackFile) return;
  const std::filesystem::path file = askRackFile(RackFileQuestion::Open);
  if (!file.empty()) OpenRackFrom(file);
}

void MainWindow::SaveRackAs() {
  if (state_.Operation.Busy || !state_.Rack.RackKnown || !askRackFile) return;
  const std::filesystem::path file = askRackFile(RackFileQuestion::Save);
  if (!file.empty()) SaveRackTo(file);
}

void MainWindow::WriteRackToController() {
  if (state_.Operation.Busy || !askRackFile) return;
  const std::filesystem::path file = askRackFile(RackFileQuestion::Write);
  if (!file.empty()) WriteRackFrom(file);
}

bool MainWindow::OpenRackFrom(const std::filesystem::path& file) {
  if (state_.Operation.Busy) return false;
  const RackFileResult read = LoadRackFile(file);
  if (!read.rack) {
    op().ShowMessage(kRefused + read.error, kOpenTitle, Operator::Icon::Warning);
    return false;
  }
  // All or nothing: the state changes only when the whole file applies.
  QuietOperator quiet;
  const RackApplyResult applied = ApplyRackFile(state_, *read.rack, RackTarget::Offline, quiet);
  if (!applied.Applied()) {
    op().ShowMessage(kRefused + Shown(file) + ": " + applied.message, kOpenTitle, Operator::Icon::Warning);
    return false;
  }
  ShowOpenedRack(*read.rack);
  ShowRackSource("Opened from " + QString::fromStdWString(std::filesystem::absolute(file).wstring()));
  op().SetStatus("Rack opened from " + file.string());
  statusBox_->setToolTip(QString::fromStdString(file.string()));
  return true;
}

void MainWindow::ShowOpenedRack(const RackFile& rack) {
  if (closeOfflineWindow) closeOfflineWindow(*this);
  // The options and controls as choosing "Offline" and saving the offline
  // window leave them.
  SetOptionChecked(modeButtons_[1], modeButtons_[0]);
  const int layer = rack.application == Application::CANopen ? 0 : 1;
  SetOptionChecked(applicationButtons_[layer], applicationButtons_[1 - layer]);
  portList_->setEnabled(false);
  connectButton_->setEnabled(false);
  nodeIdBox_->setReadOnly(true);
  for (int r = 0; r < 8; ++r) rangeLists_[r]->setEnabled(false);
  setRangesButton_->setEnabled(false);
  ShowRangeRowAvailability();
  // A slot given a module the catalogue cannot identify shows, as after the
  // offline window's save.
  std::array<bool, 8> givenModule{};
  for (std::size_t s = 0; s < rack.modules.size() && s < givenModule.size(); ++s)
    givenModule[s] = rack.modules[s] != "None";
  ShowOfflineRack(givenModule, OfflineFirmwareText);
}

bool MainWindow::SaveRackTo(const std::filesystem::path& file) {
  if (state_.Operation.Busy) return false;
  if (!state_.Rack.RackKnown) {
    op().SetStatus("Connect to Trellis first");
    return false;
  }
  const RackFile rack = CaptureRackFile(state_);
  // A file that could not be opened again is not written.
  if (const std::string fault = ReopenFault(rack); !fault.empty()) {
    op().SetStatus("The rack is not saved");
    op().ShowMessage("The rack cannot be saved as a rack file: " + fault, kSaveTitle,
                     Operator::Icon::Warning);
    return false;
  }
  const FileWriteResult written = SaveRackFile(file, rack);
  if (!written.Ok) {
    op().SetStatus("The rack is not saved");
    op().ShowMessage(written.Error, kSaveTitle, Operator::Icon::Warning);
    return false;
  }
  op().SetStatus("Rack saved as " + file.string());
  statusBox_->setToolTip(QString::fromStdString(std::filesystem::absolute(file).string()));
  return true;
}

bool MainWindow::WriteRackFrom(const std::filesystem::path& file) {
  // Offline there is no controller to write to.
  if (state_.Operation.Busy || !OnlineSelected()) return false;
  // The file is judged whole before anything is sent.
  const RackFileResult read = LoadRackFile(file);
  if (!read.rack) {
    op().SetStatus(kNotWritten);
    op().ShowMessage(kRefused + read.error, kWriteTitle, Operator::Icon::Warning);
    return false;
  }
  const RackFile& rack = *read.rack;
  // The controller is read again, with the file's application: what it holds
  // now is what the file is applied to.
  const int layer = rack.application == Application::CANopen ? 0 : 1;
  SetOptionChecked(applicationButtons_[layer], applicationButtons_[1 - layer]);
  OnApplicationSelected(layer);
  // This Connect is the write's own read: the finish reads only what it lacks.
  ControllerReads reads;
  Connect(&reads);
  if (!state_.Rack.RackKnown) return false;
  if (const std::string difference = RackModuleDifference(state_, rack); !difference.empty()) {
    op().SetStatus(kNotWritten);
    op().ShowMessage(difference, kWriteTitle, Operator::Icon::Warning);
    return false;
  }
  // What Connect read, shown again when the person cancels at the change list.
  const SharedState connected = state_;
  const RackApplyResult applied = ApplyRackFile(state_, rack, RackTarget::Controller, op());
  if (!applied.Applied()) {
    op().SetStatus(kNotWritten);
    op().ShowMessage(kRefused + Shown(file) + ": " + applied.message, kWriteTitle, Operator::Icon::Warning);
    return false;
  }
  // Connect showed the application the controller held; the file's is the
  // one written, and the node switches read as it decodes them.
  SetOptionChecked(applicationButtons_[layer], applicationButtons_[1 - layer]);
  OnApplicationSelected(layer);
  baudBox_->setText(QString::fromStdString(BaudDisplayText(state_)));
  nodeIdBox_->setText(QString::number(state_.Rack.NodeId));

  // The finish the windows' Finish runs: backup, "Changes to the controller", write, read-back.
  FinishRequest request = WindowFinishRequest(ContextOf(*this), rack.application);
  request.Reads = &reads;
  // The window stays live while the controller answers; nothing in it may
  // start another operation meanwhile.
  DisableForOperation();
  FinishResult result;
  {
    const ProgressEnds ends(progressBar_);
    LoggedOperation logged(link_, rack.application == Application::CANopen
                                      ? "Write Rack to Controller (CANopen)"
                                      : "Write Rack to Controller (DeviceNet)");
    LogNote(link_, "rack file " + file.string());
    Console console(state_.Link, link_);
    result = FinishRack(state_, console, op(), request);
    logged.Outcome(OutcomeText(result));
  }
  RecordWrite(HistoryWriteRack, HistoryOutcome(result), RackEdsFile(state_, request.EdsFolder));
  RestoreIdleState();
  if (result == FinishResult::Cancelled) {
    // Nothing was written: the main window shows the controller as Connect read it.
    state_ = connected;
    ShowConnected();
    op().SetStatus(WriteCancelledStatus);
    return false;
  }
  if (result == FinishResult::Done) EdsFileWritten(RackEdsFile(state_, request.EdsFolder));
  return result == FinishResult::Done;
}

std::shared_ptr<const RackFile> MainWindow::SettingsToPutBack() const {
  if (!state_.Settings.SettingsHeld) return nullptr;
  return std::make_shared<const RackFile>(CaptureRackFile(state_));
}

void MainWindow::ConfigurationLeft() {
  const std::shared_ptr<const RackFile> held = std::exchange(settingsAtBuild_, nullptr);
  // Nothing held: the windows and "Save Rack As…" load the settings afresh.
  if (!held) return;
  QuietOperator quiet;
  const RackTarget target = state_.Session.OfflineMode ? RackTarget::Offline : RackTarget::Controller;
  if (!ApplyRackFile(state_, *held, target, quiet).Applied()) HoldChosenSettings(state_, false);
}

}  // namespace fieldset
