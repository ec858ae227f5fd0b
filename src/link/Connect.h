#pragma once
// Connect: identify the controller, its switches and every slot's module,
// read the firmware and the stored configuration, and keep what matches.
// Reset EEPROM: forget the stored configuration, then Connect again.

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "link/ChangeQuestion.h"
#include "link/Console.h"
#include "link/EepromBackup.h"
#include "link/Operator.h"

namespace fieldset {

enum class OperationResult {
  NotStarted,  // busy, declined, or the port could not be opened: nothing changed
  Cancelled,   // the person cancelled at the change list: nothing was written
  Failed,      // reported to the person; the port is closed and Busy is clear
  Done,
};

// Opens COM `portNumber` for an operation. Reports the failure to the person
// as Connect does: an empty port list, "COM n has been occupied", the port's
// own error text, or "Can't open COM n!". Returns NotStarted when the
// operation should simply return, Failed when it should restore the idle
// state, Done when the port is open.
OperationResult OpenControllerPort(SerialLink& link, Operator& op, std::uint8_t portNumber);

OperationResult Connect(Console& console, Operator& op, std::uint8_t portNumber);

// The node ID the switches give under `application`: a CANopen node is the
// switches' value, a DeviceNet node is set as two decimal digits.
unsigned DecodeNodeSwitches(std::uint8_t switches, Application application);

// The application a connected rack is shown and configured under. A valid
// stored image names the one it was written for. An invalid image (erased,
// or failing its checks) names nothing that can be trusted, its application
// byte included, so the application chosen before Connect stays.
Application ApplicationAfterConnect(const SharedState& state);

// Puts the connected rack under `application`: the baud rate texts, and the
// node ID decoded again from the switches Connect read, without asking the
// controller again. Nothing changes when the application is already selected.
void SelectConnectedApplication(SharedState& state, Application application);

// Asks first; on OK zeroes the start of the block-0 image and reads the
// zeroed words back: a word that is not 0 fails the reset ("EEPROM verify
// failed at block 0, address A: wrote 0, read Y", title "Error"). With
// `saveBackup` given, the words about to be zeroed are read first and handed
// to it, dated `now`; a backup that cannot be taken or saved stops the reset
// before anything is zeroed. With `describeChanges` given, the change list is
// put to the person after the question, before the port is opened; Cancel
// returns Cancelled with nothing sent. The caller runs Connect afterwards
// when this returns Done.
OperationResult ResetEeprom(Console& console, Operator& op, std::uint8_t portNumber,
                            const SaveBackupFunction& saveBackup = nullptr, const LocalDateTime& now = {},
                            const DescribeChangesFunction& describeChanges = nullptr);

// "1.02---2007/11/05"
std::string FirmwareText(const SharedState& state);

// The words Reset EEPROM zeroes run from address 40 up to 4 x n - 4, with
// n = round(SlotCount / 4 x 7 + 17).
int ResetEepromWordLimit(std::uint8_t slotCount);

}  // namespace fieldset
