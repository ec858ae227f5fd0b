#pragma once
// What a write will change in the controller: the difference between the
// configuration it holds and the one about to be written, one line per
// changed setting, in the engineer's words. An unchanged setting is not
// listed. Both finishes, Write Rack, Restore and Reset EEPROM show it
// before they write; `fieldset-cli diff` and `--dry-run` print it.
//
// Lines, in this order:
//   "no stored configuration"                   the controller holds none (alone)
//   "the whole configuration is erased"         the write leaves none (alone)
//   NotReadErasedLine                           Reset EEPROM before any Connect (alone)
//   "Application: CANopen → DeviceNet"
//   "Node ID: 3 → 5"                            only when both sides know it
//   "Baud: 125 Kbps → 500 Kbps"
//   "Slots: 4 → 8"
//   per slot, in slot order:
//     "Slot 3: empty → PX04", "Slot 3: PX01 → PX02"
//     "Slot 2 (PX02) CH 0: 0~20 mA → -10~10 V"
//   CANopen:
//     "Error control: node guarding → heartbeat"
//     "Heartbeat: 0 → 1000 ms", "Guard time: 100 → 0 ms", "Life time factor: 3 → 0"
//     "SYNC window: 0 → 5000 µs", "Time stamp: none → used"
//     per slot, then byte or channel:
//     "Output error mode, slot 6 byte 0: hold → 0xFF"
//     "Output error value, slot 6 byte 0: 0x00 → 0x0F"
//     "Output error mode, slot 2 CH 1: error value → hold"
//     "Output error value, slot 2 CH 1: 0 mA → 4 mA"
//   DeviceNet:
//     "Output assemblies: default → user-defined"
//     "Output assembly 3: added (slot 0 DO 00~07, slot 2 AO 0)"
//     "Output assembly 3: removed (slot 0 DO 00~07)"
//     "Output assembly 1: slot 0 DO 00~07 → slot 0 DO 00~07, slot 2 AO 0"
//     the same for "Input assemblies" / "Input assembly n"
//     "Poll produced: None → input assembly 1", "Poll consumed: ...",
//     "Strobe produced: ...", "COS/Cyclic produced: ..."
//     "Default connection: Poll → COS"
// A side whose application settings were not read (Connect read only block 0
// of a configuration it did not keep) shows them as "not read".
// The arrow is U+2192, UTF-8.

#include <string>
#include <vector>

#include "changes/ControllerConfiguration.h"

namespace fieldset {

enum class ChangeGroup {
  Whole,          // no stored configuration / erased
  Controller,     // application, node ID, baud, slot count
  Slot,           // a slot's module and channel ranges
  Communication,  // CANopen error control, SYNC, time stamp
  OutputErrors,   // CANopen output error modes and values
  Assemblies,     // DeviceNet assemblies
  Connections,    // DeviceNet I/O connections and default connection
};

struct ChangeLine {
  ChangeGroup Group = ChangeGroup::Whole;
  int Slot = -1;        // the slot the line is about, -1 for none
  std::string Setting;  // "Slot 2 (PX02) CH 0", "Heartbeat"; empty for Whole
  std::string Before;   // what the controller holds ("0", "hold"), empty for Whole
  std::string After;    // what it will hold
  std::string Text;     // the whole line as shown
  friend bool operator==(const ChangeLine&, const ChangeLine&) = default;
};

std::vector<ChangeLine> DescribeChanges(const ControllerConfiguration& stored,
                                        const ControllerConfiguration& incoming);

// --- Before each write ---------------------------------------------------------

// A finish (or Write Rack) of `application`: the state's stored images vs
// the ones the finish will build. Call right before the finish.
std::vector<ChangeLine> ChangesBeforeFinish(const SharedState& state, Application application);

// Restore: what the controller holds (the state after Connect) vs the
// backup's words.
std::vector<ChangeLine> ChangesBeforeRestore(const SharedState& state, const EepromBackup& backup);

// Reset EEPROM: what the controller holds vs nothing. Before any Connect
// (RackKnown false) what it holds is not known: the one line NotReadErasedLine.
inline constexpr const char* NotReadErasedLine =
    "the whole configuration is erased, whatever it is (the controller was not read)";
std::vector<ChangeLine> ChangesBeforeReset(const SharedState& state);

// The lines' texts, one per line, each ending with "\n" (for the dialog's
// copy and for the command line). An empty list gives "".
std::string ChangeListText(const std::vector<ChangeLine>& lines);

}  // namespace fieldset
