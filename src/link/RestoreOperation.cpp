#include "link/RestoreOperation.h"

namespace fieldset {

OperationResult RestoreEeprom(Console& console, Operator& op, std::uint8_t portNumber,
                              const EepromBackup& backup, RackMismatch mismatch,
                              const DescribeChangesFunction& describeChanges) {
  SharedState& state = console.state();
  if (state.Busy) return OperationResult::NotStarted;
  // The rack first: the words of a backup mean something only in its own rack.
  const OperationResult connected = Connect(console, op, portNumber);
  if (connected != OperationResult::Done) return connected;
  if (const auto difference = FirstRackDifference(backup, state)) {
    switch (mismatch) {
      case RackMismatch::Refuse:
        op.SetStatus("EEPROM is not restored");
        op.ShowMessage(difference->Message());
        return OperationResult::Failed;
      case RackMismatch::Ask:
        if (!op.AskYesNo(difference->Message() + ". Restore the backup all the same?", "Restore EEPROM")) {
          op.SetStatus("EEPROM is not restored");
          return OperationResult::NotStarted;
        }
        break;
      case RackMismatch::Force:
        break;
    }
  }

  if (!ConfirmWrite(op, describeChanges, state)) return OperationResult::Cancelled;

  const OperationResult opened = OpenControllerPort(console.link(), op, portNumber);
  if (opened != OperationResult::Done) return opened;
  state.Busy = true;
  op.OperationStarted();
  op.SetStatus("Restoring EEPROM");
  const EepromCheck check = RestoreEepromBackup(console, op, backup);
  console.link().Close();
  state.Busy = false;
  state.RackKnown = false;
  if (!check.Ok()) {
    op.SetStatus("EEPROM is not restored");
    op.ShowMessage(check.Message());
    return OperationResult::Failed;
  }
  const OperationResult reconnected = Connect(console, op, portNumber);
  if (reconnected == OperationResult::Done) op.SetStatus(RestoredStatus);
  return reconnected;
}

}  // namespace fieldset
