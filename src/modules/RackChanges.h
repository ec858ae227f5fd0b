#pragma once
// The rack record changes here and in the rest of the modules code (the
// catalogue, the ranges, the offline rack): Connect, the stored
// configuration, a rack file and the output error settings hand their values
// in through these.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// The node switches, node ID, baud code and slot count Connect read. The slot
// table and the totals start empty.
void TakeControllerHead(SharedState& state, std::uint8_t nodeSwitches, std::uint8_t nodeId, std::uint8_t baudCode,
                        std::uint8_t slotCount);

// The node ID the switches give under the application now selected.
void SetNodeId(SharedState& state, std::uint8_t nodeId);

// The head's switches one by one, as Connect reads them (what was read stays
// when a later read fails), or as a stored block-0 header names them.
void TakeNodeSwitches(SharedState& state, std::uint8_t switches, std::uint8_t nodeId);
void TakeBaudCode(SharedState& state, std::uint8_t baudCode);
void TakeSlotCount(SharedState& state, std::uint8_t slotCount);

// Firmware version and build date.
void SetFirmware(SharedState& state, std::uint8_t major, std::uint8_t minor, std::int16_t year, std::uint8_t month,
                 std::uint8_t day);
void CopyFirmware(SharedState& to, const SharedState& from);

// Which slots hold a module the stored configuration had no entry for.
void ClearNewSlots(SharedState& state);
void MarkSlotNew(SharedState& state, int slot);

// Whether the rack shown was read or built (Build EDS File needs one).
void MarkRackKnown(SharedState& state, bool known);

// A rack known only by its module names (for comparing a backup with it).
void TakeModelNames(SharedState& state, std::uint8_t slotCount, const std::vector<std::string>& models);

// Every slot with ranges back to the first range of its list on channels 0..7.
void ResetAnalogRanges(SharedState& state);

// The ranges now come from the codes a stored configuration kept.
void UseStoredRangeCodes(SharedState& state);

// The range indices a stored configuration kept for a slot (channels 0..15);
// a slot that is not analog keeps its own.
void RestoreSlotRanges(SharedState& state, int slot, const std::array<std::uint8_t, 16>& indices);

// Output error settings, per digital output byte or analog output channel.
void SetDigitalOutputError(SharedState& state, int slot, std::size_t byte, std::uint8_t mode, std::uint8_t value);
void SetAnalogOutputError(SharedState& state, int slot, std::size_t channel, std::uint8_t mode, float value);

// Slots whose channels carry a range code in the stored image: analog in and
// out, and the serial counter module (class 6), which keeps its counting mode
// there too, so it is restored and reset with the analog modules; leaving it
// out would let the next finish overwrite its stored mode with 0.
bool HasChannelRanges(const SlotRecord& record);

}  // namespace fieldset
