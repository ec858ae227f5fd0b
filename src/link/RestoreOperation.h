#pragma once
// Restore EEPROM as one operation: Connect to learn the rack, compare it with
// the backup's, write the backup back (marker last, read back), then Connect
// again so what the program shows is what the controller now holds.

#include <cstdint>

#include "link/ChangeQuestion.h"
#include "link/Connect.h"
#include "link/EepromBackup.h"

namespace fieldset {

// What happens when the rack found differs from the backup's.
enum class RackMismatch {
  Ask,     // the person decides (the windows)
  Refuse,  // the difference is reported, nothing is written (fieldset-cli)
  Force,   // written all the same (fieldset-cli --force)
};

inline constexpr const char* RestoredStatus = "EEPROM is restored";

// Failed also when the rack differs and is refused (reported with the first
// slot that differs); NotStarted when the person declines the different rack.
// With `describeChanges` given, the change list is put to the person once
// the rack is read and accepted, before the port is opened again; Cancel
// returns Cancelled with nothing more sent.
OperationResult RestoreEeprom(Console& console, Operator& op, std::uint8_t portNumber,
                              const EepromBackup& backup, RackMismatch mismatch,
                              const DescribeChangesFunction& describeChanges = nullptr);

}  // namespace fieldset
