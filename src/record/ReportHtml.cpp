/*
 * Builds the commissioning report as one HTML string from the state and the facts of the last
 * write. CommissioningReportHtml computes the I/O map once with BuildIoMap. That map feeds both
 * the channel-range and the I/O map sections, while the other sections read straight from the
 * state. Each section is a helper that returns an HTML fragment, and the fragments are appended in
 * a fixed order. CANopen gets the PDO tables, output error settings and communication settings;
 * DeviceNet gets the assembly tables and connections. Text from the state or the facts is escaped
 * by Cell, Fact, Heading or a direct HtmlEscaped call before it enters the markup.
 */
#include "record/ReportHtml.h"

#include <algorithm>

#include "base/NumberText.h"
#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenParameters.h"
#include "canopen/OutputErrors.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/ConnectionPaths.h"
#include "devicenet/DeviceNetEds.h"
#include "link/Connect.h"
#include "modules/ModuleInfo.h"
#include "record/IoMap.h"

namespace fieldset {

namespace {

// Colours of the rack drawing by module class, as the rack view paints them.
const char* ClassColour(const SlotRecord& record) {
  // A slot with the unknown module code or no model name is grey whatever its type; RackDrawing
  // uses the same test to print "empty" in that slot.
  if (record.ModuleCode == UnknownModule || record.ModelName.empty()) return "#d9d9d9";
  // Any class not listed below, such as counters, shares the last colour.
  switch (ModuleClassOf(record.ModuleType)) {
    case ClassDigitalInput:
      return "#c6efce";
    case ClassDigitalOutput:
      return "#ffc7ce";
    case ClassAnalogInput:
      return "#bdd7ee";
    case ClassAnalogOutput:
      return "#ffeb9c";
    case ClassMixedDigital:
      return "#e2efda";
    default:
      return "#e4dfec";
  }
}

// Cell escapes its text, so callers pass plain strings; nowrap adds an inline style that keeps the
// cell on one line.
std::string Cell(const std::string& text, const char* tag = "td", bool nowrap = false) {
  return std::string("<") + tag + (nowrap ? " style=\"white-space:nowrap\"" : "") + ">" + HtmlEscaped(text) +
         "</" + tag + ">";
}

// Renders the rows as a bordered, full-width 8 pt table. With heading true, row 0 becomes th cells
// on a grey background. Rows may differ in length, and each row gets as many cells as it holds.
std::string Table(const std::vector<std::vector<std::string>>& rows, bool heading = true) {
  std::string html =
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
      "style=\"border-collapse:collapse; font-size:8pt\">";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    html += r == 0 && heading ? "<tr bgcolor=\"#e7e6e6\">" : "<tr>";
    // The first column names the row (a tag, a PDO): it is never broken.
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      html += Cell(rows[r][c], r == 0 && heading ? "th" : "td", c == 0);
    html += "</tr>";
  }
  return html + "</table>";
}

// The grid without its rows that hold nothing (the tables beyond the count).
std::vector<std::vector<std::string>> UsedRows(const TextGrid& grid) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    const bool empty = std::all_of(grid[r].begin(), grid[r].end(),
                                   [](const std::string& t) { return TrimSpaces(t).empty(); });
    // Row 0 is kept even when blank so the table keeps its header; any other row is dropped when
    // every cell is empty after trimming spaces.
    if (r == 0 || !empty) rows.push_back(grid[r]);
  }
  return rows;
}

// A PDO or an assembly: what it carries, byte by byte, in words.
std::string MappingText(const PdoRecord& record, bool canopen) {
  std::string text;
  // Positions beyond PdoPositions are never read, even when MapCount claims more.
  const int used = std::min<int>(record.MapCount, PdoPositions);
  for (int p = 0; p < used; ++p) {
    const std::size_t at = static_cast<std::size_t>(p);
    const std::uint32_t value = record.Mapping[at];
    // Zero marks an unused position. In CANopen, MapContinuation marks a position that carries on
    // the entry before it. Neither gets a text of its own.
    if (value == 0 || (canopen && value == MapContinuation)) continue;
    // An analog channel or a counter fills the positions after it with the same texts.
    if (!canopen && p > 0 && value == record.Mapping[at - 1]) continue;
    if (!text.empty()) text += "; ";
    text += "byte " + std::to_string(p) + ": slot " + TrimSpaces(record.MapSlot[at]) + " ch " +
            TrimSpaces(record.MapChannel[at]);
    if (canopen)
      text += " (0x" + NumberToHexText(value >> 16) + " sub " + std::to_string((value >> 8) & 0xFF) + ")";
  }
  return text.empty() ? "empty" : text;
}

std::string PdoTableHtml(const SharedState& state, bool receive) {
  const PdoTable& table = receive ? state.Settings.RxPdoTable : state.Settings.TxPdoTable;
  // The stored count is capped at PdoTableSize so the loop never indexes past the table.
  const int count = std::min<int>(receive ? state.Settings.RxPdoCount : state.Settings.TxPdoCount, PdoTableSize);
  std::vector<std::vector<std::string>> rows{{"PDO", "COB-ID", "Type", "Bytes", "Mapped"}};
  for (int v = 0; v < count; ++v) {
    const PdoRecord& pdo = table[static_cast<std::size_t>(v)];
    // A transmission type index outside the known texts leaves the Type cell blank instead of
    // reading past the list.
    rows.push_back(
        {(receive ? "RPDO" : "TPDO") + std::to_string(v + 1), "0x" + NumberToHexText(pdo.CobId),
         pdo.TransTypeIndex < state.Canopen.TransTypeText.size() ? state.Canopen.TransTypeText[pdo.TransTypeIndex] : "",
         std::to_string(pdo.MapCount), MappingText(pdo, true)});
  }
  return Table(rows);
}

std::string AssemblyTableHtml(const SharedState& state, Side side) {
  const PdoTable& table = AssemblyTable(state, side);
  const int count = std::min<int>(AssemblyCount(state, side), PdoTableSize);
  // When this side has no assemblies, a sentence stands in for the table.
  if (count == 0) return "<p>None defined.</p>";
  std::vector<std::vector<std::string>> rows{{"Instance", "Bytes", "Mapped"}};
  for (int k = 0; k < count; ++k) {
    const PdoRecord& assembly = table[static_cast<std::size_t>(k)];
    // The instance ID for position k comes from InstanceId and is printed in hex with an h suffix.
    rows.push_back({NumberToHexText(static_cast<std::uint32_t>(InstanceId(state, side, k))) + "h",
                    std::to_string(assembly.MapCount), MappingText(assembly, false)});
  }
  return Table(rows);
}

std::string Heading(const std::string& text) {
  return "<h2 style=\"font-size:12pt; margin-top:12pt\">" + HtmlEscaped(text) + "</h2>";
}

std::string ApplicationName(const SharedState& state) {
  // Any application other than CANopen is named DeviceNet here.
  return state.Session.SelectedApplication == Application::CANopen ? "CANopen" : "DeviceNet";
}

std::string ControllerModel(const SharedState& state) {
  if (state.Session.SelectedApplication == Application::DeviceNet)
    return "KDN-X, " + std::to_string(state.Rack.SlotCount) + " slots";
  const auto model = CanopenModelName(state.Rack.SlotCount);
  // Falls back to "KCO" when CanopenModelName has no name for this slot count.
  return (model ? *model : std::string("KCO")) + ", " + std::to_string(state.Rack.SlotCount) + " slots";
}

std::string RackDrawing(const SharedState& state) {
  std::string html =
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\" "
      "style=\"border-collapse:collapse\"><tr>";
  // The controller head, then the slots, each as wide as the other.
  const int slots = std::max(1, std::min<int>(state.Rack.SlotCount, MaxSlots));
  // The head takes 16% and the slots share 84%, divided by the slot count but by at least 4. With
  // 2 slots each gets 84/4 = 21%; with 12 slots each gets 84/12 = 7%.
  const std::string slotWidth = std::to_string(84 / std::max(slots, 4)) + "%";
  html +=
      "<td bgcolor=\"#404040\" align=\"center\" width=\"16%\" style=\"white-space:nowrap\">"
      "<font color=\"#ffffff\"><b>" +
      HtmlEscaped(ControllerModel(state).substr(0, 5)) + "</b><br/>node " + std::to_string(state.Rack.NodeId) +
      "<br/>" + HtmlEscaped(ApplicationName(state)) + "</font></td>";
  for (int s = 0; s < std::min<int>(state.Rack.SlotCount, MaxSlots); ++s) {
    const SlotRecord& record = state.Rack.SlotTable[static_cast<std::size_t>(s)];
    const bool empty = record.ModuleCode == UnknownModule || record.ModelName.empty();
    html += std::string("<td bgcolor=\"") + ClassColour(record) + "\" align=\"center\" width=\"" + slotWidth +
            "\" style=\"white-space:nowrap\">" + "<small>slot " + std::to_string(s) + "</small><br/><b>" +
            HtmlEscaped(empty ? std::string("empty") : record.ModelName) + "</b><br/><small>" +
            HtmlEscaped(empty ? std::string() : record.KindText) + "</small></td>";
  }
  return html + "</tr></table>";
}

std::string ChannelRanges(const IoMap& map) {
  std::vector<std::vector<std::string>> rows{{"Slot", "Module", "Channel", "Range"}};
  // The "last" values start at -1 so the first row never counts as a repeat. This duplicate check
  // works only because BuildIoMap keeps all rows of one channel adjacent.
  int lastSlot = -1;
  ChannelKind lastKind{};
  int lastChannel = -1;
  for (const IoMapRow& row : map.Rows) {
    // Rows with no range text are left out of this section.
    if (row.Range.empty()) continue;
    // A channel carried twice has one range.
    if (row.Slot == lastSlot && row.Kind == lastKind && row.Channel == lastChannel) continue;
    lastSlot = row.Slot;
    lastKind = row.Kind;
    lastChannel = row.Channel;
    rows.push_back({std::to_string(row.Slot), row.Model,
                    std::string(ChannelKindText(row.Kind)) + " " + std::to_string(row.Channel), row.Range});
  }
  // If only the header row is left, no channel had a range, and a sentence replaces the table.
  if (rows.size() == 1) return "<p>No module of this rack has ranges to set.</p>";
  return Table(rows);
}

std::string IoMapTable(const IoMap& map) {
  const bool canopen = map.App == Application::CANopen;
  std::vector<std::vector<std::string>> rows;
  if (canopen)
    rows.push_back(
        {"Tag", "Slot", "Module", "Channel", "Range", "PDO", "COB-ID", "Byte", "Bit", "Bits", "Object"});
  else
    rows.push_back(
        {"Tag", "Slot", "Module", "Channel", "Range", "Assembly", "Connections", "Byte", "Bit", "Bits"});
  for (const IoMapRow& row : map.Rows) {
    std::vector<std::string> cells{row.Tag, std::to_string(row.Slot), row.Model,
                                   std::string(ChannelKindText(row.Kind)) + " " + std::to_string(row.Channel),
                                   row.Range};
    if (!row.Place) {
      // An unmapped row is padded with blanks to the header's width, and its first placement
      // column says "not mapped", so every row has the same number of cells.
      cells.resize(rows[0].size());
      cells[5] = "not mapped";
    } else if (canopen) {
      cells.insert(
          cells.end(),
          {row.Place->Pdo, "0x" + NumberToHexText(row.Place->CobId), std::to_string(row.Place->ByteOffset),
           std::to_string(row.Place->BitOffset), std::to_string(row.Place->BitLength),
           "0x" + NumberToHexText(row.Place->ObjectIndex) + " sub " + std::to_string(row.Place->SubIndex)});
    } else {
      // A placement with an application object instance shows that, in the form DeviceNetDataText
      // gives; otherwise the cell shows the assembly ID in hex with an h suffix.
      cells.insert(cells.end(), {row.Place->ApplicationInstance != 0
                                     ? DeviceNetDataText(*row.Place)
                                     : NumberToHexText(static_cast<std::uint32_t>(row.Place->Assembly)) + "h",
                                 row.Place->Connections, std::to_string(row.Place->ByteOffset),
                                 std::to_string(row.Place->BitOffset), std::to_string(row.Place->BitLength)});
    }
    rows.push_back(cells);
  }
  return Table(rows);
}

std::string OutputErrors(const SharedState& state) {
  std::vector<std::vector<std::string>> rows{{"Slot", "Module", "Output", "Error mode", "Error value"}};
  for (int s = 0; s < std::min<int>(state.Rack.SlotCount, MaxSlots); ++s) {
    const SlotRecord& r = state.Rack.SlotTable[static_cast<std::size_t>(s)];
    // One row per output byte, capped by the size of DoErrorValue. The last channel of a byte is
    // clipped to the module's channel count, so a 12-channel module gives rows DO 0~7 and DO 8~11.
    for (int b = 0; b < std::min<int>(r.DoBytes, static_cast<int>(r.DoErrorValue.size())); ++b) {
      const int last = std::min(8 * b + 7, r.DoChannels - 1);
      rows.push_back({std::to_string(s), r.ModelName,
                      "DO " + std::to_string(8 * b) + "~" + std::to_string(last),
                      "mask 0x" + NumberToHexText(r.ErrorMode[static_cast<std::size_t>(b)]) +
                          " (set bits take the value, the others hold)",
                      "0x" + NumberToHexText(r.DoErrorValue[static_cast<std::size_t>(b)])});
    }
    for (int ch = 0; ch < std::min<int>(r.AoChannels, static_cast<int>(r.AoErrorValue.size())); ++ch) {
      const std::size_t c = static_cast<std::size_t>(ch);
      std::string value = std::to_string(r.AoErrorValue[c]);
      // std::to_string of a floating value prints six decimals. Trailing zeros are stripped, then
      // a bare point, so 5.500000 becomes 5.5 and 10.000000 becomes 10.
      value.erase(value.find_last_not_of('0') + 1);
      if (!value.empty() && value.back() == '.') value.pop_back();
      // For analog outputs, ErrorMode and CurrentRange are indexed by channel. Mode 1 drives the
      // error value and any other mode holds; range 1 is shown in mA, any other in V.
      rows.push_back({std::to_string(s), r.ModelName, "AO " + std::to_string(ch),
                      r.ErrorMode[c] == 1 ? "drive the error value" : "hold the last value",
                      value + (r.CurrentRange[c] == 1 ? " mA" : " V")});
    }
  }
  // If only the header row is left, no slot had a digital or analog output.
  if (rows.size() == 1) return "<p>This rack has no outputs.</p>";
  return Table(rows);
}

std::string CanopenCommunication(const SharedState& state) {
  const CanopenParameterView view = ParameterViewOf(state);
  std::vector<std::vector<std::string>> rows{{"Setting", "Value"}};
  // The view's Heartbeat flag picks either the heartbeat row or the two node guarding rows, never
  // both.
  if (view.Heartbeat) {
    rows.push_back({"Error control", "Heartbeat"});
    rows.push_back({"Producer heartbeat time", view.HeartbeatText + " ms"});
  } else {
    rows.push_back({"Error control", "Node guarding"});
    rows.push_back({"Guard time", view.GuardTimeText + " ms"});
    rows.push_back({"Life time factor", view.LifeFactorText});
  }
  rows.push_back({"Synchronous window length", view.SyncWindowText + " \xC2\xB5s"});
  rows.push_back({"Time stamp", view.TimeStamp ? "Time Stamp Protocol" : "None"});
  rows.push_back({"Baud rate", BaudDisplayText(state)});
  return Table(rows);
}

std::string DeviceNetConnections(const SharedState& state) {
  const std::vector<std::string> produced = ProducedConnectionList(state);
  const std::vector<std::string> consumed = ConsumedConnectionList(state);
  // kKinds is indexed by j, so it must hold at least ConnectionKinds names, in the order of the
  // connection kind constants.
  static const char* kKinds[] = {"Poll", "Bit-Strobe", "COS/Cyclic"};
  std::vector<std::vector<std::string>> rows{
      {"Connection", "Produced (input data)", "Consumed (output data)"}};
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    const std::string in = ListItemText(produced, state.DeviceNet.ProducedChoice[j]);
    // Only Poll takes its consumed text from the consumed list. COS/Cyclic always shows the
    // acknowledge handler, and Bit-Strobe shows nothing.
    std::string out = j == ConnectionPoll        ? ListItemText(consumed, state.DeviceNet.ConsumedChoice[j])
                      : j == ConnectionCosCyclic ? "acknowledge handler"
                                                 : "";
    // A produced choice that yields no text shows "None".
    rows.push_back({kKinds[j], in.empty() ? "None" : in, out});
  }
  static const char* kDefaults[] = {"Poll", "Strobe", "COS", "Cyclic"};
  // A DefaultConnection of 0 to 3 is named from kDefaults; any larger value is printed as its
  // number.
  const std::string defaultName = state.DeviceNet.DefaultConnection < 4
                                      ? kDefaults[state.DeviceNet.DefaultConnection]
                                      : std::to_string(state.DeviceNet.DefaultConnection);
  return Table(rows) + "<p>Default connection: " + HtmlEscaped(defaultName) + "</p>";
}

std::string Fact(const std::string& label, const std::string& value) {
  // A two-column row with a bold label in the first quarter of the width; both parts are escaped.
  // Callers open and close the table around these rows.
  return "<tr><td width=\"25%\"><b>" + HtmlEscaped(label) + "</b></td><td>" + HtmlEscaped(value) +
         "</td></tr>";
}

}  // namespace

// Escapes byte by byte, so multi-byte UTF-8 sequences pass through unchanged. Single quotes are
// left as they are, so the result suits element text and double-quoted attributes.
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string CommissioningReportHtml(const SharedState& state, const ReportFacts& facts) {
  // The map is built once so that the channel ranges and the I/O map table describe the same rows.
  const IoMap map = BuildIoMap(state);
  const bool canopen = state.Session.SelectedApplication == Application::CANopen;
  const std::string title =
      "Commissioning report: node " + std::to_string(state.Rack.NodeId) + " (" + ApplicationName(state) + ")";
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlEscaped(title) +
                     "</title></head><body style=\"font-family:sans-serif; font-size:9pt\">";
  html += "<h1 style=\"font-size:16pt\">" + HtmlEscaped(title) + "</h1>";
  html +=
      "<p>" + HtmlEscaped(facts.Date) + " &middot; Fieldset " + HtmlEscaped(facts.ProgramVersion) + "</p>";

  html += Heading("Controller");
  html += "<table cellpadding=\"2\" width=\"100%\" style=\"font-size:9pt\">";
  html += Fact("Model", ControllerModel(state));
  html += Fact("Application", ApplicationName(state));
  html += Fact("Node ID", std::to_string(state.Rack.NodeId));
  html += Fact("Baud rate", BaudDisplayText(state));
  // Offline, the firmware field shows "offline configuration" instead of FirmwareText.
  html += Fact("Firmware", state.Session.OfflineMode ? "offline configuration" : FirmwareText(state));
  // The Port row is omitted when the port text is empty.
  if (!facts.Port.empty()) html += Fact("Port", facts.Port);
  html += "</table>";

  html += Heading("Rack");
  html += RackDrawing(state);
  html += Heading("Modules");
  // UsedRows drops the blank rows of the module grid but keeps its header.
  html += Table(UsedRows(ModuleInfoGrid(state)));
  html += Heading("Channel ranges");
  html += ChannelRanges(map);

  // CANopen lists receive PDOs before transmit PDOs; DeviceNet lists output assemblies before
  // input assemblies.
  if (canopen) {
    html += Heading("Receive PDOs");
    html += PdoTableHtml(state, true);
    html += Heading("Transmit PDOs");
    html += PdoTableHtml(state, false);
  } else {
    html += Heading("Output assemblies");
    html += AssemblyTableHtml(state, Side::Output);
    html += Heading("Input assemblies");
    html += AssemblyTableHtml(state, Side::Input);
  }
  html += Heading("I/O map");
  html += IoMapTable(map);

  if (canopen) {
    html += Heading("Output error modes and values");
    html += OutputErrors(state);
    html += Heading("Communication settings");
    html += CanopenCommunication(state);
  } else {
    html += Heading("I/O connections");
    html += DeviceNetConnections(state);
  }

  html += Heading("Files and write");
  html += "<table cellpadding=\"2\" width=\"100%\" style=\"font-size:9pt\">";
  // Empty facts are shown as words such as "not written" rather than as blank cells.
  html += Fact("EDS file", facts.EdsFile.empty() ? "not written" : facts.EdsFile);
  // The checksum whole on one line, so it can be compared by eye with sha256sum's.
  if (!facts.EdsSha256.empty())
    html +=
        "<tr><td width=\"25%\"><b>EDS file SHA-256</b></td><td style=\"white-space:nowrap\"><tt "
        "style=\"font-size:8pt\">" +
        HtmlEscaped(facts.EdsSha256) + "</tt></td></tr>";
  html += Fact("Backup before the write", facts.BackupFile.empty() ? "none" : facts.BackupFile);
  html += Fact("Read-back", facts.ReadBack.empty() ? "no write to a controller" : facts.ReadBack);
  html += "</table>";

  html += Heading("Signatures");
  html +=
      "<table cellpadding=\"12\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
      "style=\"border-collapse:collapse\"><tr><td width=\"50%\">Commissioned by (name, date, "
      "signature)<br/><br/><br/></td><td>Accepted by (name, date, "
      "signature)<br/><br/><br/></td></tr></table>";
  html += "</body></html>";
  return html;
}

}  // namespace fieldset
