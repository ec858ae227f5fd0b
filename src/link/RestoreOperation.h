#pragma once
// Restore EEPROM as one operation on the write sequence: the controller is
// named and what the restore replaces is read, the rack compared with the
// backup's, the change list put, that read kept as a backup of its own, the
// backup's words written back (marker last) and read back. The Connect at the
// end takes every word from what was read and written: what the program
// shows is what the controller now holds, with nothing read twice.

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "link/ChangeQuestion.h"
#include "link/Connect.h"
#include "link/ControllerReads.h"
#include "link/EepromBackup.h"

namespace fieldset {

// What happens when the rack found differs from the backup's.
enum class RackMismatch {
  Ask,     // the person decides (the windows)
  Refuse,  // the difference is reported, nothing is written (fieldset-cli)
  Force,   // written all the same (fieldset-cli --force)
};

inline constexpr const char* RestoredStatus = "EEPROM is restored";

struct RestoreRequest {
  std::uint8_t PortNumber = 0;
  RackMismatch Mismatch = RackMismatch::Refuse;
  // The change list; null: no question.
  DescribeChangesFunction DescribeChanges = nullptr;
  // Keeps what the restore replaces; null: no backup of it.
  SaveBackupFunction SaveBackup = nullptr;
  LocalDateTime Now;
  // What this operation has read already; null: everything afresh.
  ControllerReads* Reads = nullptr;
};

struct RestoreResult {
  // Done: written and verified (ClosingConnect tells how the Connect after
  // it went). Failed also when the rack differs and is refused (reported
  // with the first slot that differs); NotStarted when the person declines
  // the different rack; Cancelled at the change list.
  OperationResult Result = OperationResult::NotStarted;
  // After Done: the Connect that shows what the controller now holds. When
  // it failed, the restore still stands: "restored and verified; the Connect
  // after it failed: Timeout".
  OperationResult ClosingConnect = OperationResult::NotStarted;
  std::string ClosingFailure;
};

RestoreResult RestoreEeprom(SharedState& state, Console& console, Operator& op, const EepromBackup& backup,
                            const RestoreRequest& request);

// What makes the backup another controller's: the first slot that differs,
// the node, and the application the stored configuration was made under.
// Empty when none.
std::vector<std::string> BackupDifferences(const EepromBackup& backup, const ControllerReads& found);

// Why the backup cannot be restored as a whole image (no header, or fewer
// words than its header names), or "".
std::string WholeImageProblem(const EepromBackup& backup);

// The first slot where the rack found differs from the backup's.
std::optional<RackDifference> FirstRackDifference(const EepromBackup& backup, const ControllerIdentity& found);

}  // namespace fieldset
