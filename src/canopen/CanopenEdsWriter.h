#pragma once
// The CANopen electronic data sheet (EDS, CiA 306) of the configured slave:
// what a master's configuration tool needs to know about the node, its PDOs,
// its I/O profile objects (CiA 401) and the range codes of its modules.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "base/DateTime.h"
#include "base/EdsFormat.h"
#include "base/SharedState.h"

namespace fieldset {

// The controller model of a CANopen rack of this size ("KCO-D" for 8 slots);
// none for a size no model has.
std::optional<std::string> CanopenModelName(std::uint8_t slotCount);

// "COPn" + node ID + ".eds", the file the finish writes in the program's folder.
std::string CanopenEdsFileName(std::uint8_t nodeId);

// Writes the whole EDS text: CR LF line ends, Latin-1 (the user's description
// and author texts are converted from UTF-8). `online` selects the digital
// output error defaults: online they come from OutputErrorBytes (filled by
// BuildCanopenBlock1Image), offline they are 0xFF and 0x00. The state is not
// changed: the list is meant for one file only, so the caller empties
// OutputErrorBytes once the file is written. `modification` is the clock read
// again after `creation`.
//
// `format` Strict keeps the file to the rules of CiA 306 for open readers:
// ProductNumber is the model's number (the model name stays in ProductName
// and OrderCode), numbers carry no blank, an empty DefaultValue line is left
// out, times use the 12-hour clock (12:05AM after midnight, 12:35PM at noon)
// and the text is 7-bit ASCII in lines of at most 255 characters; the report
// says whether a text had to be changed for that.
EdsWriteReport WriteCanopenEds(std::ostream& out, const SharedState& state, bool online,
                               LocalDateTime creation, LocalDateTime modification,
                               EdsFormat format = EdsFormat::ControllerTools);

// ProductNumber of a strict file: one number per controller model (a build
// setting), 0 for a rack size that names no model.
std::uint32_t CanopenProductNumber(std::uint8_t slotCount);

}  // namespace fieldset
