// The main window's part of the history of writes: one entry per write to
// the controller, whatever its end, with the port, the change list shown,
// the backup saved and the EDS file written.

#include "shell/ui/MainWindowHistory.h"

#include <QLineEdit>

#include "link/OperationLog.h"
#include "shell/ui/MainWindow.h"

namespace fieldset {

WriteOutcome HistoryOutcome(OperationResult result) {
  switch (result) {
    case OperationResult::Done:
      return WriteOutcome::Done;
    case OperationResult::Cancelled:
      return WriteOutcome::Cancelled;
    case OperationResult::NotStarted:
    case OperationResult::Failed:
      return WriteOutcome::Failed;
  }
  return WriteOutcome::Failed;
}

WriteOutcome HistoryOutcome(FinishResult result) {
  switch (result) {
    case FinishResult::Done:
      return WriteOutcome::Done;
    case FinishResult::Cancelled:
      return WriteOutcome::Cancelled;
    case FinishResult::NotStarted:
    case FinishResult::Failed:
    case FinishResult::FileFailed:
      return WriteOutcome::Failed;
  }
  return WriteOutcome::Failed;
}

void MainWindow::RecordWrite(const char* operation, WriteOutcome result,
                             const std::filesystem::path& edsFile) {
  // What the next write shows and saves is its own.
  const std::vector<std::string> changes = std::exchange(shownChangeList_, {});
  const std::optional<std::filesystem::path> backup = std::exchange(savedBackup_, std::nullopt);
  if (HistoryFile.empty()) return;
  HistoryEntry entry;
  const int number = SelectedPortNumber();
  entry.Port = "COM " + std::to_string(number);
  if (PortDevice)
    if (const auto device = PortDevice(number)) entry.Device = *device;
  entry.NodeId = state_.Rack.NodeId;
  entry.Application = state_.Session.SelectedApplication == Application::CANopen ? "CANopen" : "DeviceNet";
  entry.Operation = operation;
  entry.Result = result;
  // The status line says why a write stopped.
  if (result != WriteOutcome::Done) entry.Message = statusBox_->text().toStdString();
  entry.Changes = changes;
  if (backup) entry.BackupFile = std::filesystem::absolute(*backup).string();
  if (result == WriteOutcome::Done && !edsFile.empty())
    entry.EdsFile = std::filesystem::absolute(edsFile).string();
  if (const std::string error = fieldset::RecordWrite(HistoryFile, entry); !error.empty())
    LogNote(link_, "history of writes not kept: " + error);
}

void MainWindow::RecordFinish(FinishResult result, const std::filesystem::path& edsFile) {
  // Offline a finish writes the EDS file alone: no write to a controller.
  if (!OnlineSelected()) return;
  RecordWrite(HistoryFinish, HistoryOutcome(result), edsFile);
}

}  // namespace fieldset
