#include "rack/RackApply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>

#include "base/NumberText.h"
#include "base/SettingRanges.h"
#include "canopen/CanopenLoad.h"
#include "canopen/CanopenParameters.h"
#include "canopen/OutputErrors.h"
#include "devicenet/AssemblyEditor.h"
#include "devicenet/ConnectionSettings.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "modules/ChannelRanges.h"
#include "modules/OfflineSetting.h"
#include "modules/RackChanges.h"
#include "shell/SessionSettings.h"

namespace fieldset {

namespace {

using Outcome = RackApplyResult::Outcome;

RackApplyResult Bad(std::string message) {
  return {Outcome::BadRack, std::move(message)};
}

RackApplyResult Refused(std::string message) {
  return {Outcome::Refused, std::move(message)};
}

using Step = std::optional<RackApplyResult>;

std::string SlotPath(const char* member, int slot) {
  return std::string(member) + "." + std::to_string(slot);
}

std::string Item(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// "20", "0.5", "-10": a range end as a person writes it.
std::string Decimal(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The text the windows' boxes would hold: the number as given, whole or not.
std::string BoxText(double value) {
  std::ostringstream text;
  text << std::setprecision(17) << value;
  return text.str();
}

void SelectApplication(SharedState& state, Application application) {
  LoadBaudRateText(state, Application::CANopen);
  LoadBaudRateText(state, application);
}

// The range panel's choice for every slot the file names, stored with Set.
Step ApplyRanges(SharedState& state, const RackFile& rack) {
  for (const auto& [slot, positions] : rack.ranges) {
    const std::string path = SlotPath("$.ranges", slot);
    const ChannelRangePanel panel = ShowChannelRanges(state, slot);
    if (!panel.HasFamily)
      return Bad(path + ": the module of slot " + std::to_string(slot) + " has no range list");
    if (static_cast<int>(positions.size()) > panel.Rows)
      return Bad(path + ": the module has " + std::to_string(panel.Rows) + " range rows");
    for (std::size_t ch = 0; ch < positions.size(); ++ch)
      if (positions[ch] >= static_cast<int>(panel.Items.size()))
        return Bad(Item(path, ch) + ": the list has " + std::to_string(panel.Items.size()) + " items");
    SetChannelRanges(state, slot, positions);
  }
  return std::nullopt;
}

Step BuildOfflineRack(SharedState& state, const RackFile& rack) {
  SelectApplication(state, rack.application);
  ChooseOffline(state, true);
  MarkRackKnown(state, false);
  ResetForOfflineSetting(state);
  ChooseOfflineSlotCount(state, static_cast<std::uint8_t>(rack.slotCount));
  for (int s = 0; s < rack.slotCount; ++s)
    ApplyOfflineChoice(state, static_cast<std::uint8_t>(s), rack.modules[static_cast<std::size_t>(s)]);
  const OfflineSaveResult saved = SaveOfflineSetting(state, std::to_string(rack.nodeId), rack.baudCode);
  if (!saved.Saved) return Bad("$.nodeId: " + saved.Message);
  return std::nullopt;
}

// Which member of the file a refused parameter came from.
std::string ParameterPath(const std::string& message) {
  if (message.find("Heartbeat") != std::string::npos) return "$.canopen.heartbeatTime";
  if (message.find("Guard") != std::string::npos) return "$.canopen.guardTime";
  if (message.find("Life") != std::string::npos) return "$.canopen.lifeTimeFactor";
  return "$.canopen.syncWindowLength";
}

// The output error settings the file gives replace the ones the window
// prepared (stored or default). An analog value must lie in the channel's
// range: beyond it the controller's output code would spill into the mode
// half of its EEPROM word.
Step ApplyOutputErrors(SharedState& state, const RackFile& rack) {
  for (const auto& [slot, settings] : rack.canopen.outputErrors) {
    const std::string path = SlotPath("$.canopen.outputErrors", slot);
    const SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(slot)];
    const int bytes = DigitalOutputBytesOf(record);
    const bool analog = bytes == 0 && record.ModuleCode != UnknownModule &&
                        ModuleClassOf(record.ModuleType) == ClassAnalogOutput;
    if (bytes == 0 && !analog)
      return Bad(path + ": the module of slot " + std::to_string(slot) + " has no outputs");
    const int outputs =
        bytes > 0 ? bytes : std::min<int>(record.ChannelCount, static_cast<int>(record.AoErrorValue.size()));
    if (static_cast<int>(settings.size()) > outputs)
      return Bad(path + ": the module has " + std::to_string(outputs) +
                 (bytes > 0 ? " digital output bytes" : " analog output channels"));
    for (std::size_t i = 0; i < settings.size(); ++i) {
      const RackOutputError& e = settings[i];
      const std::string valuePath = Item(path, i) + ".value";
      if (bytes > 0) {
        if (!ranges::DigitalErrorMode.Holds(e.mode))
          return Bad(Item(path, i) + ".mode: must be " + ranges::DigitalErrorMode.Text());
        if (!ranges::DigitalErrorValue.Holds(e.value) || std::floor(e.value) != e.value)
          return Bad(valuePath + ": must be a bit pattern " + ranges::DigitalErrorValue.Text());
        SetDigitalOutputError(state, slot, i, static_cast<std::uint8_t>(e.mode), static_cast<std::uint8_t>(e.value));
      } else {
        if (!ranges::AnalogErrorMode.Holds(e.mode))
          return Bad(Item(path, i) + ".mode: must be " + ranges::AnalogErrorMode.Text() +
                     " (0 holds the last value, 1 drives the error value)");
        const double low = record.RangeMin[i];
        const double high = low + static_cast<double>(record.RangeSpan[i]);
        // Float ranges and decimal values meet within a rounding step.
        const double slack = 1e-6 * std::max({1.0, std::fabs(low), std::fabs(high)});
        if (record.RangeSpan[i] != 0 && (e.value < low - slack || e.value > high + slack))
          return Bad(valuePath + ": must be from " + Decimal(low) + " to " + Decimal(high) +
                     (record.CurrentRange[i] != 0 ? " mA" : " V"));
        SetAnalogOutputError(state, slot, i, static_cast<std::uint8_t>(e.mode), static_cast<float>(e.value));
      }
    }
  }
  return std::nullopt;
}

// What the CANopen window does from loading to the moment Finish writes.
Step ApplyCanopen(SharedState& state, const RackFile& rack, Operator& op) {
  for (const auto& message : LoadCanopenConfiguration(state).messages) op.ShowMessage(message, {}, {});
  const auto& c = rack.canopen;
  CanopenParameterInput input;
  input.Heartbeat = c.heartbeat;
  input.TimeStamp = c.timeStamp;
  input.HeartbeatText = BoxText(c.heartbeatTime);
  input.GuardTimeText = BoxText(c.guardTime);
  input.LifeFactorText = BoxText(c.lifeTimeFactor);
  input.SyncWindowText = BoxText(c.syncWindowLength);
  const CanopenParameterCheck check = ValidateCanopenParameters(input);
  // The reader keeps every time in range; a rack made in code gets the same answer.
  if (!check.Ok()) return Bad(ParameterPath(check.Message) + ": " + check.Message);
  ApplyCanopenParameters(state, check);
  if (auto failed = ApplyOutputErrors(state, rack)) return failed;
  ChooseEdsTexts(state, c.description, c.createdBy);
  return std::nullopt;
}

Step EditorRefusal(const EditorOutcome& outcome, const std::string& path) {
  if (outcome.Messages.empty()) return std::nullopt;
  std::string text;
  for (const auto& m : outcome.Messages) text += (text.empty() ? "" : "; ") + m.Text;
  return Bad(path + ": " + text);
}

int IndexOf(const std::vector<std::string>& items, const std::string& wanted) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (TrimSpaces(items[i]) == wanted) return static_cast<int>(i);
  return -1;
}

// Composes one direction's assemblies by hand, unit by unit, as the editor's Set and Add do.
Step DefineAssemblies(AssemblyEditor& editor, SharedState& state, Side side,
                      const std::vector<std::vector<RackUnit>>& assemblies, const std::string& path) {
  if (!editor.Controls().OutputModeEnabled && side == Side::Output)
    return Bad(path + ": the rack has no output modules");
  if (!editor.Controls().InputModeEnabled && side == Side::Input)
    return Bad(path + ": the rack has no input modules");
  if (auto f = EditorRefusal(editor.ClickMode(side, AssemblyMode::UserDefined), path)) return f;
  const int direction =
      IndexOf(editor.Controls().InsType[0].Items, side == Side::Output ? "Output" : "Input");
  editor.SelectDirection(direction);
  // What the controller held for this side gives way to the file's assemblies.
  while (AssemblyCount(state, side) > 0) {
    editor.SelectInstance(0);
    editor.Delete();
  }
  for (std::size_t a = 0; a < assemblies.size(); ++a) {
    const std::string ap = Item(path, a);
    editor.SelectInstance(IndexOf(editor.Controls().InsType[1].Items, NewInstanceItem));
    for (std::size_t u = 0; u < assemblies[a].size(); ++u) {
      const RackUnit& unit = assemblies[a][u];
      const std::string up = Item(ap, u);
      const int module = IndexOf(editor.Controls().InsMap[0].Items, std::to_string(unit.slot));
      if (module < 0) return Bad(up + ".slot: slot " + std::to_string(unit.slot) + " has no such data");
      editor.SelectModule(module);
      if (unit.unit >= static_cast<int>(editor.Controls().InsMap[1].Items.size()))
        return Bad(up + ".unit: the module has " + std::to_string(editor.Controls().InsMap[1].Items.size()) +
                   " units");
      editor.SelectUnit(unit.unit);
      const int before = editor.StagedAssembly().MapCount;
      if (auto f = EditorRefusal(editor.Set(), up)) return f;
      if (editor.StagedAssembly().MapCount == before) return Bad(up + ": the counter does not fit");
    }
    if (auto f = EditorRefusal(editor.Add(), ap)) return f;
  }
  return std::nullopt;
}

// What the assembly editor and the connection window do from loading to the
// moment Finish writes.
Step ApplyDeviceNet(SharedState& state, const RackFile& rack, Operator& op) {
  const auto& d = rack.devicenet;
  // The editor composes the file's assemblies for an offline rack as well:
  // the file says what the controller will hold, and the EDS file describes it.
  AssemblyEditor editor(state, /*offline=*/false);
  for (const auto& m : editor.Open().Messages) op.ShowMessage(m.Text, m.Title, {});
  if (d.outputs)
    if (auto f = DefineAssemblies(editor, state, Side::Output, *d.outputs, "$.devicenet.outputs")) return f;
  if (d.inputs)
    if (auto f = DefineAssemblies(editor, state, Side::Input, *d.inputs, "$.devicenet.inputs")) return f;
  editor.Next();

  ConnectionSettings settings(state);
  // The file's paths are the person's choice: the window's warning that the
  // paths stay at their defaults holds only when the file chose the defaults.
  ConnectionChoices chosen;
  std::copy(d.produced.begin(), d.produced.end(), chosen.Produced.begin());
  chosen.Consumed = d.consumed;
  for (const auto& m : settings.Open(chosen)) op.ShowMessage(m.Text, m.Title, {});
  const ConnectionControls& controls = settings.Controls();
  for (std::size_t j = 0; j < 3; ++j) {
    const int position = d.produced[j];
    const std::string path = Item("$.devicenet.produced", j);
    if (position >= static_cast<int>(controls.ProducedList.size()))
      return Bad(path + ": the produced list has " + std::to_string(controls.ProducedList.size()) + " items");
    if (!controls.ProducedEnabled[j]) {
      if (position != 0) return Bad(path + ": the produced list is not available");
      continue;
    }
    if (auto refusal = settings.SelectProduced(j, position)) return Refused(path + ": " + refusal->Text);
  }
  if (d.consumed >= static_cast<int>(controls.ConsumedList.size()))
    return Bad("$.devicenet.consumed: the consumed list has " + std::to_string(controls.ConsumedList.size()) +
               " items");
  if (controls.ConsumedEnabled[0])
    settings.SelectConsumed(0, d.consumed);
  else if (d.consumed != 0)
    return Bad("$.devicenet.consumed: the consumed list is not available");
  settings.SelectDefault(d.defaultConnection);
  ChooseEdsTexts(state, d.description, d.createdBy);
  return std::nullopt;
}

Step ApplySettings(SharedState& state, const RackFile& rack, Operator& op) {
  switch (ChooseConfigurationRoad(state)) {
    case ConfigurationRoad::RackUnknown:
      return Refused("Connect to Trellis first");
    case ConfigurationRoad::NodeIdError:
      return Refused("NodeID Error");
    case ConfigurationRoad::Canopen:
      return ApplyCanopen(state, rack, op);
    case ConfigurationRoad::DeviceNet:
      return ApplyDeviceNet(state, rack, op);
  }
  return std::nullopt;
}

Step Apply(SharedState& state, const RackFile& rack, RackTarget target, Operator& op) {
  if (target == RackTarget::Offline) {
    if (auto f = BuildOfflineRack(state, rack)) return f;
  } else {
    if (!state.Rack.RackKnown) return Refused("Connect to Trellis first");
    if (std::string difference = RackModuleDifference(state, rack); !difference.empty())
      return Refused(std::move(difference));
    // The layer of the rack file is the one stored, whatever the image held;
    // the node switches read as that layer decodes them.
    SelectConnectedApplication(state, rack.application);
  }
  if (auto f = ApplyRanges(state, rack)) return f;
  return ApplySettings(state, rack, op);
}

}  // namespace

std::string RackModuleDifference(const SharedState& state, const RackFile& rack) {
  if (state.Rack.SlotCount != rack.slotCount)
    return "The rack has " + std::to_string(state.Rack.SlotCount) + " slots, the rack file " +
           std::to_string(rack.slotCount);
  for (int s = 0; s < rack.slotCount; ++s) {
    const auto& wanted = rack.modules[static_cast<std::size_t>(s)];
    const std::string expected = wanted == "None" || wanted == "SX110" ? "" : wanted;
    const SlotRecord& r = state.Rack.SlotTable[static_cast<std::size_t>(s)];
    const std::string found = r.ModuleCode == UnknownModule ? "" : state.Rack.SlotLabel[static_cast<std::size_t>(s)];
    if (found != expected)
      return "Slot " + std::to_string(s) + " holds " + (found.empty() ? "None" : found) +
             ", the rack file names " + wanted;
  }
  return {};
}

RackApplyResult ApplyRackFile(SharedState& state, const RackFile& rack, RackTarget target, Operator& op) {
  SharedState scratch;
  if (target == RackTarget::Offline) {
    ResetAtStartup(scratch);
    KeepLinkSettings(scratch, state);
  } else {
    scratch = state;
    // Settings the file does not name come from the controller's stored
    // configuration (or the defaults), never from an earlier file or finish.
    HoldChosenSettings(scratch, false);
  }
  if (auto failed = Apply(scratch, rack, target, op)) return *failed;
  HoldChosenSettings(scratch, true);
  state = std::move(scratch);
  return {};
}

}  // namespace fieldset
