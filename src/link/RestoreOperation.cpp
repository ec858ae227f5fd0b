#include "link/RestoreOperation.h"

#include "link/Progress.h"
#include "link/WriteSequence.h"
#include "modules/RackChanges.h"

namespace fieldset {

namespace {
// Passes everything on, keeping the last status line: what a failed Connect
// said, for the line that says the restore stands all the same.
class StatusKeeper : public Operator {
 public:
  explicit StatusKeeper(Operator& inner) : inner_(inner) {}
  void ShowMessage(const std::string& text, const std::string& title, Icon icon) override {
    inner_.ShowMessage(text, title, icon);
  }
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string& title,
                             Icon icon) override {
    inner_.ShowMessageWithDetail(text, detail, title, icon);
  }
  bool AskYesNo(const std::string& text, const std::string& title) override { return inner_.AskYesNo(text, title); }
  bool AskOkCancel(const std::string& text, const std::string& title) override {
    return inner_.AskOkCancel(text, title);
  }
  bool ConfirmChanges(const std::vector<std::string>& lines) override { return inner_.ConfirmChanges(lines); }
  bool ConfirmErase(const std::vector<std::string>& lines) override { return inner_.ConfirmErase(lines); }
  void SetStatus(const std::string& text) override {
    last = text;
    inner_.SetStatus(text);
  }
  void OperationStarted() override { inner_.OperationStarted(); }
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    inner_.ReportProgress(phase, done, total);
  }
  std::string last;

 private:
  Operator& inner_;
};
}  // namespace

std::optional<RackDifference> FirstRackDifference(const EepromBackup& backup, const ControllerIdentity& found) {
  SharedState rack;
  TakeModelNames(rack, found.SlotCount, found.Models);
  return FirstRackDifference(backup, rack);
}

RestoreResult RestoreEeprom(SharedState& state, Console& console, Operator& op, const EepromBackup& backup,
                            const RestoreRequest& request) {
  RestoreResult result;
  if (state.Operation.Busy) return result;

  WriteSteps steps;
  steps.App = backup.App;
  steps.Incoming = RestorableRuns(backup);
  steps.WritingStatus = "Restoring EEPROM";
  steps.Announce = true;
  // The words of a backup mean something only in its own rack.
  steps.CheckRack = [&](const ControllerIdentity& found) -> RackVerdict {
    const auto difference = FirstRackDifference(backup, found);
    if (!difference) return RackVerdict::Accept();
    switch (request.Mismatch) {
      case RackMismatch::Refuse:
        return {RackVerdict::Kind::Refuse, difference->Message()};
      case RackMismatch::Ask:
        if (!op.AskYesNo(difference->Message() + ". Restore the backup all the same?", "Restore EEPROM")) {
          op.SetStatus("EEPROM is not restored");
          return {RackVerdict::Kind::Declined, {}};
        }
        break;
      case RackMismatch::Force:
        break;
    }
    return RackVerdict::Accept();
  };
  steps.Phase = PhaseRestore;
  steps.UnverifiedText =
      "Timeout after the whole backup was written back; the restore is not verified. Connect to check it.";
  steps.AlreadyHeldText = "The controller already holds this backup: nothing was written";
  WriteSequenceResult written =
      RunWriteSequence(state, console, op, steps,
                       {request.PortNumber, request.Now, request.SaveBackup, request.DescribeChanges, request.Reads});
  if (request.Reads) *request.Reads = written.Reads;
  switch (written.Outcome) {
    case WriteOutcome::NotStarted:
    case WriteOutcome::Declined:
      return result;
    case WriteOutcome::Cancelled:
      result.Result = OperationResult::Cancelled;
      return result;
    case WriteOutcome::Failed:
      if (!written.PartlyWritten) op.SetStatus("EEPROM is not restored");
      MarkRackKnown(state, false);
      result.Result = OperationResult::Failed;
      return result;
    case WriteOutcome::Written:
      break;
  }
  result.Result = OperationResult::Done;
  // What the controller now holds is known word for word: the Connect that
  // shows it reads only what neither phase has read.
  LoadBaudRateText(state, Application::CANopen);
  LoadBaudRateText(state, backup.App);
  StatusKeeper keeper(op);
  result.ClosingConnect = Connect(state, console, keeper, request.PortNumber, &written.Reads);
  if (result.ClosingConnect == OperationResult::Done) {
    op.SetStatus(RestoredStatus);
  } else {
    MarkRackKnown(state, false);
    result.ClosingFailure = "EEPROM is restored and verified; the Connect after it failed" +
                            (keeper.last.empty() ? std::string() : ": " + keeper.last);
    op.SetStatus(result.ClosingFailure);
  }
  return result;
}

}  // namespace fieldset
