#pragma once
// Everything the windows, the console operations and the file writers share.
// One instance is owned by the application and passed by reference; a test
// builds its own.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/PdoRecord.h"
#include "base/SlotRecord.h"

namespace fieldset {

enum class Application : std::uint8_t { CANopen = 0, DeviceNet = 1 };

inline constexpr std::size_t MaxComPorts = 10;

// The serial ports of the port list and the console time-out.
struct LinkSettings {
  // COM number (1..10) of each entry of the port list, in list order.
  std::array<std::uint8_t, MaxComPorts> PortNumbers{};
  std::uint8_t PortCount = 0;
  // Held in 32 bits so every value the time-out dialog accepts (1..99999 ms)
  // is kept as entered.
  std::uint32_t ConsoleTimeoutMs = 300;
};

// The person's choices in the main window: the application and the
// offline option.
struct SessionState {
  Application SelectedApplication = Application::DeviceNet;
  std::array<std::string, 8> BaudRateText{};
  bool OfflineMode = false;
};

// An operation on the controller runs from its start to its end; a second
// one (Connect clicked while a finish writes) is refused meanwhile.
struct OperationState {
  bool Busy = false;
};

// The rack: the controller head as identified (node, baud, slot count,
// firmware) and the modules in its slots, with the totals and block lists
// built from them.
struct RackRecord {
  std::uint8_t NodeId = 0;
  // The node-ID switches as Connect read them, before NodeId decoded them
  // for the selected application (a DeviceNet node is set as two decimal
  // digits): kept so the node can be decoded again when the rack is put
  // under the other application.
  std::uint8_t NodeSwitches = 0;
  std::uint8_t BaudCode = 0;
  std::uint8_t SlotCount = 0;
  std::uint8_t FirmwareMajor = 0;
  std::uint8_t FirmwareMinor = 0;
  std::int16_t FirmwareYear = 0;
  std::uint8_t FirmwareMonth = 0;
  std::uint8_t FirmwareDay = 0;
  bool RackKnown = false;
  bool RangesAreListIndices = false;
  std::array<bool, MaxSlots> SlotIsNew{};

  // Slots 0..SlotCount-1 are used; the table always has room for 8 + 1.
  std::array<SlotRecord, MaxSlots + 1> SlotTable{};
  // Model label of each slot, as identification sets it (shown above the slot button).
  std::array<std::string, MaxSlots> SlotLabel{};
  std::array<IoBlock, MaxSlots> InputBlocks{};
  std::array<IoBlock, MaxSlots> OutputBlocks{};
  std::uint8_t InputBlockCount = 0;
  std::uint8_t OutputBlockCount = 0;
  // 16 bits: eight 32-counter modules give 256 counter bytes.
  std::uint16_t DiByteCount = 0;
  std::uint16_t DoByteCount = 0;
  std::uint16_t AiByteCount = 0;
  std::uint16_t AoByteCount = 0;
  std::uint16_t CounterByteCount = 0;
};

// What the stored configuration is worth to the windows. Usable: the header
// passed every check and matches the modules found (or the person kept it),
// and the configuration windows preload their settings from it. Damaged: a
// header, date or slot-count check failed. NotUsed: nothing read yet, or an
// image that passed but is not to be used (the arrangement changed, the
// person declined it, it was written for the other application).
enum class ImageValidity : std::uint8_t { NotUsed, Usable, Damaged };

// The configuration the controller EEPROM holds, as its three block images,
// and whether it can be used.
struct EepromImages {
  std::uint8_t StoredApplication = 0;
  ImageValidity Validity = ImageValidity::NotUsed;
  // Set by Connect when the stored header passed its checks but a size word
  // is one no configuration can have: what is damaged, for the person.
  std::string StoredImageDamage;
  std::vector<std::uint32_t> Block0Image;
  std::vector<std::uint32_t> Block1Image;
  std::vector<std::uint32_t> Block2Image;
  std::vector<std::uint32_t> Block2ImageCopy;
  std::int32_t Block0Size = 0;
  std::int32_t Block1Size = 0;
  std::int32_t Block2Size = 0;
  std::int16_t ConfigYear = 0;
  std::uint8_t ConfigMonth = 0;
  std::uint8_t ConfigDay = 0;
  std::uint8_t ConfigHour = 0;
  std::uint8_t ConfigMinute = 0;
  std::uint8_t ConfigSecond = 0;
};

// The settings both applications keep in the same place: the PDO tables
// (CANopen) that hold the assemblies under DeviceNet, which of them are
// user-defined, and the EDS texts.
struct ApplicationSettings {
  // The settings of the selected application (communication parameters,
  // output error settings, assemblies, connection choices, EDS texts) are
  // the ones the person chose: a rack file applied them or a finish used
  // them. Connect and a new offline rack clear it: the settings are then
  // those of the stored configuration, as the configuration windows load it
  // when they open, or the defaults.
  bool SettingsHeld = false;
  // bit 0/1: user-defined Rx/Tx records in block 2; bit 2: heartbeat; bit 3: time stamp.
  std::uint8_t UserDefinedFlags = 0;
  PdoTable RxPdoTable{};
  PdoTable TxPdoTable{};
  std::uint8_t RxPdoCount = 0;
  std::uint8_t TxPdoCount = 0;
  std::string EdsDescription;
  std::string EdsCreatedBy;
};

// CANopen communication parameters and output error settings.
struct CanopenSettings {
  std::uint32_t HeartbeatTime = 0;
  std::uint32_t GuardTime = 0;
  std::uint8_t LifeTimeFactor = 0;
  double SyncWindowLength = 0;
  std::array<std::string, 2> TransTypeText{"0", "255"};
  std::vector<std::uint8_t> OutputErrorBytes;
};

// The DeviceNet assembly editor's progress and the connection choices.
struct DeviceNetSettings {
  std::uint8_t NextUserDefinedFlags = 0;
  std::uint8_t AssembliesEdited = 0;
  std::uint32_t ModeClickCount = 0;
  // Entry j: connection kind 0 Poll, 1 Strobe, 2 COS/Cyclic (3 unused).
  std::array<std::uint8_t, 4> ProducedChoice{};
  std::array<std::uint8_t, 4> ConsumedChoice{};
  std::uint8_t DefaultConnection = 0;
};

struct SharedState {
  LinkSettings Link;
  SessionState Session;
  OperationState Operation;
  RackRecord Rack;
  EepromImages Eeprom;
  ApplicationSettings Settings;
  CanopenSettings Canopen;
  DeviceNetSettings DeviceNet;
};

// Loads BaudRateText for the layer. DeviceNet overwrites only entries 0..2.
void LoadBaudRateText(SharedState& state, Application application);

// The reset of program start (apart from the port probing).
void ResetAtStartup(SharedState& state);

// Clears the rack summary and marks every block-list entry free.
void ClearRackSummary(SharedState& state);

// Recreates the slot table (all records cleared) and the slot labels.
void ClearSlotTable(SharedState& state);

// The reset at the start of Connect.
void ResetForConnect(SharedState& state);

// Whether the settings of the selected application are the ones the person
// chose (a rack file or a finish), or those of the stored configuration.
void HoldChosenSettings(SharedState& state, bool held);

// The EDS texts the person typed, or empty ones.
void ChooseEdsTexts(SharedState& state, std::string description, std::string author);

// No PDO (assembly) in either table: they are rebuilt for a new rack.
void ClearPdoCounts(SharedState& state);

// The stored images no longer describe the rack in the state (a rack built
// offline): the windows must not preload their settings from them.
void ForgetStoredConfiguration(SharedState& state);

// Baud text shown for the current BaudCode and the selected layer:
// "Initial Mode" for 9, "Error" beyond the layer's codes.
std::string BaudDisplayText(const SharedState& state);

// The slots in use: the count read, never more than the table holds (a damaged
// block 0 can claim more).
inline int UsedSlots(const SharedState& state) {
  return state.Rack.SlotCount < MaxSlots ? state.Rack.SlotCount : static_cast<int>(MaxSlots);
}

// Byte size of the block-0 image: 23 x S + 24, plus 4 for DeviceNet.
std::int32_t Block0SizeFor(std::uint8_t slotCount, Application application);

}  // namespace fieldset
