#pragma once
// Taking a rack file out of the shared state: what the windows hold, for
// "Save Rack As…", or what Connect read from a controller, for
// `fieldset-cli scan --json`. Applying the file to a fresh state
// (ApplyRackFile) gives the same configuration and the same EDS file.

#include "base/SharedState.h"
#include "rack/RackFile.h"

namespace fieldset {

// The rack (slot count, the module of every slot: "None" for an empty slot or
// one the catalogue does not know), NodeId, BaudCode, the range panel's
// position of every channel of the slots with a range list, and the settings
// of the selected application:
// - while SettingsHeld is set for it (a rack file applied them, a finish
//   used them), the state's own fields, an analog error value its channel's
//   range no longer holds taken as the CANopen window would show it (see
//   KeepErrorValuesInRange);
// - otherwise (after Connect, or a new offline rack), the stored
//   configuration loaded as the configuration windows load it when they
//   open, or their defaults; EDS texts are not stored, so they are empty.
// CANopen: error control and its times, SYNC window, time stamp, EDS texts,
// and the output error settings of every digital output byte and analog
// output channel. DeviceNet: the assemblies of each user-defined side, the
// connection choices, the default connection and the EDS texts.
// The state does not change.
RackFile CaptureRackFile(const SharedState& state);

}  // namespace fieldset
