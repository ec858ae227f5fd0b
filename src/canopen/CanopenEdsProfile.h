#pragma once
// The PDO and I/O-profile parts of the CANopen EDS file.

#include "base/SharedState.h"
#include "canopen/EdsBlocks.h"

namespace fieldset {

// Communication parameters (0x1400.. or 0x1800..) and mapping parameters
// (0x1600.. or 0x1A00..) of all 16 PDOs of one direction.
void WritePdoObjects(EdsBlocks& eds, const PdoTable& table, bool receive);

// 0x6000, 0x6200/6206/6207, 0x6401, 0x6411/6443/6444: each group only when
// the rack has that kind of I/O.
void WriteProcessDataObjects(EdsBlocks& eds, const SharedState& state, bool online);

}  // namespace fieldset
