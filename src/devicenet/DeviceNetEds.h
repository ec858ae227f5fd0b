#pragma once
// The electronic data sheet of the configured DeviceNet slave: comment
// tables describing the rack, then [File], [Device] and [IO_Info] with one
// connection entry per assembly and per application object data attribute.
// Lines end in CR LF; the text is Latin-1.

#include <ostream>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/EdsFormat.h"
#include "base/SharedState.h"

namespace fieldset {

// The vendor code written after "VendCode    = " (a build setting).
long DeviceNetVendorCode();

// Writes the whole file to `out`. `description` and `author` are the user's
// texts (UTF-8); `offline` selects the product code of an offline-built
// configuration; `now` gives the creation date and time.
//
// `format` Strict keeps the file to the ODVA EDS grammar for open readers:
// the text is 7-bit ASCII (the report says whether a text had to be changed
// for that), and connection entries always stand in an [IO_Info] section,
// also when there is no assembly to name as a default.
EdsWriteReport WriteDeviceNetEds(std::ostream& out, const SharedState& state, std::string_view description,
                                 std::string_view author, bool offline, LocalDateTime now,
                                 EdsFormat format = EdsFormat::ControllerTools);

// As above with an explicit vendor code.
EdsWriteReport WriteDeviceNetEdsForVendor(std::ostream& out, const SharedState& state,
                                          std::string_view description, std::string_view author, bool offline,
                                          LocalDateTime now, long vendorCode,
                                          EdsFormat format = EdsFormat::ControllerTools);

// "TAVODNS" followed by the node ID in signed form and ".eds": "TAVODNS 5.eds".
std::string DeviceNetEdsFileName(const SharedState& state);

// The connection masks of [IO_Info] and of the entries.
struct EdsConnectionMasks {
  int Connections = 0;     // M: bit 0 Poll, 1 Strobe, 2 COS, 3 Cyclic
  std::string Names;       // N: "Poll/COS/Cyclic", empty for M = 0
  std::string PollStrobe;  // N2: the names of bits 0 and 1 only
  int Produced = 0;        // PM
  int Consumed = 0;        // CM
};
EdsConnectionMasks DeviceNetConnectionMasks(const SharedState& state);

}  // namespace fieldset
