// Whatever the EEPROM holds, reading it back and carrying it into the
// CANopen and DeviceNet configurations must not crash, hang, read out of
// bounds or hit undefined behaviour: the block-0 checks and the restored
// ranges, the output errors of block 1, the communication parameters and
// the assembly section of block 2 (with any counts), the connection
// choices, the view grids and both EDS writers.
//
// Input:
//   byte 0  bit 0: DeviceNet selected; bits 1-2: 1, 2, 4 or 8 slots;
//           bit 3: block 0 is built from the rack and then patched;
//           bit 4: Block2ImageCopy has words of its own;
//           bit 5: the header is not decoded: EepromConfigValid and
//           SlotIsNew are taken from the input as they stand;
//           bit 6: the CANopen file is written as online;
//           bit 7: DeviceNet goes through the assembly editor, not
//           straight to the stored assemblies
//   byte 1  SlotIsNew bits;  byte 2 StoredApplication;
//   byte 3  EepromConfigValid;  byte 4 UserDefinedFlags;  byte 5 the
//           outcome SettleStoredConfig is given (OutcomeOf)
//   per slot: a byte choosing the module (below)
//   the firmware longs (2 x 4 bytes)
//   block 0: raw, a count byte and the words; patched, a count byte and
//            per patch an index byte and a word (index 255 cuts the image)
//   block 1: a count byte and the words
//   block 2: a count (2 bytes, below 400) and the words; the same for the
//            copy when it has its own
//   the EDS description and author (Text)

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenGrids.h"
#include "canopen/CanopenParameters.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"
#include "devicenet/AssemblyEditor.h"
#include "devicenet/AssemblySection.h"
#include "devicenet/ConnectionSettings.h"
#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinish.h"
#include "devicenet/ResultGrids.h"
#include "link/Block0Decode.h"
#include "link/Block0Image.h"
#include "modules/Catalogue.h"

using fieldset::fuzzing::FuzzInput;
using fieldset::fuzzing::Require;
using namespace fieldset;

namespace {

constexpr LocalDateTime kNow{2024, 5, 17, 13, 45, 30};

// One stream for every file: its buffer keeps its size between runs, so a
// run does not spend its time growing a fresh 40 KB text.
std::ostream& EdsStream() {
  static std::ostringstream eds;
  eds.str(std::string());
  eds.clear();
  return eds;
}

std::vector<std::uint32_t> Words(FuzzInput& in, std::size_t count) {
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < count && !in.Done(); ++i) words.push_back(in.Word32());
  return words;
}

// Below 0x70 a parallel module, below 0xE0 a serial one (catalogue rows in
// turn); 0xE0 and up a key of the input's own, parallel for even bytes.
void PlaceModule(FuzzInput& in, SharedState& state, std::uint8_t slot) {
  const std::uint8_t choice = in.Byte();
  const auto parallel = ParallelCatalogue();
  const auto serial = SerialCatalogue();
  if (choice < 0x70) {
    IdentifyParallelModule(state, slot, parallel[choice % parallel.size()].Key);
  } else if (choice < 0xE0) {
    IdentifySerialModule(state, slot, serial[choice % serial.size()].Key);
  } else if (choice % 2 == 0) {
    IdentifyParallelModule(state, slot, in.Text(8));
  } else {
    IdentifySerialModule(state, slot, in.Text(8));
  }
}

void ReadBlock0(FuzzInput& in, SharedState& state, bool patched) {
  if (!patched) {
    state.Eeprom.Block0Image = Words(in, in.Byte());
    return;
  }
  state.Eeprom.Block0Image = BuildBlock0Image(state, state.Session.SelectedApplication, kNow);
  const int patches = in.Byte() % 16;
  for (int i = 0; i < patches && !in.Done(); ++i) {
    const std::uint8_t index = in.Byte();
    const std::uint32_t value = in.Word32();
    if (state.Eeprom.Block0Image.empty()) break;
    if (index == 255)
      state.Eeprom.Block0Image.resize(value % state.Eeprom.Block0Image.size());
    else
      state.Eeprom.Block0Image[index % state.Eeprom.Block0Image.size()] = value;
  }
}

// 0 Invalid, 1 Discarded, 2 Kept; 3 what Connect makes of the checks (a
// question about new modules answered Yes).
StoredConfigOutcome OutcomeOf(const SharedState& state, std::uint8_t choice) {
  switch (choice % 4) {
    case 0:
      return StoredConfigOutcome::Invalid;
    case 1:
      return StoredConfigOutcome::Discarded;
    case 2:
      return StoredConfigOutcome::Kept;
    default:
      if (state.Eeprom.Validity == ImageValidity::Damaged) return StoredConfigOutcome::Invalid;
      return state.Eeprom.Validity == ImageValidity::Usable ? StoredConfigOutcome::Kept
                                                            : StoredConfigOutcome::Discarded;
  }
}

void CanopenRoad(SharedState state, bool online) {
  GenerateDefaultPdos(state, Direction::Receive);
  GenerateDefaultPdos(state, Direction::Transmit);
  PrepareErrorSettings(state);
  LoadCanopenParameters(state);
  PdoResultGrid(state, Direction::Receive);
  PdoResultGrid(state, Direction::Transmit);
  DeviceObjectGrid(state, DeviceObjectTab::Digital);
  DeviceObjectGrid(state, DeviceObjectTab::Analog);
  // The finish: the images are built again from what was restored.
  BuildCanopenBlock1Image(state);
  Require(state.Eeprom.Block1Image.size() == static_cast<std::size_t>(state.Eeprom.Block1Size / 4));
  BuildCanopenBlock2Image(state);
  BuildBlock0Image(state, Application::CANopen, kNow);
  WriteCanopenEds(EdsStream(), state, online, kNow, kNow);
}

void DeviceNetViews(SharedState& state, const std::string& description, const std::string& author) {
  ApplicationObjectGrid(state);
  AssemblyViewTabs(state);
  for (Side side : {Side::Output, Side::Input}) {
    AssemblyViewGrids(state, side);
    for (int position = 0; position <= AssemblyCount(state, side); ++position)
      AssemblyRowRewrite(state, side, position);
  }
  ConnectionSettings connections(state);
  connections.Open();
  DeviceNetConnectionMasks(state);
  WriteDeviceNetEds(EdsStream(), state, description, author, false, kNow);
  PrepareDeviceNetImages(state);
  Require(state.Eeprom.Block2Size ==
          AssemblySectionLength(state.Settings.UserDefinedFlags, state.Settings.RxPdoCount, state.Settings.TxPdoCount));
}

// The stored assemblies loaded straight, with the flags the input gives.
void DeviceNetRestore(SharedState state, std::uint8_t flags, const std::string& description,
                      const std::string& author) {
  GenerateDefaultAssemblies(state, Direction::Receive);
  GenerateDefaultAssemblies(state, Direction::Transmit);
  state.Settings.UserDefinedFlags = flags;
  LoadStoredAssemblies(state, Direction::Receive);
  LoadStoredAssemblies(state, Direction::Transmit);
  Require(state.Settings.RxPdoCount <= PdoTableSize && state.Settings.TxPdoCount <= PdoTableSize);
  DeviceNetViews(state, description, author);
}

// The same through the assembly editor, as the window opens it.
void DeviceNetEditor(SharedState state, const std::string& description, const std::string& author) {
  AssemblyEditor editor(state, false);
  editor.Open();
  editor.Controls();
  editor.Next();
  Require(state.Settings.RxPdoCount <= PdoTableSize && state.Settings.TxPdoCount <= PdoTableSize);
  DeviceNetViews(state, description, author);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t options = in.Byte();
  const std::uint8_t newBits = in.Byte();
  const std::uint8_t storedApplication = in.Byte();
  const std::uint8_t configValid = in.Byte();
  const std::uint8_t userFlags = in.Byte();
  const std::uint8_t outcomeChoice = in.Byte();

  SharedState state;
  ResetAtStartup(state);
  state.Session.SelectedApplication = (options & 1) ? Application::DeviceNet : Application::CANopen;
  LoadBaudRateText(state, state.Session.SelectedApplication);
  state.Rack.NodeId = 5;
  state.Rack.SlotCount = static_cast<std::uint8_t>(1 << ((options >> 1) & 3));
  state.Eeprom.StoredApplication = storedApplication;
  state.Eeprom.Validity = configValid == 1 ? ImageValidity::Usable : ImageValidity::NotUsed;
  ClearSlotTable(state);
  ClearRackSummary(state);
  for (std::uint8_t slot = 0; slot < state.Rack.SlotCount; ++slot) PlaceModule(in, state, slot);
  for (std::size_t slot = 0; slot < MaxSlots; ++slot) state.Rack.SlotIsNew[slot] = (newBits >> slot) & 1;

  const std::uint32_t long0 = in.Word32();
  const std::uint32_t long4 = in.Word32();
  ReadBlock0(in, state, options & 8);
  state.Eeprom.Block1Image = Words(in, in.Byte());
  state.Eeprom.Block2Image = Words(in, in.Word16() % 400);
  state.Eeprom.Block2ImageCopy = (options & 16) ? Words(in, in.Word16() % 400) : state.Eeprom.Block2Image;
  const std::string description = in.Text();
  const std::string author = in.Text();
  state.Settings.EdsDescription = description;
  state.Settings.EdsCreatedBy = author;

  if (!(options & 32)) {
    DecodeFirmwareWords(state, long0, long4);
    DecodeBlock0Header(state);
    CompareStoredModules(state);
  }

  SettleStoredConfig(state, OutcomeOf(state, outcomeChoice));
  if (state.Session.SelectedApplication == Application::CANopen) {
    CanopenRoad(state, options & 64);
  } else if (options & 128) {
    DeviceNetEditor(state, description, author);
  } else {
    DeviceNetRestore(state, userFlags, description, author);
  }
  return 0;
}
