#pragma once
// Putting a rack file into the shared state, as a person would set it up in
// the windows: the rack (offline) or the check of the rack Connect found,
// the ranges with the range panel's Set, and the settings of the file's
// application the way the configuration windows take them. Afterwards the
// state is ready for the finish: fieldset-cli's eds and write, and the
// windows' "Open Rack…" and "Write Rack to Controller", run the same steps.

#include <string>

#include "base/SharedState.h"
#include "link/Operator.h"
#include "rack/RackFile.h"

namespace fieldset {

enum class RackTarget {
  // A rack without hardware, built from the file as the offline window's
  // "Save Setting" builds it, on a state reset as at program start (the port
  // list and the console time-out stay): nothing of an earlier rack or
  // controller is carried over.
  Offline,
  // The rack Connect found (the state holds it). The file's modules must be
  // the controller's, slot for slot; the controller's stored settings are
  // loaded first, as the configuration windows load them, and the file's
  // settings replace them.
  Controller,
};

struct RackApplyResult {
  enum class Outcome {
    Applied,
    // The file asks for what the rack cannot hold (a range past the list,
    // a unit a slot does not have, an output error value beyond the
    // channel's range, a time the window would call "overflow"); the
    // message names the JSON path.
    BadRack,
    // The controller's rack differs from the file, or a setting is one the
    // windows refuse as well (a strobe connection too long, "Connect to
    // Trellis first").
    Refused,
  };
  Outcome outcome = Outcome::Applied;
  std::string message;  // empty when applied
  bool Applied() const { return outcome == Outcome::Applied; }
};

// Applies `rack` to `state`: all or nothing, the state is changed only when
// the whole file applied. What the configuration windows would tell the
// person as they open (PDOs left out of full tables, "The Connection Path
// setting is default value!") goes to `op`.
//
// Afterwards: the slot table, ranges, NodeId and BaudCode; CANopen: the
// default PDOs, the communication parameters, the output error settings and
// EdsDescription / EdsCreatedBy; DeviceNet: the assemblies (composed unit by
// unit in the editor when the file defines them, also for an offline rack),
// the connection choices, NextUserDefinedFlags and EdsDescription /
// EdsCreatedBy (the texts a DeviceNet finish request takes). SettingsHeld is
// set: CaptureRackFile reads these fields back.
RackApplyResult ApplyRackFile(SharedState& state, const RackFile& rack, RackTarget target, Operator& op);

// The modules found must be the rack file's, slot for slot ("Slot 2 holds
// SX105, the rack file names SX101"); empty when they are. A slot named
// "None" (or SX110, which the catalogue does not identify) must be empty.
std::string RackModuleDifference(const SharedState& state, const RackFile& rack);

}  // namespace fieldset
