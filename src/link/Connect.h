#pragma once
// Connect: identify the controller, its switches and every slot's module,
// read the firmware and the stored configuration, and keep what matches.
// Reset EEPROM: forget the stored configuration, then Connect again.

#include <cstdint>
#include <optional>
#include <string>

#include "base/DateTime.h"
#include "link/ChangeQuestion.h"
#include "link/Console.h"
#include "link/ControllerReads.h"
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
// The messages name the port, its device and the system's reason in their
// detail ("COM 5 is /dev/ttyUSB0: No such file or directory").
OperationResult OpenControllerPort(SerialLink& link, Operator& op, std::uint8_t portNumber);

// "COM 5 (/dev/ttyUSB0)", or "COM 5" when the link cannot name the device.
std::string PortText(const SerialLink& link, std::uint8_t portNumber);

// What the person reads under "Timeout" and the other failures of an
// exchange: the port, its device and what the last failed exchange on
// `console` met ("COM 5 (/dev/ttyUSB0): no answer from the controller
// within 300 ms to “inp 0x3a0”").
std::string ExchangeFailureDetail(const Console& console, std::uint8_t portNumber);

// `reads`, when given, is what this operation has read from the controller
// already: a controller identified under the selected application is not
// asked again, a word held is not read again, and what Connect reads is
// added. Null: everything is read.
OperationResult Connect(SharedState& state, Console& console, Operator& op, std::uint8_t portNumber,
                        ControllerReads* reads = nullptr);

// What a failed identification tells the person: the message and the status
// line, as Connect reports them ("Timeout", "NodeID Error").
struct ConnectFailure {
  std::string Message;
  std::string Status;
};

// The first half of Connect, on `state` (a scratch state: the switches,
// slot count and slot table are set there): the console brought to
// its top level, the switches and both buses read, every slot identified.
// `reads` gets the identity; the console is left at its top level. The port
// is open.
std::optional<ConnectFailure> IdentifyController(SharedState& state, Console& console, Operator& op,
                                                 ControllerReads& reads);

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
// failed at block 0, address A: wrote 0, read Y", title "Error"). It runs
// the write sequence: the controller is named and the words about to be
// zeroed are read; with `describeChanges` the change list is put to the
// person (Cancel: Cancelled, nothing written); with `saveBackup` that read is
// handed to it, dated `now`, and a backup that cannot be saved stops the
// reset before anything is zeroed. The caller runs Connect afterwards when
// this returns Done.
// `reads`, when given, is what this operation has read already (a Connect
// before it); it gets what the reset read and wrote, so the Connect after it
// reads nothing twice.
OperationResult ResetEeprom(SharedState& state, Console& console, Operator& op, std::uint8_t portNumber,
                            const SaveBackupFunction& saveBackup = nullptr, const LocalDateTime& now = {},
                            const DescribeChangesFunction& describeChanges = nullptr, ControllerReads* reads = nullptr);

// "1.02---2007/11/05"
std::string FirmwareText(const SharedState& state);

// The words Reset EEPROM zeroes run from address 40 up to 4 x n - 4, with
// n = round(SlotCount / 4 x 7 + 17).
int ResetEepromWordLimit(std::uint8_t slotCount);

}  // namespace fieldset
