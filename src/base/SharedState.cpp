/*
 * Keeps the shared state's resets and the small derived values that the windows and writers read
 * from it. ResetAtStartup and ResetForConnect each clear the rack flag, the EEPROM validity, the
 * held-settings flag and the PDO counts. The connect reset also marks an operation busy and
 * empties the rack totals through ClearRackSummary. LoadBaudRateText fills the baud texts that
 * BaudDisplayText and the EDS writer read, so an application's texts must be loaded before either
 * reads them.
 */
#include "base/SharedState.h"

#include <utility>

namespace fieldset {

namespace {
const std::array<const char*, 8> kCanopenBaud = {"    10   Kbps", "    20   Kbps", "    50   Kbps",
                                                 "  125   Kbps",  "  250   Kbps",  "  500   Kbps",
                                                 "  800   Kbps",  "1000   Kbps"};
const std::array<const char*, 3> kDeviceNetBaud = {"  125   Kbps", "  250   Kbps", "  500   Kbps"};
}  // namespace

void LoadBaudRateText(SharedState& state, Application application) {
  if (application == Application::CANopen) {
    for (std::size_t i = 0; i < kCanopenBaud.size(); ++i) state.Session.BaudRateText[i] = kCanopenBaud[i];
  } else {
    // Only three entries are written here, so entries 3..7 keep whatever CANopen texts were loaded
    // earlier.
    for (std::size_t i = 0; i < kDeviceNetBaud.size(); ++i) state.Session.BaudRateText[i] = kDeviceNetBaud[i];
  }
  state.Session.SelectedApplication = application;
}

void ClearRackSummary(SharedState& state) {
  state.Rack.InputBlocks.fill(IoBlock{});
  state.Rack.OutputBlocks.fill(IoBlock{});
  state.Rack.InputBlockCount = 0;
  state.Rack.OutputBlockCount = 0;
  state.Rack.DiByteCount = 0;
  state.Rack.DoByteCount = 0;
  state.Rack.AiByteCount = 0;
  state.Rack.AoByteCount = 0;
  state.Rack.CounterByteCount = 0;
}

void ClearSlotTable(SharedState& state) {
  state.Rack.SlotTable.fill(SlotRecord{});
  state.Rack.SlotLabel.fill(std::string{});
}

void ResetAtStartup(SharedState& state) {
  state.Rack.RackKnown = false;
  state.Operation.Busy = false;
  state.Eeprom.Validity = ImageValidity::NotUsed;
  state.Link.ConsoleTimeoutMs = 300;
  state.Session.OfflineMode = false;
  state.Settings.SettingsHeld = false;
  state.Settings.RxPdoCount = 0;
  state.Settings.TxPdoCount = 0;
  state.Rack.InputBlocks.fill(IoBlock{});
  state.Rack.OutputBlocks.fill(IoBlock{});
  LoadBaudRateText(state, Application::DeviceNet);
}

void ResetForConnect(SharedState& state) {
  state.Operation.Busy = true;
  state.Rack.RackKnown = false;
  state.Rack.RangesAreListIndices = false;
  state.Eeprom.Validity = ImageValidity::NotUsed;
  state.Settings.SettingsHeld = false;
  state.Rack.SlotCount = 0;
  state.Settings.RxPdoCount = 0;
  state.Settings.TxPdoCount = 0;
  ClearRackSummary(state);
}

void HoldChosenSettings(SharedState& state, bool held) { state.Settings.SettingsHeld = held; }

void ChooseEdsTexts(SharedState& state, std::string description, std::string author) {
  state.Settings.EdsDescription = std::move(description);
  state.Settings.EdsCreatedBy = std::move(author);
}

void ClearPdoCounts(SharedState& state) {
  state.Settings.RxPdoCount = 0;
  state.Settings.TxPdoCount = 0;
}

void ForgetStoredConfiguration(SharedState& state) {
  // Only a usable image is dropped. Damaged stays Damaged and NotUsed stays NotUsed.
  if (state.Eeprom.Validity == ImageValidity::Usable) state.Eeprom.Validity = ImageValidity::NotUsed;
}

std::string BaudDisplayText(const SharedState& state) {
  // Code 9 is tested before the range check, so it reads "Initial Mode" under either application.
  // Example: under DeviceNet, code 5 gives last = 2 and so "Error". Under CANopen, code 5 gives
  // entry 5, "  500   Kbps".
  if (state.Rack.BaudCode == 9) return "Initial Mode";
  const int last = state.Session.SelectedApplication == Application::DeviceNet ? 2 : 7;
  if (state.Rack.BaudCode > last) return "Error";
  return state.Session.BaudRateText[state.Rack.BaudCode];
}

std::int32_t Block0SizeFor(std::uint8_t slotCount, Application application) {
  // Example: four slots under DeviceNet give 23 x 4 + 24 + 4 = 120 bytes, and the same rack under
  // CANopen gives 116.
  return 23 * slotCount + 24 + (application == Application::DeviceNet ? 4 : 0);
}

}  // namespace fieldset
