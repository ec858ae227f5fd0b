/*
 * Setters that write controller-reported or person-changed values into state.Rack.
 * TakeControllerHead starts a new rack: it stores the head values and then empties the slot table
 * and rack summary, so slot identification has to come after it. The range functions rewrite
 * RangeIndex and re-derive it through ApplyChannelRanges. Whether those indices are read as stored
 * codes depends on RangesAreListIndices at that moment, and UseStoredRangeCodes lowers it. The
 * slot-based functions index the table directly, so callers pass slots inside it.
 */
#include "modules/RackChanges.h"

#include <algorithm>

#include "modules/Catalogue.h"
#include "modules/ChannelRanges.h"

namespace fieldset {

void TakeControllerHead(SharedState& state, std::uint8_t nodeSwitches, std::uint8_t nodeId, std::uint8_t baudCode,
                        std::uint8_t slotCount) {
  state.Rack.NodeSwitches = nodeSwitches;
  state.Rack.NodeId = nodeId;
  state.Rack.BaudCode = baudCode;
  state.Rack.SlotCount = slotCount;
  // Clearing here means the blocks and byte totals of the previous rack cannot add to those of the
  // slots identified next.
  ClearSlotTable(state);
  ClearRackSummary(state);
}

void SetNodeId(SharedState& state, std::uint8_t nodeId) { state.Rack.NodeId = nodeId; }

void TakeNodeSwitches(SharedState& state, std::uint8_t switches, std::uint8_t nodeId) {
  state.Rack.NodeSwitches = switches;
  state.Rack.NodeId = nodeId;
}

void TakeBaudCode(SharedState& state, std::uint8_t baudCode) { state.Rack.BaudCode = baudCode; }

void TakeSlotCount(SharedState& state, std::uint8_t slotCount) { state.Rack.SlotCount = slotCount; }

void SetFirmware(SharedState& state, std::uint8_t major, std::uint8_t minor, std::int16_t year, std::uint8_t month,
                 std::uint8_t day) {
  state.Rack.FirmwareMajor = major;
  state.Rack.FirmwareMinor = minor;
  state.Rack.FirmwareYear = year;
  state.Rack.FirmwareMonth = month;
  state.Rack.FirmwareDay = day;
}

void CopyFirmware(SharedState& to, const SharedState& from) {
  SetFirmware(to, from.Rack.FirmwareMajor, from.Rack.FirmwareMinor, from.Rack.FirmwareYear, from.Rack.FirmwareMonth,
              from.Rack.FirmwareDay);
}

void ClearNewSlots(SharedState& state) { state.Rack.SlotIsNew.fill(false); }

void MarkSlotNew(SharedState& state, int slot) { state.Rack.SlotIsNew[static_cast<std::size_t>(slot)] = true; }

void MarkRackKnown(SharedState& state, bool known) { state.Rack.RackKnown = known; }

void TakeModelNames(SharedState& state, std::uint8_t slotCount, const std::vector<std::string>& models) {
  state.Rack.SlotCount = slotCount;
  // Only ModelName changes. Names beyond MaxSlots are ignored, and slots past the end of the
  // vector keep their old names.
  for (std::size_t s = 0; s < models.size() && s < MaxSlots; ++s) state.Rack.SlotTable[s].ModelName = models[s];
}

bool HasChannelRanges(const SlotRecord& record) {
  // Only the analog input, analog output and counter-with-outputs classes carry ranges. The reset
  // and restore below skip every other module.
  const std::uint8_t cls = ModuleClassOf(record.ModuleType);
  return cls == ClassAnalogInput || cls == ClassAnalogOutput || cls == ClassCounterWithOutputs;
}

void ResetAnalogRanges(SharedState& state) {
  for (int s = 0; s < UsedSlots(state); ++s) {
    SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(s)];
    if (!HasChannelRanges(record)) continue;
    // Only channels 0 to 7 are zeroed; channels 8 and up keep their index. The zeros are read as
    // positions or stored codes according to RangesAreListIndices.
    std::fill_n(record.RangeIndex.begin(), 8, 0);
    ApplyChannelRanges(state, s);
  }
}

void UseStoredRangeCodes(SharedState& state) { state.Rack.RangesAreListIndices = false; }

void RestoreSlotRanges(SharedState& state, int slot, const std::array<std::uint8_t, 16>& indices) {
  SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(slot)];
  if (!HasChannelRanges(record)) return;
  // All 16 entries replace RangeIndex, including channels the module does not have.
  std::copy(indices.begin(), indices.end(), record.RangeIndex.begin());
  ApplyChannelRanges(state, slot);
}

void SetDigitalOutputError(SharedState& state, int slot, std::size_t byte, std::uint8_t mode, std::uint8_t value) {
  SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(slot)];
  // ErrorMode is indexed by output byte here but by channel for analog outputs below, so the two
  // writers share one array.
  record.ErrorMode[byte] = mode;
  record.DoErrorValue[byte] = value;
}

void SetAnalogOutputError(SharedState& state, int slot, std::size_t channel, std::uint8_t mode, float value) {
  SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(slot)];
  record.ErrorMode[channel] = mode;
  record.AoErrorValue[channel] = value;
}

}  // namespace fieldset
