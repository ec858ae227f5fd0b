/*
 * Decodes EEPROM configuration images into a ControllerConfiguration by replaying the controller's
 * own decoders on a scratch SharedState. First comes the block 0 header, then the module entries
 * matched against the catalogue, then the stored channel ranges, and last the application settings
 * from blocks 1 and 2. Three sources feed the decoder: the images Connect read (StoredImages), the
 * images a finish would write, built on a copy (IncomingImages), and the words of a backup laid
 * out at their EEPROM places (BackupImages). Each source passes its own model names. The node ID
 * is added afterwards, because the images do not carry it.
 */
#include "changes/ControllerConfiguration.h"

#include <algorithm>
#include <cstdlib>

#include "base/NumberText.h"
#include "canopen/CanopenFinish.h"
#include "canopen/CanopenParameters.h"
#include "canopen/OutputErrors.h"
#include "devicenet/AssemblySection.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/ConnectionPaths.h"
#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetFinish.h"
#include "link/Block0Decode.h"
#include "link/Block0Image.h"
#include "link/StoredImages.h"
#include "modules/Catalogue.h"
#include "modules/ChannelRanges.h"
#include "modules/RackChanges.h"
#include "modules/RangeFamilies.h"

namespace fieldset {

namespace {

// An index outside the vector gives 0, so a short or empty image decodes as zero words instead of
// reading past its end.
std::uint32_t WordOf(const std::vector<std::uint32_t>& words, int index) {
  if (index < 0 || index >= static_cast<int>(words.size())) return 0;
  return words[static_cast<std::size_t>(index)];
}

// Byte b counts from the least significant end: for 0x00010203, b = 1 gives 0x02.
std::uint32_t ByteOf(std::uint32_t word, int b) {
  return (word >> (8 * b)) & 0xFF;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// Trims, then turns each run of spaces and tabs into one space: "a \t b" gives "a b".
std::string CollapseBlanks(std::string_view text) {
  std::string out;
  for (char c : Trim(text)) {
    if (IsBlank(c) && !out.empty() && out.back() == ' ') continue;
    out += IsBlank(c) ? ' ' : c;
  }
  return out;
}


// One end of a range: an optional label, a sign, a number and a unit.
struct RangeEnd {
  std::string Label;
  double Value = 0;
  std::string Unit;
  // Stays false when the text has no digits, or when its digits are glued to a label; RangeWords
  // then falls back to the collapsed text.
  bool Ok = false;
};

// Reads "<label> <sign> <number><unit>" from the end of the text, blanks
// anywhere between sign, number and unit.
RangeEnd ParseRangeEnd(std::string_view text) {
  // Trace for "Pt100 -100℃": the unit is what follows the last digit ("℃"), the number is "100",
  // the '-' just before it gives the sign, and the text before the sign becomes the label "Pt100",
  // so the end holds Value -100.
  RangeEnd end;
  std::string s = Trim(text);
  std::size_t i = s.size();
  // The unit: everything after the last digit.
  while (i > 0 && !(s[i - 1] >= '0' && s[i - 1] <= '9')) --i;
  end.Unit = CollapseBlanks(s.substr(i));
  std::erase(end.Unit, ' ');
  const std::size_t numberEnd = i;
  while (i > 0 && ((s[i - 1] >= '0' && s[i - 1] <= '9') || s[i - 1] == '.')) --i;
  // No digit or dot before the unit, so there is no number.
  if (i == numberEnd) return end;
  const double number = std::strtod(s.substr(i, numberEnd - i).c_str(), nullptr);
  std::size_t j = i;
  while (j > 0 && IsBlank(s[j - 1])) --j;
  double sign = 1;
  if (j > 0 && (s[j - 1] == '-' || s[j - 1] == '+')) {
    if (s[j - 1] == '-') sign = -1;
    // Moving i onto the sign keeps the sign out of the label.
    i = j - 1;
  } else if (j == i && j > 0) {
    // A digit run glued to a label ("Pt100") is not a number of the range.
    return end;
  }
  end.Label = CollapseBlanks(s.substr(0, i));
  end.Value = sign * number;
  end.Ok = true;
  return end;
}

// For example, "20" with "mA" gives "20 mA"; an empty unit leaves the number alone.
std::string WithUnit(const std::string& number, const std::string& unit) {
  if (unit.empty()) return number;
  // A temperature keeps its sign glued on; other units stand apart.
  if (unit.find("\xE2\x84\x83") == 0) return number + unit;
  return number + " " + unit;
}

// Searches the parallel table first, then the serial one; the first row with the name wins, and
// nullptr means no row has it.
const CatalogueEntry* CatalogueRowByName(std::string_view name) {
  for (auto table : {ParallelCatalogue(), SerialCatalogue()})
    for (const CatalogueEntry& row : table)
      if (row.ModelName == name) return &row;
  return nullptr;
}

// Several serial models share a code and type, so this returns the first of them;
// DecodeConfiguration tries the model name before falling back to this.
const CatalogueEntry* CatalogueRowByCode(std::uint32_t code, std::uint32_t type) {
  for (auto table : {ParallelCatalogue(), SerialCatalogue()})
    for (const CatalogueEntry& row : table)
      if (row.ModuleCode == code && row.ModuleType == type) return &row;
  return nullptr;
}

// Decides whether a slot is identified as a parallel or a serial module.
bool IsParallel(const CatalogueEntry& row) {
  return row.ModuleType >= 128;
}

// Slots whose channels carry a range code in the image (counters keep their
// counting mode there).
bool HasStoredRanges(const SlotRecord& record) {
  const std::uint8_t cls = ModuleClassOf(record.ModuleType);
  return cls == ClassAnalogInput || cls == ClassAnalogOutput || cls == ClassCounterWithOutputs;
}

std::string RangeTextOf(const SlotRecord& record, int channel) {
  const RangeFamily* family = RangeFamilyOf(record);
  if (family == nullptr || family->Items.empty()) return {};
  std::size_t position = record.RangeIndex[static_cast<std::size_t>(channel)];
  // A stored index past the family's list reads as "unknown range N", unless the family sets
  // BeyondTakesLast: then index 7 in a five-item list shows item 4.
  if (position >= family->Items.size()) {
    if (!family->BeyondTakesLast) return "unknown range " + std::to_string(position);
    position = family->Items.size() - 1;
  }
  return RangeWords(family->Items[position].Text);
}

// "OUTPUT 02(Assembly)" -> "output assembly 2"; "INPUT  05(DI,App.01)" ->
// "slot 0 DI data".
std::string ConnectionWords(const std::vector<std::string>& list, std::uint32_t position) {
  // Positions count from 1 into the connection list; 0 means no connection.
  if (position == 0) return "None";
  std::string text = ListItemText(list, static_cast<int>(position));
  // A position past the list still gets a name, so a difference in it still shows.
  if (text.empty()) return "list item " + std::to_string(position);
  const std::string side = text.rfind("OUTPUT", 0) == 0 ? "output" : "input";
  // Characters 11-12 name the data ("As", "DO", "AO", "DI", "AI"), 18-19
  // the application object instance (slot + 1), counted from 1.
  if (text.size() >= 12 && text.compare(10, 2, "As") == 0)
    return side + " assembly " + std::to_string(position);
  if (text.size() >= 19) {
    // The instance is counted from 1, so subtracting 1 gives the slot: "01" means slot 0.
    const int instance = std::atoi(text.substr(17, 2).c_str());
    return "slot " + std::to_string(instance - 1) + " " + text.substr(10, 2) + " data";
  }
  return text;
}

// Turns each assembly's mapping into one text per unit. The assembly count is clipped to the table
// size, and the mapping count to PdoPositions.
std::vector<AssemblyUnits> AssembliesOf(const SharedState& state, Side side) {
  std::vector<AssemblyUnits> assemblies;
  const PdoTable& table = AssemblyTable(state, side);
  const std::size_t count = std::min<std::size_t>(AssemblyCount(state, side), table.size());
  for (std::size_t a = 0; a < count; ++a) {
    const PdoRecord& record = table[a];
    AssemblyUnits units;
    const std::size_t used = std::min<std::size_t>(record.MapCount, PdoPositions);
    for (std::size_t p = 0; p < used;) {
      const std::uint32_t entry = record.Mapping[p];
      const std::uint32_t kind = EntryKind(entry);
      const std::uint32_t slot = EntrySlot(entry);
      const std::uint32_t index = EntryIndex(entry);
      const SlotRecord& module = state.Rack.SlotTable[std::min<std::size_t>(slot, MaxSlots)];
      std::string unit = "slot " + std::to_string(slot) + " ";
      switch (kind) {
        case DoByte:
          unit += "DO " + ByteRangeText(static_cast<int>(index), module.DoChannels);
          break;
        case DiByte:
          unit += "DI " + ByteRangeText(static_cast<int>(index), module.DiChannels);
          break;
        case AoChannel:
          unit += "AO " + std::to_string(index);
          break;
        case AiChannel:
          unit += "AI " + std::to_string(index);
          break;
        case CounterValue:
          unit += "counter " + std::to_string(index);
          break;
        default:
          unit = "entry " + std::to_string(entry);
          break;
      }
      units.push_back(unit);
      // A unit can span several mapping positions; the kind's width tells how many to skip. An
      // unknown kind skips one, and the floor of 1 keeps the loop moving.
      const int width =
          kind >= DoByte && kind <= CounterValue ? UnitWidth(static_cast<std::uint8_t>(kind)) : 1;
      p += static_cast<std::size_t>(std::max(width, 1));
    }
    assemblies.push_back(std::move(units));
  }
  return assemblies;
}

// Reads what LoadCanopenParameters decodes from the settings taken in by TakeSettingsToDecode, so
// that call must come first.
CanopenConfiguration CanopenSettingsOf(SharedState& scratch) {
  LoadCanopenParameters(scratch);
  CanopenConfiguration c;
  c.Heartbeat = (scratch.Settings.UserDefinedFlags & HeartbeatFlag) != 0;
  c.TimeStamp = (scratch.Settings.UserDefinedFlags & TimeStampFlag) != 0;
  c.HeartbeatTime = scratch.Canopen.HeartbeatTime;
  c.GuardTime = scratch.Canopen.GuardTime;
  c.LifeTimeFactor = scratch.Canopen.LifeTimeFactor;
  c.SyncWindowLength = static_cast<std::uint32_t>(scratch.Canopen.SyncWindowLength);
  return c;
}

// PrepareErrorSettings fills the slot records' error fields. Digital settings are collected per
// output byte; analog settings only for analog output modules, capped by the stored value array. A
// channel with a nonzero CurrentRange is in mA, any other in V.
void CollectOutputErrors(SharedState& scratch, std::vector<SlotConfiguration>& slots) {
  PrepareErrorSettings(scratch);
  for (std::size_t s = 0; s < slots.size(); ++s) {
    const SlotRecord& record = scratch.Rack.SlotTable[s];
    for (int g = 0; g < DigitalOutputBytesOf(record); ++g)
      slots[s].DigitalErrors.push_back(
          {record.ErrorMode[static_cast<std::size_t>(g)], record.DoErrorValue[static_cast<std::size_t>(g)]});
    if (ModuleClassOf(record.ModuleType) != ClassAnalogOutput) continue;
    const std::size_t channels = std::min<std::size_t>(record.ChannelCount, record.AoErrorValue.size());
    for (std::size_t ch = 0; ch < channels; ++ch)
      slots[s].AnalogErrors.push_back(
          {record.ErrorMode[ch], record.AoErrorValue[ch], record.CurrentRange[ch] != 0 ? "mA" : "V"});
  }
}

DeviceNetConfiguration DeviceNetSettingsOf(SharedState& scratch, const std::vector<std::uint32_t>& block1) {
  DeviceNetConfiguration d;
  // The user-defined flags must be taken before they are tested below, since they choose between
  // loading the stored assemblies and generating the defaults.
  TakeStoredAssemblyFlags(scratch);
  d.OutputsUserDefined = (scratch.Settings.UserDefinedFlags & UserDefinedBit(Side::Output)) != 0;
  d.InputsUserDefined = (scratch.Settings.UserDefinedFlags & UserDefinedBit(Side::Input)) != 0;
  // Sides not stored are the ones the controller derives from its modules.
  if (d.OutputsUserDefined)
    LoadStoredAssemblies(scratch, Direction::Receive);
  else
    GenerateDefaultAssemblies(scratch, Direction::Receive);
  if (d.InputsUserDefined)
    LoadStoredAssemblies(scratch, Direction::Transmit);
  else
    GenerateDefaultAssemblies(scratch, Direction::Transmit);
  d.Outputs = AssembliesOf(scratch, Side::Output);
  d.Inputs = AssembliesOf(scratch, Side::Input);

  const std::vector<std::string> produced = ProducedConnectionList(scratch);
  const std::vector<std::string> consumed = ConsumedConnectionList(scratch);
  // The default connection is the upper half of block 1 word 0. Words 1 to 3 hold the produced
  // positions of Poll, Strobe and COS/Cyclic in their top byte, and word 4 holds the consumed
  // position of Poll.
  d.DefaultConnection = WordOf(block1, 0) >> 16;
  for (int j = 0; j < 3; ++j)
    d.Produced[static_cast<std::size_t>(j)] = ConnectionWords(produced, WordOf(block1, j + 1) >> 24);
  d.Consumed = ConnectionWords(consumed, WordOf(block1, 4) >> 24);
  return d;
}

}  // namespace

// Strips a leading module code ("50:"), splits at the first '~' and rebuilds both ends from their
// label, sign, number and unit.
std::string RangeWords(std::string_view itemText) {
  std::string text = Trim(itemText);
  // The module's own code before the range (" 1: ...", " 50: ...").
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits > 0 && digits < text.size() && text[digits] == ':') text = Trim(text.substr(digits + 1));

  const std::size_t tilde = text.find('~');
  if (tilde == std::string::npos) return CollapseBlanks(text);
  const RangeEnd low = ParseRangeEnd(text.substr(0, tilde));
  const RangeEnd high = ParseRangeEnd(text.substr(tilde + 1));
  // Falls back to the collapsed text when either end fails to parse or the high end has a label,
  // because a label is only kept from the low end.
  if (!low.Ok || !high.Ok || !high.Label.empty()) return CollapseBlanks(text);
  std::string words = low.Label.empty() ? "" : low.Label + " ";
  // The unit is written once when both ends share it or the low end has none; "0mA~10V" keeps both
  // units.
  if (low.Unit.empty() || low.Unit == high.Unit)
    words += CompactDecimal(low.Value) + "~" + WithUnit(CompactDecimal(high.Value), high.Unit);
  else
    words +=
        WithUnit(CompactDecimal(low.Value), low.Unit) + "~" + WithUnit(CompactDecimal(high.Value), high.Unit);
  return words;
}

ControllerConfiguration DecodeConfiguration(const ConfigurationImages& images,
                                            const std::vector<std::string>& modelNames) {
  ControllerConfiguration config;
  SharedState scratch;
  ResetAtStartup(scratch);
  TakeBlock0ToDecode(scratch, images.Block0);
  // The slot count is the low byte of word 4. More than MaxSlots returns a record with Stored
  // false, like a damaged header.
  const std::uint32_t storedSlots = ByteOf(WordOf(images.Block0, 4), 0);
  if (storedSlots > MaxSlots) return config;
  TakeSlotCount(scratch, static_cast<std::uint8_t>(storedSlots));
  DecodeBlock0Header(scratch);
  if (scratch.Eeprom.Validity == ImageValidity::Damaged) return config;

  config.Stored = true;
  // A stored application of 0 is CANopen; any other value is DeviceNet.
  config.App = scratch.Eeprom.StoredApplication == 0 ? Application::CANopen : Application::DeviceNet;
  LoadBaudRateText(scratch, config.App);
  // The baud code is the low byte of word 2, and its text comes from the baud list loaded for the
  // decoded application.
  TakeBaudCode(scratch, static_cast<std::uint8_t>(ByteOf(WordOf(images.Block0, 2), 0)));
  config.BaudCode = scratch.Rack.BaudCode;
  config.BaudText = CollapseBlanks(BaudDisplayText(scratch));
  config.SlotCount = scratch.Rack.SlotCount;

  // The rack the images were written for, from their own module entries.
  const Block0Layout layout = Block0LayoutFor(scratch.Rack.SlotCount, config.App);
  ClearSlotTable(scratch);
  ClearRackSummary(scratch);
  config.Slots.resize(scratch.Rack.SlotCount);
  for (int s = 0; s < scratch.Rack.SlotCount; ++s) {
    const auto slot = static_cast<std::uint8_t>(s);
    // Entries are packed two to a word: an even slot uses the upper 16 bits, an odd slot the lower
    // 16. Each entry holds the code in its high byte and the type in its low byte. For example,
    // 0x12340567 gives slot 0 code 0x12, type 0x34, and slot 1 code 0x05, type 0x67.
    const std::uint32_t entry =
        (WordOf(images.Block0, layout.ModuleWords + s / 2) >> (s % 2 == 0 ? 16 : 0)) & 0xFFFF;
    const std::uint32_t code = entry >> 8;
    const std::uint32_t type = entry & 0xFF;
    const CatalogueEntry* row = nullptr;
    if (static_cast<std::size_t>(s) < modelNames.size()) {
      row = CatalogueRowByName(modelNames[static_cast<std::size_t>(s)]);
      // A named model is kept only if its code and type match the entry; otherwise the slot falls
      // back to a lookup by code.
      if (row != nullptr && (row->ModuleCode != code || row->ModuleType != type)) row = nullptr;
    }
    if (row == nullptr) row = CatalogueRowByCode(code, type);
    if (row == nullptr) {
      IdentifyParallelModule(scratch, slot, "");
      // The slot is registered with an empty key. UnknownModule leaves Module empty, which reads
      // as an empty slot; any other unmatched code is named by its number.
      if (code != UnknownModule) config.Slots[slot].Module = "module code " + std::to_string(code);
      continue;
    }
    if (IsParallel(*row))
      IdentifyParallelModule(scratch, slot, row->Key);
    else
      IdentifySerialModule(scratch, slot, row->Key);
    config.Slots[slot].Module = scratch.Rack.SlotTable[slot].ModelName;
  }

  // Ranges can only be restored after every slot's module is identified, since each record's range
  // family depends on its module.
  RestoreRangesFromBlock0(scratch);
  const int rangeChannels = StoredRangeChannels(config.App);
  for (int s = 0; s < scratch.Rack.SlotCount; ++s) {
    const SlotRecord& record = scratch.Rack.SlotTable[static_cast<std::size_t>(s)];
    if (!HasStoredRanges(record) || RangeFamilyOf(record) == nullptr) continue;
    // Only the channels the application stores ranges for are listed.
    const int channels = std::min<int>(record.ChannelCount, rangeChannels);
    for (int ch = 0; ch < channels; ++ch)
      config.Slots[static_cast<std::size_t>(s)].Ranges.push_back(RangeTextOf(record, ch));
  }

  config.SettingsKnown = images.SettingsKnown;
  // Without blocks 1 and 2, Canopen and DeviceNet stay empty, and the preview shows those settings
  // as not read.
  if (!images.SettingsKnown) return config;
  TakeSettingsToDecode(scratch, images.Block1, images.Block2);
  if (config.App == Application::CANopen) {
    CollectOutputErrors(scratch, config.Slots);
    config.Canopen = CanopenSettingsOf(scratch);
  } else {
    config.DeviceNet = DeviceNetSettingsOf(scratch, images.Block1);
  }
  return config;
}

std::vector<std::string> RackModelNames(const SharedState& state) {
  std::vector<std::string> names;
  // Names are capped at MaxSlots even if the slot count is larger.
  for (int s = 0; s < std::min<int>(state.Rack.SlotCount, MaxSlots); ++s)
    names.push_back(state.Rack.SlotTable[static_cast<std::size_t>(s)].ModelName);
  return names;
}

ConfigurationImages StoredImages(const SharedState& state) {
  ConfigurationImages images;
  images.Block0 = state.Eeprom.Block0Image;
  // Blocks 1 and 2 are taken only when the stored configuration was kept; otherwise they stay
  // empty.
  images.SettingsKnown = state.Eeprom.Validity == ImageValidity::Usable;
  if (images.SettingsKnown) {
    images.Block1 = state.Eeprom.Block1Image;
    images.Block2 = state.Eeprom.Block2ImageCopy;
  }
  return images;
}

ControllerConfiguration StoredConfiguration(const SharedState& state) {
  ControllerConfiguration config = DecodeConfiguration(StoredImages(state), RackModelNames(state));
  // The node ID is added only when a configuration was decoded, so an unstored record compares
  // equal to ErasedConfiguration.
  if (config.Stored) config.NodeId = state.Rack.NodeId;
  return config;
}

ConfigurationImages IncomingImages(const SharedState& state, Application application,
                                   const LocalDateTime& now) {
  // Works on a copy, so the image builders can fill in its EEPROM fields without touching the
  // caller's state.
  SharedState copy = state;
  ConfigurationImages images;
  if (application == Application::CANopen) {
    PrepareCanopenImages(copy, now);
    images.Block0 = copy.Eeprom.Block0Image;
    images.Block1 = copy.Eeprom.Block1Image;
    images.Block2 = copy.Eeprom.Block2Image;
  } else {
    // DeviceNet's block 0 is built separately, after the stored application on the copy is set to
    // DeviceNet.
    SetStoredApplication(copy, 1);
    PrepareDeviceNetImages(copy);
    images.Block0 = BuildBlock0Image(copy, Application::DeviceNet, now);
    images.Block1 = copy.Eeprom.Block1Image;
    images.Block2 = copy.Eeprom.Block2ImageCopy;
  }
  return images;
}

ControllerConfiguration IncomingConfiguration(const SharedState& state, Application application) {
  ControllerConfiguration config =
      DecodeConfiguration(IncomingImages(state, application, LocalDateTime{}), RackModelNames(state));
  if (config.Stored) config.NodeId = state.Rack.NodeId;
  return config;
}

// A run's byte address divided by 4 gives its word: block 1 address 8 lands at EepromBlockWords +
// 2. Words that fall outside all blocks are dropped, and a later run overwrites an earlier one at
// the same place.
ConfigurationImages BackupImages(const EepromBackup& backup) {
  // Every word the backup holds at its place in the EEPROM: a run that goes
  // past the end of its block goes on at address 0 of the next.
  constexpr int kWords = EepromBlockWords * BackupBlockCount;
  std::vector<std::optional<std::uint32_t>> eeprom(kWords);
  for (const EepromRun& run : backup.Blocks) {
    const int first = run.Block * EepromBlockWords + run.Address / 4;
    for (std::size_t k = 0; k < run.Words.size(); ++k) {
      const int at = first + static_cast<int>(k);
      if (at >= 0 && at < kWords) eeprom[static_cast<std::size_t>(at)] = run.Words[k];
    }
  }
  // The words from `at` on that the backup holds without a gap, up to `end`.
  auto stretch = [&eeprom](int at, int end) {
    std::vector<std::uint32_t> words;
    // Stops at the first word the backup lacks, so each image ends at its first gap.
    for (; at < end && eeprom[static_cast<std::size_t>(at)]; ++at)
      words.push_back(*eeprom[static_cast<std::size_t>(at)]);
    return words;
  };
  ConfigurationImages images;
  images.Block0 = stretch(Block0ImageAddress / 4, EepromBlockWords);
  images.Block1 = stretch(EepromBlockWords, 2 * EepromBlockWords);
  // Block 2's image runs on to the end of the last backup block, following the chain.
  images.Block2 = stretch(2 * EepromBlockWords, kWords);
  return images;
}

ControllerConfiguration BackupConfiguration(const EepromBackup& backup) {
  // The backup's own slot names pick among models that share a code and type.
  ControllerConfiguration config = DecodeConfiguration(BackupImages(backup), backup.Slots);
  if (config.Stored) config.NodeId = backup.NodeId;
  return config;
}

// A default record: Stored is false and the record has no slots or settings.
ControllerConfiguration ErasedConfiguration() {
  return ControllerConfiguration{};
}

}  // namespace fieldset
