/*
 * Builds a channel-by-channel I/O map of the rack, telling where each channel's data travels, and
 * writes it as CSV. BuildIoMap first collects placements keyed by slot, kind and channel: for
 * CANopen from the TPDO and RPDO tables, for DeviceNet from the input and output assemblies and
 * then from the connections that carry an application object's data directly. It then walks every
 * channel of every known module in slot order and emits one row per placement, or a single row
 * with no placement. IoMapCsv writes those rows with a column set chosen by the application.
 */
#include "record/IoMap.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>

#include "base/NumberText.h"
#include "changes/ControllerConfiguration.h"
#include "devicenet/ApplicationObject.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/ConnectionPaths.h"
#include "modules/ChannelRanges.h"
#include "modules/RangeFamilies.h"

namespace fieldset {

namespace {

// CiA 401 objects the PDO generator maps, one per direction and kind.
constexpr std::uint16_t ReadDigitalInput = 0x6000;
constexpr std::uint16_t WriteDigitalOutput = 0x6200;
constexpr std::uint16_t ReadAnalogInput = 0x6401;
constexpr std::uint16_t WriteAnalogOutput = 0x6411;

using ChannelKey = std::tuple<int, ChannelKind, int>;  // slot, kind, channel
using Placements = std::map<ChannelKey, std::vector<IoPlacement>>;

// Unlisted kind values give zero channels.
int ChannelsOf(const SlotRecord& record, ChannelKind kind) {
  switch (kind) {
    case ChannelKind::DigitalInput:
      return record.DiChannels;
    case ChannelKind::DigitalOutput:
      return record.DoChannels;
    case ChannelKind::AnalogInput:
      return record.AiChannels;
    case ChannelKind::AnalogOutput:
      return record.AoChannels;
    case ChannelKind::Counter:
      return record.CounterChannels;
  }
  return 0;
}

// Trims, then reads a leading decimal; anything after the digits is ignored, so " 12 " and "12x"
// give 12, while empty or non-numeric text gives -1. A negative number such as "-3" also comes
// back negative, and every caller here treats that as absent.
int NumberIn(std::string_view text) {
  const std::string trimmed = TrimSpaces(text);
  int value = -1;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  (void)end;
  return error == std::errc() ? value : -1;
}

// The digital channels a position carries, as the generator wrote them
// ("08~15"): the first and the last.
std::pair<int, int> ChannelSpan(std::string_view text) {
  // "08~15" gives {8, 15}; text without a tilde gives {-1, -1}, for which the caller's channel
  // loop does not run.
  const std::size_t tilde = text.find('~');
  if (tilde == std::string_view::npos) return {-1, -1};
  return {NumberIn(text.substr(0, tilde)), NumberIn(text.substr(tilde + 1))};
}

// --- CANopen: the generated PDO tables -----------------------------------------

void PlaceCanopenSide(const SharedState& state, bool receive, Placements& placements) {
  const PdoTable& table = receive ? state.Settings.RxPdoTable : state.Settings.TxPdoTable;
  // The count is bounded by PdoTableSize, and PDO names count from 1, so table entry 0 is "TPDO1"
  // or "RPDO1".
  const int count = std::min<int>(receive ? state.Settings.RxPdoCount : state.Settings.TxPdoCount, PdoTableSize);
  for (int v = 0; v < count; ++v) {
    const PdoRecord& pdo = table[static_cast<std::size_t>(v)];
    const std::string name = (receive ? "RPDO" : "TPDO") + std::to_string(v + 1);
    const int used = std::min<int>(pdo.MapCount, PdoPositions);
    for (int p = 0; p < used; ++p) {
      const std::size_t at = static_cast<std::size_t>(p);
      const std::uint32_t value = pdo.Mapping[at];
      // Zero entries and continuation positions carry no object of their own and get no placement,
      // though they still take up their position.
      if (value == 0 || value == MapContinuation) continue;
      IoPlacement place;
      place.Pdo = name;
      place.CobId = pdo.CobId;
      // The mapping value holds the object index in its top 16 bits, the sub-index in bits 15 to 8
      // and the bit length in bits 7 to 0: 0x64010110 gives index 0x6401, sub-index 0x01 and 16
      // bits. The position number p is recorded as the byte offset.
      place.ObjectIndex = static_cast<std::uint16_t>(value >> 16);
      place.SubIndex = static_cast<std::uint8_t>((value >> 8) & 0xFF);
      place.ByteOffset = p;
      const int slot = NumberIn(pdo.MapSlot[at]);
      // An entry whose slot text does not read as a number is skipped.
      if (slot < 0) continue;
      if (place.ObjectIndex == ReadDigitalInput || place.ObjectIndex == WriteDigitalOutput) {
        const ChannelKind kind =
            place.ObjectIndex == ReadDigitalInput ? ChannelKind::DigitalInput : ChannelKind::DigitalOutput;
        const auto [first, last] = ChannelSpan(pdo.MapChannel[at]);
        // Each channel of the span gets its own one-bit placement, offset from the span's first
        // channel: "08~15" puts channels 8 to 15 at bits 0 to 7.
        for (int ch = first; ch >= 0 && ch <= last; ++ch) {
          IoPlacement bit = place;
          bit.BitOffset = ch - first;
          bit.BitLength = 1;
          placements[{slot, kind, ch}].push_back(bit);
        }
      } else if (place.ObjectIndex == ReadAnalogInput || place.ObjectIndex == WriteAnalogOutput) {
        const ChannelKind kind =
            place.ObjectIndex == ReadAnalogInput ? ChannelKind::AnalogInput : ChannelKind::AnalogOutput;
        place.BitLength = static_cast<int>(value & 0xFF);
        const int ch = NumberIn(pdo.MapChannel[at]);
        if (ch >= 0) placements[{slot, kind, ch}].push_back(place);
      }
    }
  }
}

// --- DeviceNet: the assembly tables and the connections --------------------------

// The connections whose data is the assembly with this sequence number.
std::string ConnectionsCarrying(const SharedState& state, Side side, int sequence) {
  // Input side: produced list and choices; output side: consumed. A choice of 0 or less means no
  // connection. Connections whose path is the Assembly object with this sequence number as
  // instance are named, joined by spaces, for example "Poll COS/Cyclic".
  static const char* kNames[ConnectionKinds] = {"Poll", "Bit-Strobe", "COS/Cyclic"};
  std::string names;
  const std::vector<std::string> list =
      side == Side::Input ? ProducedConnectionList(state) : ConsumedConnectionList(state);
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    // Only the poll connection consumes data the person chooses.
    if (side == Side::Output && j != ConnectionPoll) continue;
    const int position = side == Side::Input ? state.DeviceNet.ProducedChoice[j] : state.DeviceNet.ConsumedChoice[j];
    if (position <= 0) continue;
    const ConnectionPath path = GetDNSInfo(state, position, ListItemText(list, position));
    if (path.Class != AssemblyObjectClass || path.Instance != sequence) continue;
    if (!names.empty()) names += " ";
    names += kNames[j];
  }
  return names;
}

// Walks the assembly positions as AssembliesOf does, advancing by at least one position per unit.
// Each position number becomes the byte offset, and the connections carrying the assembly are
// worked out once for all its units.
void PlaceDeviceNetSide(const SharedState& state, Side side, Placements& placements) {
  const PdoTable& table = AssemblyTable(state, side);
  const int count = std::min<int>(AssemblyCount(state, side), PdoTableSize);
  for (int k = 0; k < count; ++k) {
    const PdoRecord& assembly = table[static_cast<std::size_t>(k)];
    IoPlacement place;
    place.Assembly = InstanceId(state, side, k);
    const int sequence = side == Side::Output ? OutputSequenceNumber(k) : InputSequenceNumber(state, k);
    place.Connections = ConnectionsCarrying(state, side, sequence);
    const int used = std::min<int>(assembly.MapCount, PdoPositions);
    for (int p = 0; p < used;) {
      const std::uint32_t entry = assembly.Mapping[static_cast<std::size_t>(p)];
      const auto kindCode = static_cast<std::uint8_t>(EntryKind(entry));
      const int width = std::max(1, UnitWidth(kindCode));
      const int slot = static_cast<int>(EntrySlot(entry));
      const int index = static_cast<int>(EntryIndex(entry));
      place.ByteOffset = p;
      // Units naming a slot outside the used slots get no placement, but the walk still advances
      // past them.
      if (slot < UsedSlots(state)) {
        const SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(slot)];
        if (kindCode == DoByte || kindCode == DiByte) {
          const ChannelKind kind =
              kindCode == DiByte ? ChannelKind::DigitalInput : ChannelKind::DigitalOutput;
          const int channels = ChannelsOf(record, kind);
          // A digital unit's index is its byte number, so its bits are channels 8·index to
          // 8·index+7, cut at the module's channel count: byte 1 of a 12-channel module places
          // channels 8 to 11 at bits 0 to 3.
          for (int bit = 0; bit < 8 && 8 * index + bit < channels; ++bit) {
            IoPlacement one = place;
            one.BitOffset = bit;
            one.BitLength = 1;
            placements[{slot, kind, 8 * index + bit}].push_back(one);
          }
        } else if (kindCode == AiChannel || kindCode == AoChannel || kindCode == CounterValue) {
          const ChannelKind kind = kindCode == AiChannel   ? ChannelKind::AnalogInput
                                   : kindCode == AoChannel ? ChannelKind::AnalogOutput
                                                           : ChannelKind::Counter;
          IoPlacement one = place;
          // Analog and counter units take their whole width, 8 bits per position.
          one.BitLength = 8 * width;
          placements[{slot, kind, index}].push_back(one);
        }
      }
      p += width;
    }
  }
}

// The connections that carry a module's own data (an application object's
// data attribute) rather than an assembly: the data of that slot and kind,
// laid out as the controller serves it, digital channels a bit each, analog
// ones a word each, the counters after the analog inputs.
void PlaceApplicationData(const SharedState& state, Side side, Placements& placements) {
  // First gathers the connections whose path is the application object with an instance from 1 to
  // the used slot count, merging connections that name the same instance and attribute into one
  // entry. Then, for each entry, lays out the data of slot instance−1.
  static const char* kNames[ConnectionKinds] = {"Poll", "Bit-Strobe", "COS/Cyclic"};
  const std::vector<std::string> list =
      side == Side::Input ? ProducedConnectionList(state) : ConsumedConnectionList(state);
  // One placement per path, named by every connection that carries it.
  std::map<std::pair<int, int>, std::string> carried;  // instance, attribute -> names
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    if (side == Side::Output && j != ConnectionPoll) continue;
    const int position = side == Side::Input ? state.DeviceNet.ProducedChoice[j] : state.DeviceNet.ConsumedChoice[j];
    if (position <= 0) continue;
    const ConnectionPath path = GetDNSInfo(state, position, ListItemText(list, position));
    if (path.Class != ApplicationObjectClass || path.Instance == 0 || path.Instance > UsedSlots(state)) continue;
    std::string& names = carried[{path.Instance, path.Attribute}];
    names += (names.empty() ? "" : " ") + std::string(kNames[j]);
  }
  for (const auto& [key, names] : carried) {
    const auto [instance, attribute] = key;
    const int slot = instance - 1;
    const SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(slot)];
    IoPlacement place;
    place.ApplicationInstance = instance;
    place.Connections = names;
    // Places each channel of the kind at start plus width times its number, and returns the offset
    // just past the last channel so a following kind can continue there.
    const auto words = [&](ChannelKind kind, int width, int start) {
      for (int ch = 0; ch < ChannelsOf(record, kind); ++ch) {
        IoPlacement one = place;
        one.ByteOffset = start + width * ch;
        one.BitLength = 8 * width;
        placements[{slot, kind, ch}].push_back(one);
      }
      return start + width * ChannelsOf(record, kind);
    };
    const auto bits = [&](ChannelKind kind) {
      for (int ch = 0; ch < ChannelsOf(record, kind); ++ch) {
        IoPlacement one = place;
        one.ByteOffset = ch / 8;
        one.BitOffset = ch % 8;
        one.BitLength = 1;
        placements[{slot, kind, ch}].push_back(one);
      }
    };
    if (attribute == AttributeDiData) bits(ChannelKind::DigitalInput);
    if (attribute == AttributeDoData) bits(ChannelKind::DigitalOutput);
    if (attribute == AttributeAoData) words(ChannelKind::AnalogOutput, UnitWidth(AoChannel), 0);
    if (attribute == AttributeAiData)
      words(ChannelKind::Counter, UnitWidth(CounterValue), words(ChannelKind::AnalogInput, UnitWidth(AiChannel), 0));
  }
}

// --- Ranges ----------------------------------------------------------------------------

// The unit a range text ends in ("0~20 mA" -> "mA", "Pt100 0~600℃" -> "℃").
std::string UnitOf(const std::string& words) {
  // Steps back from the end over every non-digit, then takes what follows the last digit, trimmed.
  // Text with no digit, or text ending in a digit such as "4~20", gives an empty unit.
  std::size_t i = words.size();
  while (i > 0 && !(words[i - 1] >= '0' && words[i - 1] <= '9')) --i;
  if (i == 0) return {};
  return TrimSpaces(std::string_view(words).substr(i));
}

std::string RangeOf(const SharedState& state, const SlotRecord& record, int channel) {
  const RangeFamily* family = RangeFamilyOf(record);
  // No range family, a channel outside RangeCode, or a held code that no item of the family has:
  // all give an empty range.
  if (family == nullptr || channel < 0 || channel >= static_cast<int>(record.RangeCode.size())) return {};
  const std::uint8_t code = HeldRangeCode(record, channel, state.Session.SelectedApplication);
  for (const RangeItem& item : family->Items)
    if (item.Code == code) return RangeWords(item.Text);
  return {};
}

}  // namespace

const char* ChannelKindText(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::DigitalInput:
      return "DI";
    case ChannelKind::DigitalOutput:
      return "DO";
    case ChannelKind::AnalogInput:
      return "AI";
    case ChannelKind::AnalogOutput:
      return "AO";
    case ChannelKind::Counter:
      return "CNT";
  }
  return "";
}

const char* ChannelDirectionText(ChannelKind kind) {
  // Only the two output kinds are "output"; counters are reported as "input".
  return kind == ChannelKind::DigitalOutput || kind == ChannelKind::AnalogOutput ? "output" : "input";
}

std::string ChannelTag(int nodeId, int slot, ChannelKind kind, int channel) {
  // Node 5, slot 2, analog input 3 gives "N5_S2_AI3".
  return "N" + std::to_string(nodeId) + "_S" + std::to_string(slot) + "_" + ChannelKindText(kind) +
         std::to_string(channel);
}

IoMap BuildIoMap(const SharedState& state) {
  IoMap map;
  map.App = state.Session.SelectedApplication;
  map.NodeId = state.Rack.NodeId;
  Placements placements;
  // The order of these calls is the order of a channel's placements, and so of its rows: CANopen
  // TPDOs before RPDOs; DeviceNet input assemblies, then output assemblies, then application data.
  if (state.Session.SelectedApplication == Application::CANopen) {
    PlaceCanopenSide(state, false, placements);
    PlaceCanopenSide(state, true, placements);
  } else {
    PlaceDeviceNetSide(state, Side::Input, placements);
    PlaceDeviceNetSide(state, Side::Output, placements);
    PlaceApplicationData(state, Side::Input, placements);
    PlaceApplicationData(state, Side::Output, placements);
  }
  static constexpr ChannelKind kKinds[] = {ChannelKind::DigitalInput, ChannelKind::DigitalOutput,
                                           ChannelKind::AnalogInput, ChannelKind::AnalogOutput,
                                           ChannelKind::Counter};
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(slot)];
    // A slot with an unknown module gives no rows, even if some table places data for it.
    if (record.ModuleCode == UnknownModule) continue;
    for (ChannelKind kind : kKinds) {
      for (int ch = 0; ch < ChannelsOf(record, kind); ++ch) {
        IoMapRow row;
        row.Slot = slot;
        row.Model = record.ModelName;
        row.Kind = kind;
        row.Channel = ch;
        // Only non-digital channels get a range and a unit.
        if (kind != ChannelKind::DigitalInput && kind != ChannelKind::DigitalOutput) {
          row.Range = RangeOf(state, record, ch);
          row.Unit = UnitOf(row.Range);
        }
        row.Tag = ChannelTag(state.Rack.NodeId, slot, kind, ch);
        const auto found = placements.find({slot, kind, ch});
        // A channel that no table places still gets one row, with no placement.
        if (found == placements.end()) {
          map.Rows.push_back(row);
          continue;
        }
        // A channel carried in several places gives one row per place, all with the same tag.
        for (const IoPlacement& place : found->second) {
          row.Place = place;
          map.Rows.push_back(row);
        }
      }
    }
  }
  return map;
}

namespace {

std::string CsvField(const std::string& text) {
  // Only text holding a comma, quote, CR or LF is quoted, with inner quotes doubled: a"b becomes
  // "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string HexText(std::uint32_t value, int digits) {
  // Uppercase digits, zero-padded to `digits` (0 means no padding): (0x1A, 4) gives "0x001A".
  static const char* kDigits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  while (static_cast<int>(text.size()) < digits) text.insert(text.begin(), '0');
  return "0x" + text;
}

void AppendLine(std::string& csv, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv += ',';
    csv += CsvField(fields[i]);
  }
  // Every line, the header included, ends in CR LF.
  csv += "\r\n";
}

}  // namespace

std::string DeviceNetDataText(const IoPlacement& place) {
  // Application-data placements are shown as "App." and the padded instance number; assembly
  // placements as the assembly instance in unpadded hex.
  if (place.ApplicationInstance != 0) return "App." + PaddedDecimal(place.ApplicationInstance);
  return HexText(static_cast<std::uint32_t>(place.Assembly), 0);
}

std::string IoMapCsv(const IoMap& map) {
  const bool canopen = map.App == Application::CANopen;
  std::vector<std::string> header{"tag", "slot", "model", "kind", "channel", "direction", "range", "unit"};
  if (canopen)
    header.insert(header.end(),
                  {"pdo", "cob_id", "byte_offset", "bit_offset", "bit_length", "object", "sub_index"});
  else
    header.insert(header.end(), {"assembly", "connections", "byte_offset", "bit_offset", "bit_length"});
  std::string csv;
  AppendLine(csv, header);
  for (const IoMapRow& row : map.Rows) {
    std::vector<std::string> fields{row.Tag,
                                    std::to_string(row.Slot),
                                    row.Model,
                                    ChannelKindText(row.Kind),
                                    std::to_string(row.Channel),
                                    ChannelDirectionText(row.Kind),
                                    row.Range,
                                    row.Unit};
    const IoPlacement* place = row.Place ? &*row.Place : nullptr;
    // For a row with no placement, every placement column, the numeric ones included, stays empty
    // rather than showing 0.
    const auto number = [&](int value) { return place ? std::to_string(value) : std::string(); };
    if (canopen) {
      fields.push_back(place ? place->Pdo : "");
      fields.push_back(place ? HexText(place->CobId, 0) : "");
      fields.push_back(number(place ? place->ByteOffset : 0));
      fields.push_back(number(place ? place->BitOffset : 0));
      fields.push_back(number(place ? place->BitLength : 0));
      fields.push_back(place ? HexText(place->ObjectIndex, 4) : "");
      fields.push_back(place ? HexText(place->SubIndex, 2) : "");
    } else {
      fields.push_back(place ? DeviceNetDataText(*place) : "");
      fields.push_back(place ? place->Connections : "");
      fields.push_back(number(place ? place->ByteOffset : 0));
      fields.push_back(number(place ? place->BitOffset : 0));
      fields.push_back(number(place ? place->BitLength : 0));
    }
    AppendLine(csv, fields);
  }
  return csv;
}

}  // namespace fieldset
