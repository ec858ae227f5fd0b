#pragma once
// "Finish" of a DeviceNet configuration. Online it stores the whole
// configuration in the controller EEPROM (block 0 from address 40, block 1
// from 0, block 2 and the blocks after it) and then writes the EDS file;
// offline it writes the EDS file alone.

#include "link/Console.h"
#include "link/FinishRequest.h"
#include "link/Operator.h"

namespace fieldset {

FinishResult FinishDeviceNet(SharedState& state, Console& console, Operator& op, const FinishRequest& request);

}  // namespace fieldset
