#include "modules/OfflineSetting.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/NumberText.h"
#include "modules/Catalogue.h"
#include "modules/ChannelRanges.h"

namespace fieldset {

namespace {

// SX108, SX111 and SX117 are not offered; SX110 is offered although the
// controller cannot identify it, so it is saved as an empty slot.
constexpr std::array<std::string_view, 29> kSerialChoices = {
    "SX101", "SX102", "SX103", "SX105", "SX106", "SX104", "SX107", "SX109", "SX110", "SX112",
    "SX113", "SX114", "SX115", "SX116", "SX118", "SX119", "SX120", "SX121", "SX122", "SX123",
    "SX124", "SX125", "SX126", "SX127", "SX128", "SX129", "SX130", "SX131", "SX132"};

// Default ranges of a freshly applied module, as codes the controller would
// store, so the save's derivation converts them like a stored configuration.
struct DefaultRanges {
  std::string_view Model;
  int Channels;
  std::uint8_t Code;
};
constexpr std::array<DefaultRanges, 17> kDefaults = {{
    {"SX101", 4, 0x20},
    {"SX102", 7, 0x20},
    {"SX103", 8, 0x08},
    {"SX105", 8, 0x08},
    {"SX106", 8, 0x07},
    {"SX104", 8, 0x1B},
    {"SX107", 8, 0x05},
    {"SX108", 8, 0x05},
    {"SX109", 10, 0x05},
    {"SX111", 8, 0x08},
    {"SX112", 2, 0x02},
    {"SX114", 2, 0x02},
    {"SX113", 4, 0x33},
    {"SX132", 4, 0x50},
    {"PX01", 4, 0},
    {"PX02", 4, 0},
    {"PX23", 4, 3},
}};

void WriteDefaultRanges(SlotRecord& record, std::string_view model) {
  for (const DefaultRanges& entry : kDefaults) {
    if (entry.Model != model) continue;
    std::fill_n(record.RangeIndex.begin(), entry.Channels, entry.Code);
    return;
  }
}

OfflineSaveResult Refuse(std::string message) {
  return {false, std::move(message), "Warning"};
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> ParallelModuleChoices() {
  std::vector<std::string> list{"None"};
  for (const CatalogueEntry& row : ParallelCatalogue()) list.emplace_back(row.ModelName);
  return list;
}

std::vector<std::string> SerialModuleChoices() {
  return {kSerialChoices.begin(), kSerialChoices.end()};
}

std::vector<std::string> OfflineModuleList() {
  std::vector<std::string> list = ParallelModuleChoices();
  for (std::string& name : SerialModuleChoices()) list.push_back(std::move(name));
  return list;
}

std::vector<std::string> OfflineBaudChoices(const SharedState& state) {
  // DeviceNet rewrites only the first three texts; the CANopen ones behind
  // them are left over and must not be offered.
  const std::size_t count = state.Session.SelectedApplication == Application::CANopen ? 8 : 3;
  return {state.Session.BaudRateText.begin(), state.Session.BaudRateText.begin() + count};
}

void ResetForOfflineSetting(SharedState& state) {
  HoldChosenSettings(state, false);
  ClearPdoCounts(state);
  ClearRackSummary(state);
  state.Rack.SlotCount = 0;
  ChooseOfflineSlotCount(state, 1);
}

bool ChooseOfflineSlotCount(SharedState& state, std::uint8_t slotCount) {
  if (slotCount != 8 && slotCount != 4 && slotCount != 2 && slotCount != 1) return false;
  ClearSlotTable(state);
  state.Rack.SlotCount = slotCount;
  return true;
}

void ApplyOfflineChoice(SharedState& state, std::uint8_t slot, std::string_view modelName) {
  if (slot >= MaxSlots) return;
  SlotRecord& record = state.Rack.SlotTable[slot];
  // A new choice starts from clean ranges, so nothing of an earlier choice
  // for this slot leaks into the channels the defaults do not cover.
  record.RangeIndex.fill(0);
  const std::string_view prefix = modelName.substr(0, 2);
  if (prefix == "SX") {
    record.KindText = "SX";
    record.ModelName = std::string(modelName);
    WriteDefaultRanges(record, modelName);
  } else if (prefix == "PX") {
    record.KindText = "PX";
    record.ModelName = ParallelIdCodeOf(modelName);
    WriteDefaultRanges(record, modelName);
  } else {
    record.KindText.clear();
    record.ModelName.clear();
  }
}

OfflineSaveResult SaveOfflineSetting(SharedState& state, std::string_view nodeIdText, int baudPosition) {
  const bool canopen = state.Session.SelectedApplication == Application::CANopen;
  const int highestId = canopen ? 127 : 63;
  const int highestBaud = static_cast<int>(OfflineBaudChoices(state).size()) - 1;

  if (LeadingNumber(nodeIdText) > highestId) {
    return Refuse(canopen ? "CANopen Node ID can't more then 127 !"
                          : "DeviceNet Node ID can't more then 63 !");
  }
  const std::string trimmed = TrimSpaces(nodeIdText);
  if (trimmed.empty()) return Refuse("CAN Node ID does not set!");
  // Letters, fractions and signs would otherwise pass as the number in front
  // of them (or as 0) and end up as the node ID of the data sheet.
  if (!AllDigits(trimmed)) {
    return Refuse("CAN Node ID must be a whole number from 0 to " + std::to_string(highestId) + " !");
  }
  if (baudPosition < 0 || baudPosition > highestBaud) return Refuse("CAN Baudrate does not set!");

  state.Rack.NodeId = static_cast<std::uint8_t>(LeadingNumber(trimmed));
  state.Rack.BaudCode = static_cast<std::uint8_t>(baudPosition);
  state.Rack.FirmwareYear = 2004;
  state.Rack.FirmwareMonth = 10;
  state.Rack.FirmwareDay = 7;
  state.Rack.RangesAreListIndices = false;

  for (std::uint8_t s = 0; s < std::min<std::size_t>(state.Rack.SlotCount, MaxSlots); ++s) {
    const SlotRecord& pending = state.Rack.SlotTable[s];
    const std::string key = pending.ModelName;
    if (pending.KindText == "PX") {
      IdentifyParallelModule(state, s, key);
    } else if (pending.KindText == "SX") {
      IdentifySerialModule(state, s, key);
    } else {
      IdentifySerialModule(state, s, "");
    }
    ApplyChannelRanges(state, s);
  }
  state.Rack.RackKnown = true;
  // An offline rack has no stored configuration: whatever a Connect read
  // before belongs to another controller and must not preload the windows.
  ForgetStoredConfiguration(state);
  return {true, {}, {}};
}

}  // namespace fieldset
