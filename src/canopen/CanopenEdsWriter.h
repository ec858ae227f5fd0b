#pragma once
// The CANopen electronic data sheet (EDS, CiA 306) of the configured slave:
// what a master's configuration tool needs to know about the node, its PDOs,
// its I/O profile objects (CiA 401) and the range codes of its modules.

#include <cstdint>
#include <ostream>
#include <string>

#include "base/DateTime.h"
#include "base/SharedState.h"

namespace fieldset {

// "COPn" + node ID + ".eds", the file the finish writes in the program's folder.
std::string CanopenEdsFileName(std::uint8_t nodeId);

// Writes the whole EDS text: CR LF line ends, Latin-1 (the user's description
// and author texts are converted from UTF-8). `online` selects the digital
// output error defaults: online they come from OutputErrorBytes (filled by
// BuildCanopenBlock1Image), offline they are 0xFF and 0x00. The state is not
// changed: the list is meant for one file only, so the caller empties
// OutputErrorBytes once the file is written. `modification` is the clock read
// again after `creation`.
void WriteCanopenEds(std::ostream& out, const SharedState& state, bool online, LocalDateTime creation,
                     LocalDateTime modification);

}  // namespace fieldset
