/*
 * Restores a backup by checking first that it holds a whole image, then handing the write to the
 * shared write sequence with a rack check built from BackupDifferences. On success, a closing
 * Connect reuses every word already read or written. That Connect reports through a StatusKeeper,
 * so a failure can quote its last status line. Each early return leaves Result at the value that
 * tells the caller how far things got.
 */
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
  // SetStatus is the only call intercepted; `last` stays empty if Connect sets no status.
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

// This builds a scratch rack from the slot count and models found, so the comparison can run
// through the SharedState overload.
std::optional<RackDifference> FirstRackDifference(const EepromBackup& backup, const ControllerIdentity& found) {
  SharedState rack;
  TakeModelNames(rack, found.SlotCount, found.Models);
  return FirstRackDifference(backup, rack);
}

std::vector<std::string> BackupDifferences(const EepromBackup& backup, const ControllerReads& found) {
  std::vector<std::string> differences;
  // With no identity read, nothing is compared and the list stays empty.
  if (!found.Identity) return differences;
  if (const auto rack = FirstRackDifference(backup, *found.Identity)) differences.push_back(rack->Message());
  // The node switches read alike only under one application: the backup's.
  if (found.Identity->App == backup.App && found.Identity->NodeId != backup.NodeId)
    differences.push_back("the backup is of node " + std::to_string(backup.NodeId) + ", the controller is node " +
                          std::to_string(found.Identity->NodeId));
  // A stored image names its application; an erased one names none.
  const auto header = found.Words.At(0, Block0ImageAddress);
  const auto kind = found.Words.At(0, Block0ImageAddress + 8);
  // The image counts as stored only when the header's top 16 bits equal 436. Bits 8 to 15 of the
  // word 8 bytes later then name the application: 0 is CANopen and any other value DeviceNet. For
  // example, a kind of 0x00000100 gives stored 1, which means DeviceNet.
  if (header && kind && *header >> 16 == 436) {
    const unsigned stored = (*kind >> 8) & 0xFF;
    const Application holds = stored == 0 ? Application::CANopen : Application::DeviceNet;
    if (holds != backup.App)
      differences.push_back(std::string("the backup is a ") +
                            (backup.App == Application::CANopen ? "CANopen" : "DeviceNet") +
                            " configuration, the controller holds a " +
                            (holds == Application::CANopen ? "CANopen" : "DeviceNet") + " one");
  }
  return differences;
}

std::string WholeImageProblem(const EepromBackup& backup) {
  EepromWords words;
  words.Apply(backup.Blocks);
  // The backup's blocks go into a fresh word map, and both header words, at the image address and
  // 4 bytes after it, must be present.
  if (!words.Has(0, Block0ImageAddress) || !words.Has(0, Block0ImageAddress + 4))
    return "The backup holds no whole image (block 0, addresses 40 and 44, the image's header, are missing); "
           "nothing is written";
  // The word counts for blocks 0, 1 and 2 come from those two header words.
  const ImageWordCounts stored =
      StoredImageWords(*words.At(0, Block0ImageAddress), *words.At(0, Block0ImageAddress + 4));
  // A header that vouches for an image: every word it names must be there.
  if (*words.At(0, Block0ImageAddress) >> 16 == 436 &&
      (!words.Stretch(0, Block0ImageAddress, stored.Block0) || !words.Stretch(1, 0, stored.Block1) ||
       !words.Stretch(2, 0, stored.Block2)))
    return "The backup holds only part of the image its header names; nothing is written";
  // An empty result means the image is restorable. A header whose top half is not 436 passes with
  // only its two words.
  return {};
}

RestoreResult RestoreEeprom(SharedState& state, Console& console, Operator& op, const EepromBackup& backup,
                            const RestoreRequest& request) {
  RestoreResult result;
  // While another operation runs, the result is NotStarted and nothing is shown.
  if (state.Operation.Busy) return result;
  // This check runs before the write sequence starts, so a partial backup never reaches the
  // controller.
  if (const std::string problem = WholeImageProblem(backup); !problem.empty()) {
    op.SetStatus("EEPROM is not restored");
    op.ShowMessage(problem, {}, Operator::Icon::Warning);
    result.Result = OperationResult::Failed;
    return result;
  }

  WriteSteps steps;
  steps.App = backup.App;
  steps.Incoming = RestorableRuns(backup);
  steps.WritingStatus = "Restoring EEPROM";
  steps.Announce = true;
  // The words of a backup mean something only in its own rack, on its own
  // node, under its own application: a difference is refused, asked about,
  // or written all the same, as the request says.
  steps.CheckStored = [&](const ControllerReads& found) -> RackVerdict {
    const std::vector<std::string> differences = BackupDifferences(backup, found);
    if (differences.empty()) return RackVerdict::Accept();
    std::string text = "The backup does not match the controller: ";
    // The differences are joined with "; ": ["x", "y"] gives "...: x; y".
    for (std::size_t i = 0; i < differences.size(); ++i) text += (i == 0 ? "" : "; ") + differences[i];
    // Refuse returns the joined text as the verdict. Ask puts it to the person: a no sets the
    // status and returns Declined with no text, while a yes falls through, as Force does, to
    // Accept.
    switch (request.Mismatch) {
      case RackMismatch::Refuse:
        return {RackVerdict::Kind::Refuse, text};
      case RackMismatch::Ask:
        if (!op.AskYesNo(text + ". Restore the backup all the same?", "Restore EEPROM")) {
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
  // The caller's ControllerReads receives every read the sequence made, whatever the outcome.
  if (request.Reads) *request.Reads = written.Reads;
  switch (written.Outcome) {
    // Both outcomes leave Result at NotStarted.
    case WriteOutcome::NotStarted:
    case WriteOutcome::Declined:
      return result;
    case WriteOutcome::Cancelled:
      result.Result = OperationResult::Cancelled;
      return result;
    case WriteOutcome::Failed:
      // After a partial write the status the sequence set stays; either way the rack is marked as
      // not known.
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
  // The keeper wraps op, so every message still reaches the person while the last status line is
  // kept.
  StatusKeeper keeper(op);
  // Passing written.Reads lets Connect read only the words neither phase has read.
  result.ClosingConnect = Connect(state, console, keeper, request.PortNumber, &written.Reads);
  if (result.ClosingConnect == OperationResult::Done) {
    op.SetStatus(RestoredStatus);
  } else {
    MarkRackKnown(state, false);
    // For example, "EEPROM is restored and verified; the Connect after it failed: Timeout". Result
    // stays Done, because the restore itself stands.
    result.ClosingFailure = "EEPROM is restored and verified; the Connect after it failed" +
                            (keeper.last.empty() ? std::string() : ": " + keeper.last);
    op.SetStatus(result.ClosingFailure);
  }
  return result;
}

}  // namespace fieldset
