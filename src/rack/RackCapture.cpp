/*
 * Builds a RackFile from the shared state without changing it, by working on a copy.
 * CaptureRackFile copies the state, then either keeps the held settings (only pulling analog error
 * values back into range) or runs on the copy the loads the configuration windows run as they
 * open. The slot list, NodeId, BaudCode and ranges are read from the caller's state, while the
 * application settings come from the prepared copy through CanopenOf or DeviceNetOf.
 * OutputErrorsOf and AssembliesOf turn slot records and assembly tables into the per-slot and
 * per-assembly entries the file carries.
 */
#include "rack/RackCapture.h"

#include <algorithm>
#include <charconv>

#include "canopen/CanopenLoad.h"
#include "canopen/CanopenParameters.h"
#include "canopen/OutputErrors.h"
#include "devicenet/AssemblyEditor.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/ConnectionSettings.h"
#include "link/BuildEds.h"
#include "modules/ChannelRanges.h"

namespace fieldset {

namespace {

// A float setting as the shortest decimal that reads back as the same float,
// so a file shows 12.498, not 12.498000144958496.
double FloatValue(float value) {
  // Thirty-two characters hold any float to_chars writes in its shortest round-trip form, for
  // example "12.498" for 12.498f.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double shortest = 0;
  // Reading that decimal text into a double, rather than widening the float, is what gives 12.498
  // and not the float's exact binary value; if parsing failed, 0 would be returned.
  std::from_chars(text, end, shortest);
  return shortest;
}

// What the configuration windows load as they open, on the state given.
void LoadAsWindowsOpen(SharedState& state) {
  // With no known rack nothing is loaded, so the copy keeps the settings the state already held.
  if (ChooseConfigurationRoad(state) == ConfigurationRoad::RackUnknown) return;
  if (state.Session.SelectedApplication == Application::CANopen) {
    LoadCanopenConfiguration(state);
  } else {
    // DeviceNet: the assembly editor (online, not offline), then the connection settings, are
    // opened on the copy so their loads fill the fields DeviceNetOf reads; ChooseEdsTexts receives
    // empty texts.
    AssemblyEditor editor(state, /*offline=*/false);
    editor.Open();
    editor.Next();
    ConnectionSettings connections(state);
    connections.Open();
    ChooseEdsTexts(state, {}, {});
  }
}

// Digital output bytes come first, one entry each: a slot with two bytes gives {ErrorMode[0],
// DoErrorValue[0]} and {ErrorMode[1], DoErrorValue[1]}.
std::vector<RackOutputError> OutputErrorsOf(const SlotRecord& record) {
  std::vector<RackOutputError> settings;
  const int bytes = DigitalOutputBytesOf(record);
  for (int g = 0; g < bytes; ++g) {
    const auto i = static_cast<std::size_t>(g);
    settings.push_back({record.ErrorMode[i], static_cast<double>(record.DoErrorValue[i])});
  }
  // Analog channels are added only when the slot has no digital output bytes, its module is known
  // and its class is analog output; otherwise the digital list, possibly empty, is returned.
  if (bytes > 0 || record.ModuleCode == UnknownModule ||
      ModuleClassOf(record.ModuleType) != ClassAnalogOutput)
    return settings;
  // Bounding by AoErrorValue's size keeps a ChannelCount larger than the stored values from
  // reading past them.
  const std::size_t channels = std::min<std::size_t>(record.ChannelCount, record.AoErrorValue.size());
  for (std::size_t ch = 0; ch < channels; ++ch)
    settings.push_back({record.ErrorMode[ch], FloatValue(record.AoErrorValue[ch])});
  return settings;
}

RackFile::Canopen CanopenOf(const SharedState& state) {
  RackFile::Canopen c;
  c.heartbeat = (state.Settings.UserDefinedFlags & HeartbeatFlag) != 0;
  c.timeStamp = (state.Settings.UserDefinedFlags & TimeStampFlag) != 0;
  c.heartbeatTime = state.Canopen.HeartbeatTime;
  c.guardTime = state.Canopen.GuardTime;
  c.lifeTimeFactor = state.Canopen.LifeTimeFactor;
  c.syncWindowLength = state.Canopen.SyncWindowLength;
  c.description = state.Settings.EdsDescription;
  c.createdBy = state.Settings.EdsCreatedBy;
  // Slots with no entries are left out of the map, and the slot loop never goes past MaxSlots.
  for (int s = 0; s < std::min<int>(state.Rack.SlotCount, MaxSlots); ++s)
    if (auto settings = OutputErrorsOf(state.Rack.SlotTable[static_cast<std::size_t>(s)]); !settings.empty())
      c.outputErrors[s] = std::move(settings);
  return c;
}

// The units of each assembly in the order Set appended them: a mapping entry
// carries the slot and the unit's position in the editor's unit list, and
// fills UnitWidth byte positions.
std::vector<std::vector<RackUnit>> AssembliesOf(const SharedState& state, Side side) {
  // Walks the mapping positions unit by unit. A kind between DoByte and CounterValue advances by
  // its UnitWidth, any other kind by one, and max(width, 1) keeps the walk moving if a width is
  // zero; a unit of width 2 at position 0 means the next unit is read at position 2.
  std::vector<std::vector<RackUnit>> assemblies;
  const PdoTable& table = AssemblyTable(state, side);
  const std::size_t count = std::min<std::size_t>(AssemblyCount(state, side), table.size());
  for (std::size_t a = 0; a < count; ++a) {
    const PdoRecord& record = table[a];
    std::vector<RackUnit> units;
    const std::size_t used = std::min<std::size_t>(record.MapCount, PdoPositions);
    for (std::size_t p = 0; p < used;) {
      const std::uint32_t entry = record.Mapping[p];
      units.push_back({static_cast<int>(EntrySlot(entry)), static_cast<int>(EntryIndex(entry))});
      const std::uint32_t kind = EntryKind(entry);
      const int width =
          kind >= DoByte && kind <= CounterValue ? UnitWidth(static_cast<std::uint8_t>(kind)) : 1;
      p += static_cast<std::size_t>(std::max(width, 1));
    }
    assemblies.push_back(std::move(units));
  }
  return assemblies;
}

RackFile::DeviceNet DeviceNetOf(const SharedState& state) {
  RackFile::DeviceNet d;
  // Every produced choice is copied, but only the first consumed choice.
  for (std::size_t j = 0; j < d.produced.size(); ++j) d.produced[j] = state.DeviceNet.ProducedChoice[j];
  d.consumed = state.DeviceNet.ConsumedChoice[0];
  d.defaultConnection = state.DeviceNet.DefaultConnection;
  d.description = state.Settings.EdsDescription;
  d.createdBy = state.Settings.EdsCreatedBy;
  // A side whose user-defined bit is clear stays absent in the file, which means default mode.
  if (state.DeviceNet.NextUserDefinedFlags & UserDefinedBit(Side::Output))
    d.outputs = AssembliesOf(state, Side::Output);
  if (state.DeviceNet.NextUserDefinedFlags & UserDefinedBit(Side::Input)) d.inputs = AssembliesOf(state, Side::Input);
  return d;
}

bool SettingsHeldFor(const SharedState& state) {
  // Held settings count only when the EEPROM's stored application matches the selected one, taking
  // CANopen as 0 and the other application as 1; SettingsHeld with StoredApplication 0 while
  // DeviceNet is selected is treated as not held, so the windows' loads run.
  const std::uint8_t layer = state.Session.SelectedApplication == Application::CANopen ? 0 : 1;
  return state.Settings.SettingsHeld && state.Eeprom.StoredApplication == layer;
}

}  // namespace

RackFile CaptureRackFile(const SharedState& state) {
  // The copy is what gets loaded or adjusted; `state` stays as the caller passed it.
  SharedState source = state;
  if (SettingsHeldFor(state)) {
    // As the CANopen window would show them after a range was set again.
    KeepErrorValuesInRange(source);
  } else {
    LoadAsWindowsOpen(source);
  }

  RackFile rack;
  rack.application = state.Session.SelectedApplication;
  rack.slotCount = state.Rack.SlotCount;
  rack.nodeId = state.Rack.NodeId;
  rack.baudCode = state.Rack.BaudCode;
  for (int s = 0; s < std::min<int>(state.Rack.SlotCount, MaxSlots); ++s) {
    const auto slot = static_cast<std::size_t>(s);
    // A slot counts as empty, and is written "None", when its module code is unknown or it has no
    // label.
    const bool empty = state.Rack.SlotTable[slot].ModuleCode == UnknownModule || state.Rack.SlotLabel[slot].empty();
    rack.modules.push_back(empty ? "None" : state.Rack.SlotLabel[slot]);
    const ChannelRangePanel panel = ShowChannelRanges(state, s);
    // Slots without a range family get no entry in `ranges`.
    if (!panel.HasFamily) continue;
    std::vector<int> positions = panel.Selected;
    // A CANopen image keeps no range for channels 8 and 9: what the panel
    // shows for them is no setting the file can carry to a controller.
    const auto held = static_cast<std::size_t>(StoredRangeChannels(rack.application));
    // Only the first `held` positions are kept; shorter lists are left as they are.
    if (positions.size() > held) positions.resize(held);
    rack.ranges[s] = std::move(positions);
  }
  if (rack.application == Application::CANopen)
    rack.canopen = CanopenOf(source);
  else
    rack.devicenet = DeviceNetOf(source);
  return rack;
}

}  // namespace fieldset
