#include "base/SharedState.h"

namespace fieldset {

namespace {
const std::array<const char*, 8> kCanopenBaud = {"    10   Kbps", "    20   Kbps", "    50   Kbps",
                                                 "  125   Kbps",  "  250   Kbps",  "  500   Kbps",
                                                 "  800   Kbps",  "1000   Kbps"};
const std::array<const char*, 3> kDeviceNetBaud = {"  125   Kbps", "  250   Kbps", "  500   Kbps"};
}  // namespace

void LoadBaudRateText(SharedState& state, Application application) {
  if (application == Application::CANopen) {
    for (std::size_t i = 0; i < kCanopenBaud.size(); ++i) state.BaudRateText[i] = kCanopenBaud[i];
  } else {
    for (std::size_t i = 0; i < kDeviceNetBaud.size(); ++i) state.BaudRateText[i] = kDeviceNetBaud[i];
  }
  state.SelectedApplication = application;
}

void ClearRackSummary(SharedState& state) {
  state.InputBlocks.fill(IoBlock{});
  state.OutputBlocks.fill(IoBlock{});
  state.InputBlockCount = 0;
  state.OutputBlockCount = 0;
  state.DiByteCount = 0;
  state.DoByteCount = 0;
  state.AiByteCount = 0;
  state.AoByteCount = 0;
  state.CounterByteCount = 0;
}

void ClearSlotTable(SharedState& state) {
  state.SlotTable.fill(SlotRecord{});
  state.SlotLabel.fill(std::string{});
}

void ResetAtStartup(SharedState& state) {
  state.RackKnown = false;
  state.EepromConfigInvalid = false;
  state.Busy = false;
  state.EepromBlock = 0;
  state.EepromConfigValid = 0;
  state.ConsoleTimeoutMs = 300;
  state.OfflineMode = false;
  state.SettingsHeld = false;
  state.RxPdoCount = 0;
  state.TxPdoCount = 0;
  state.InputBlocks.fill(IoBlock{});
  state.OutputBlocks.fill(IoBlock{});
  LoadBaudRateText(state, Application::DeviceNet);
}

void ResetForConnect(SharedState& state) {
  state.Busy = true;
  state.RackKnown = false;
  state.EepromConfigInvalid = false;
  state.RangesAreListIndices = false;
  state.EepromConfigValid = 0;
  state.SettingsHeld = false;
  state.EepromBlock = 0;
  state.SlotCount = 0;
  state.RxPdoCount = 0;
  state.TxPdoCount = 0;
  ClearRackSummary(state);
}

std::string BaudDisplayText(const SharedState& state) {
  if (state.BaudCode == 9) return "Initial Mode";
  const int last = state.SelectedApplication == Application::DeviceNet ? 2 : 7;
  if (state.BaudCode > last) return "Error";
  return state.BaudRateText[state.BaudCode];
}

std::int32_t Block0SizeFor(std::uint8_t slotCount, Application application) {
  return 23 * slotCount + 24 + (application == Application::DeviceNet ? 4 : 0);
}

}  // namespace fieldset
