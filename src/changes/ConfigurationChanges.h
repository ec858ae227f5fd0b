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
//   "Block 1, address 12: 0x00010002 → 0x00010003"   a word no setting explains (last)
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
#include "link/ControllerReads.h"

namespace fieldset {

enum class ChangeGroup {
  Whole,          // no stored configuration / erased
  Controller,     // application, node ID, baud, slot count
  Slot,           // a slot's module and channel ranges
  Communication,  // CANopen error control, SYNC, time stamp
  OutputErrors,   // CANopen output error modes and values
  Assemblies,     // DeviceNet assemblies
  Connections,    // DeviceNet I/O connections and default connection
  Words,          // EEPROM words no setting explains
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

// What the controller holds, from a write's own read (ControllerReads): the
// images as far as the read holds them without a gap, decoded for the rack
// the read found.
ConfigurationImages FreshImages(const ControllerReads& fresh);
ControllerConfiguration FreshConfiguration(const ControllerReads& fresh);

// The words that differ between two sides where no decoded setting explains
// the difference (a word alone that changes neither side's decoding): one
// line each, "Block 1, address 12: 0x00010002 → 0x00010003", so a difference
// the decoder does not model never passes as no change. The date and time
// of the write are no setting; an erase explains every word it touches.
std::vector<ChangeLine> WordChanges(const ConfigurationImages& before, const ConfigurationImages& after,
                                    const std::vector<std::string>& modelNames);

// A finish (or Write Rack) of `application`: what the write's read found vs
// the images the finish will build from the state.
std::vector<ChangeLine> ChangesBeforeFinish(const SharedState& state, Application application,
                                            const ControllerReads& fresh);

// Restore: what the write's read found vs the backup's words.
std::vector<ChangeLine> ChangesBeforeRestore(const EepromBackup& backup, const ControllerReads& fresh);

// Reset EEPROM: what the write's read found vs nothing.
std::vector<ChangeLine> ChangesBeforeReset(const ControllerReads& fresh);

// The lines' texts, one per line, each ending with "\n" (for the dialog's
// copy and for the command line). An empty list gives "".
std::string ChangeListText(const std::vector<ChangeLine>& lines);

}  // namespace fieldset
