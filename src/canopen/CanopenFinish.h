#pragma once
// "Finish" of a CANopen configuration. Online it stores the configuration in
// the controller EEPROM (block 0 from address 40, block 1 from 0, block 2 on)
// and then writes the EDS file; offline it writes the EDS file alone. The
// parameters typed in the window are validated and applied before this runs.

#include "link/Console.h"
#include "link/FinishRequest.h"
#include "link/Operator.h"

namespace fieldset {

// The finish step. Online: builds the three images from the shared state
// (block 1 first, since block 0 records its size), writes them through the
// console, and only then counts them as the stored configuration
// (Validity Usable, configuration date). OutputErrorBytes, filled for the
// EDS file, is empty again afterwards.
FinishResult FinishPDO(SharedState& state, Console& console, Operator& op, const FinishRequest& request);

// The three images an online finish writes, built into the state: block 1,
// then block 0 (which records the sizes of blocks 1 and 2), then block 2.
// The write preview builds them the same way on a copy of the state.
void PrepareCanopenImages(SharedState& state, const LocalDateTime& now);

// After a failed exchange: the port is closed and the controller is free again.
void ProcessCanopenError(SharedState& state, Console& console);

}  // namespace fieldset
