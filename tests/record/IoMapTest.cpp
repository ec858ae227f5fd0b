// The I/O map of a table of racks, checked against the EDS file of the same
// rack: every object a CANopen PDO maps and every member of a DeviceNet
// assembly is in the map at the byte the EDS file gives, and every channel
// of the rack has a row.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "canopen/CanopenEdsWriter.h"
#include "devicenet/ConnectionPaths.h"
#include "devicenet/DeviceNetEds.h"
#include "rack/RackApply.h"
#include "rack/RackRacks.h"
#include "record/IoMap.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

// The fixed time stamp goes to both EDS writers, so two writes of the same state give the same
// text.
const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

// One named rack of the table. The name goes to SCOPED_TRACE, so a failure shows which rack it
// came from.
struct Case {
  const char* name;
  RackFile rack;
};

// Builds a CANopen rack with one slot per module name, baud code 3 and no ranges or connection
// choices, so ApplyRackFile fills in the rest from its defaults.
RackFile Canopen(std::vector<std::string> modules, int nodeId) {
  RackFile rack;
  rack.application = Application::CANopen;
  rack.slotCount = static_cast<int>(modules.size());
  rack.nodeId = nodeId;
  rack.baudCode = 3;
  rack.modules = std::move(modules);
  return rack;
}

// Reuses the CANopen builder and changes only the application and the baud code, so both kinds get
// the same slot layout from the same module list.
RackFile DeviceNet(std::vector<std::string> modules, int nodeId) {
  RackFile rack = Canopen(std::move(modules), nodeId);
  rack.application = Application::DeviceNet;
  rack.baudCode = 1;
  return rack;
}

// Sixteen hand-made assemblies each way, the most the tables hold: every one
// takes a digital byte and an analog channel, every other input one a
// counter as well, and the poll, strobe and COS/cyclic connections carry
// three different ones.
RackFile SixteenAndSixteen() {
  // Slot 0 gives the digital bytes, slot 1 the analog outputs, slot 2 the analog inputs and slot 3
  // the counters. The k % 2, k % 4 and k % 8 indices cycle through their channels, so the sixteen
  // assemblies overlap without being identical.
  RackFile rack = DeviceNet({"PX05", "PX02", "PX01", "PX23"}, 33);
  std::vector<std::vector<RackUnit>> outputs, inputs;
  for (int k = 0; k < 16; ++k) {
    // Output assembly k holds digital byte k % 2 of slot 0 and analog channel k % 4 of slot 1. For
    // example, k = 5 gives byte 1 and channel 1.
    outputs.push_back({{0, k % 2}, {1, k % 4}});
    // Input digital bytes use (k + 1) % 2, so input assembly k starts on the other byte from
    // output assembly k.
    std::vector<RackUnit> in{{0, (k + 1) % 2}, {2, k % 8}};
    if (k % 2 == 1) in.push_back({3, k % 8});
    inputs.push_back(in);
  }
  rack.devicenet.outputs = outputs;
  rack.devicenet.inputs = inputs;
  // The three produced choices point at different input assemblies, and the consumed choice points
  // at an output assembly, so each connection carries its own data.
  rack.devicenet.produced = {16, 3, 9};
  rack.devicenet.consumed = 12;
  return rack;
}

std::vector<Case> Racks() {
  return {
      {"CanopenEveryOutputKind", testing::CanopenRack(false)},
      // 17 digital input bytes and 26 analog inputs: TPDOs past the four
      // predefined ones, with COB-IDs that are not valid.
      {"CanopenBeyondFourPdos",
       Canopen({"PX03", "PX06", "PX03", "SX109", "PX01", "PX01", "PX04", "SX116"}, 127)},
      {"CanopenFourChannelDigital", Canopen({"PX16", "SX101", "None", "SX132"}, 1)},
      {"DeviceNetUserDefined", testing::DeviceNetRack()},
      {"DeviceNetDefaults",
       DeviceNet({"PX05", "PX23", "PX01", "SX132", "PX02", "PX03", "SX112", "None"}, 63)},
      {"DeviceNetSixteenEach", SixteenAndSixteen()},
  };
}

// Each call starts from ResetAtStartup and applies the rack offline with its own ScriptedOperator.
// No state carries over from one rack of the table to the next.
SharedState Applied(const RackFile& rack) {
  testing::ScriptedOperator person;
  SharedState state;
  ResetAtStartup(state);
  const RackApplyResult applied = ApplyRackFile(state, rack, RackTarget::Offline, person);
  EXPECT_TRUE(applied.Applied()) << applied.message;
  return state;
}

// Writes the EDS text to a string stream, not to a file, so the checks can parse it directly. The
// DeviceNet file gets empty description and author texts.
std::string EdsOf(const SharedState& state) {
  std::ostringstream out;
  if (state.Session.SelectedApplication == Application::CANopen)
    WriteCanopenEds(out, state, false, kNow, kNow);
  else
    WriteDeviceNetEds(out, state, "", "", true, kNow);
  return out.str();
}

// Strips a trailing carriage return from each line, so files with CRLF line endings parse the same
// as files with LF endings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// [section] -> key -> value.
std::map<std::string, std::map<std::string, std::string>> Sections(const std::string& eds) {
  // Parses the EDS text as ini sections. A bracketed line longer than two characters opens a
  // section, and key=value lines before the first section are dropped. A repeated key keeps its
  // last value.
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string current;
  for (const std::string& line : Lines(eds)) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
    } else if (const std::size_t eq = line.find('='); eq != std::string::npos && !current.empty()) {
      sections[current][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return sections;
}

// Reads the hex digits that follow the first "0x" in the text. It expects DefaultValue entries
// written with that prefix.
std::uint32_t Hex(const std::string& text) {
  return static_cast<std::uint32_t>(std::stoul(text.substr(text.find("0x") + 2), nullptr, 16));
}

// Gives the single hex digit used in object indices such as 1A0 plus v. The value must be between
// 0 and 15, because the character table is indexed directly.
std::string HexDigit(int v) {
  return std::string(1, "0123456789ABCDEF"[v]);
}

// Collects every (slot, kind, channel) in the map, then checks that each channel counted in the
// slot table has a row. Extra rows are not flagged here.
void ExpectEveryChannelHasARow(const SharedState& state, const IoMap& map) {
  std::set<std::tuple<int, ChannelKind, int>> rows;
  for (const IoMapRow& row : map.Rows) rows.insert({row.Slot, row.Kind, row.Channel});
  for (int s = 0; s < state.Rack.SlotCount; ++s) {
    const SlotRecord& r = state.Rack.SlotTable[static_cast<std::size_t>(s)];
    const std::pair<ChannelKind, int> kinds[] = {{ChannelKind::DigitalInput, r.DiChannels},
                                                 {ChannelKind::DigitalOutput, r.DoChannels},
                                                 {ChannelKind::AnalogInput, r.AiChannels},
                                                 {ChannelKind::AnalogOutput, r.AoChannels},
                                                 {ChannelKind::Counter, r.CounterChannels}};
    for (const auto& [kind, channels] : kinds)
      for (int ch = 0; ch < channels; ++ch)
        EXPECT_TRUE(rows.count({s, kind, ch})) << "slot " << s << " " << ChannelKindText(kind) << ch;
  }
}

// Reads each PDO's communication and mapping objects from the EDS, then checks that the map rows
// for every mapped object sit at the same byte with the same COB-ID. Finally it checks that the
// set of mapped objects is the same on both sides.
void ExpectCanopenMapMatchesEds(const SharedState& state, const IoMap& map, const std::string& eds) {
  const auto sections = Sections(eds);
  std::set<std::tuple<std::string, int, int>> objectsInEds;
  // Transmit PDOs (inputs) are checked first, then receive PDOs (outputs). The index prefixes
  // follow from that: 180 and 1A0 for transmit, 140 and 160 for receive.
  for (const bool receive : {false, true}) {
    const int count = receive ? state.Settings.RxPdoCount : state.Settings.TxPdoCount;
    for (int v = 0; v < count; ++v) {
      const std::string pdo = (receive ? "RPDO" : "TPDO") + std::to_string(v + 1);
      // For example, TPDO1 gives v = 0, so its COB-ID comes from section 1800sub1 and its mapping
      // from 1A00sub0 onward.
      const std::string comm = (receive ? "140" : "180") + HexDigit(v);
      const std::string mapping = (receive ? "160" : "1A0") + HexDigit(v);
      const std::uint32_t cobId = Hex(sections.at(comm + "sub1").at("DefaultValue"));
      // Sub 0 of the mapping object holds the object count. The first two characters of its value
      // are dropped before it is parsed.
      const int objects = std::stoi(sections.at(mapping + "sub0").at("DefaultValue").substr(2));
      int offset = 0;
      for (int s = 1; s <= objects; ++s) {
        const std::uint32_t value = Hex(sections.at(mapping + "sub" + HexDigit(s)).at("DefaultValue"));
        // A mapping entry packs the object index in its top 16 bits, the sub-index in the next 8
        // and the bit length in the low 8. For example, 0x60000108 gives index 0x6000, sub 1 and 8
        // bits.
        const int index = static_cast<int>(value >> 16), sub = static_cast<int>((value >> 8) & 0xFF);
        const int bits = static_cast<int>(value & 0xFF);
        SCOPED_TRACE(pdo + " object " + std::to_string(s));
        objectsInEds.insert({pdo, index, sub});
        std::vector<const IoMapRow*> rows;
        for (const IoMapRow& row : map.Rows)
          if (row.Place && row.Place->Pdo == pdo && row.Place->ObjectIndex == index &&
              row.Place->SubIndex == sub)
            rows.push_back(&row);
        // Every object the EDS maps must have at least one row in the map. Otherwise the loop
        // below would pass on an empty set.
        ASSERT_FALSE(rows.empty());
        std::set<int> bitOffsets;
        for (const IoMapRow* row : rows) {
          EXPECT_EQ(row->Place->ByteOffset, offset);
          EXPECT_EQ(row->Place->CobId, cobId);
          EXPECT_EQ(std::string(ChannelDirectionText(row->Kind)), receive ? "output" : "input");
          // An 8-bit object is a byte of digital channels, so each of its rows is one bit wide.
          // Here the bit positions are collected instead of the widths.
          if (bits == 8) {
            EXPECT_EQ(row->Place->BitLength, 1);
            bitOffsets.insert(row->Place->BitOffset);
          } else {
            EXPECT_EQ(row->Place->BitLength, bits);
          }
        }
        if (bits == 8) {
          // A byte carries 4 or 8 channels, from bit 0 without gaps.
          EXPECT_EQ(*bitOffsets.begin(), 0);
          // Together with the size check below, a lowest offset of 0 and a highest offset of rows
          // - 1 mean the channels fill bits 0 to n - 1 with no gap and no repeat.
          EXPECT_EQ(*bitOffsets.rbegin(), static_cast<int>(rows.size()) - 1);
          EXPECT_EQ(bitOffsets.size(), rows.size());
        } else {
          EXPECT_EQ(rows.size(), 1u);
        }
        // The next object starts where this one ends. A 16-bit analog object moves the offset by
        // 2, and an 8-bit digital byte moves it by 1.
        offset += bits / 8;
      }
    }
  }
  // Gathers the objects named by placed rows. Comparing them with the EDS objects also catches a
  // row placed in an object the EDS does not map.
  std::set<std::tuple<std::string, int, int>> objectsInMap;
  for (const IoMapRow& row : map.Rows)
    if (row.Place) objectsInMap.insert({row.Place->Pdo, row.Place->ObjectIndex, row.Place->SubIndex});
  EXPECT_EQ(objectsInMap, objectsInEds);
}

// The assembly table in the DeviceNet EDS file's comments: one row per
// instance, one 12-character piece "sNN cXX" per byte.
struct EdsAssembly {
  int id = 0;
  bool input = false;
  std::vector<std::pair<int, std::string>> pieces;  // slot, channel text
};

// Reads the assembly table from the EDS comments. It starts after an "Out Ins:" or "In  Ins:" line
// and ends at the next line that begins with "$=". Each row gives a hex instance id and one "sNN
// cXX" piece per byte.
std::vector<EdsAssembly> EdsAssemblies(const std::string& eds) {
  std::vector<EdsAssembly> assemblies;
  bool input = false, inTable = false;
  const std::regex row(R"(^\$   ([0-9A-F]+) +-?\d+ +(.*)$)");
  const std::regex piece(R"(s(\d+) c(\S+))");
  for (const std::string& line : Lines(eds)) {
    // The direction comes from the table's heading line, so every row parsed afterwards inherits
    // it until the next heading.
    if (line == "$ Out Ins:" || line == "$ In  Ins:") {
      inTable = true;
      input = line == "$ In  Ins:";
      continue;
    }
    if (line.rfind("$=", 0) == 0) inTable = false;
    std::smatch m;
    if (!inTable || !std::regex_match(line, m, row)) continue;
    EdsAssembly a;
    a.id = std::stoi(m[1], nullptr, 16);
    a.input = input;
    const std::string rest = m[2];
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), piece); it != std::sregex_iterator(); ++it)
      a.pieces.push_back({std::stoi((*it)[1]), (*it)[2]});
    assemblies.push_back(a);
  }
  return assemblies;
}

// Input/Output entry number -> assembly instance, from the connection entries' paths.
std::map<std::string, int> EdsEntryInstances(const std::string& eds) {
  // Remembers the last "InputN =" or "OutputN =" key it saw, then maps that entry to the assembly
  // instance read in hex from the next "20 04 24" connection path.
  std::map<std::string, int> instances;
  std::string entry;
  const std::regex key(R"(^ +((Input|Output)\d+) = $)");
  const std::regex path(R"("20 04 24 ([0-9A-F]+) 30 03")");
  for (const std::string& line : Lines(eds)) {
    std::smatch m;
    if (std::regex_match(line, m, key)) entry = m[1];
    if (std::regex_search(line, m, path) && !entry.empty()) instances[entry] = std::stoi(m[1], nullptr, 16);
  }
  return instances;
}

// Declared ahead, because ExpectModuleDataMatchesEds uses it before its definition further down.
std::set<std::string> Words(const std::string& text);

// A module's own data the EDS file offers as a connection entry: the
// application object instance (slot + 1), the data attribute and its bytes.
struct EdsModuleData {
  int instance = 0, attribute = 0, bytes = 0;
  auto operator<=>(const EdsModuleData&) const = default;
};

// Like EdsEntryInstances, but it reads "20 64 24" paths, taking the instance and attribute in hex.
// It pairs them with the most recent "n Bytes" count, which is kept from line to line until the
// next count.
std::map<std::string, EdsModuleData> EdsModuleEntries(const std::string& eds) {
  std::map<std::string, EdsModuleData> entries;
  std::string entry;
  int bytes = 0;
  const std::regex key(R"(^ +((Input|Output)\d+) = $)");
  const std::regex count(R"(^ +(\d+), +\$ n Bytes)");
  const std::regex path(R"re("20 64 24 ([0-9A-F]+) 30 ([0-9A-F]+)")re");
  for (const std::string& line : Lines(eds)) {
    std::smatch m;
    if (std::regex_match(line, m, key)) entry = m[1];
    if (std::regex_search(line, m, count)) bytes = std::stoi(m[1]);
    if (std::regex_search(line, m, path) && !entry.empty())
      entries[entry] = {std::stoi(m[1], nullptr, 16), std::stoi(m[2], nullptr, 16), bytes};
  }
  return entries;
}

// A module's data -> the connections [IO_Info] names it the default data of.
std::map<EdsModuleData, std::set<std::string>> EdsModuleConnections(const std::string& eds) {
  const std::map<std::string, EdsModuleData> entries = EdsModuleEntries(eds);
  // Walks the [IO_Info] blocks, with the current connection name set by the PollInfo, StrobeInfo
  // or COSInfo key. It records which connections name each module entry as their default data.
  std::map<EdsModuleData, std::set<std::string>> carried;
  std::string info;
  const std::regex data(R"(Default (Input|Ouput) = (Input|Output) *(\d+))");
  const std::map<std::string, std::string> names{
      {"PollInfo", "Poll"}, {"StrobeInfo", "Bit-Strobe"}, {"COSInfo", "COS/Cyclic"}};
  for (const std::string& line : Lines(eds)) {
    for (const auto& [key, name] : names)
      if (line.find(" " + key + " =") != std::string::npos) info = name;
    // The cyclic block repeats the COS defaults, so clearing the name here keeps them from being
    // counted a second time.
    if (line.find("CyclicInfo") != std::string::npos) info.clear();  // the same data as COS
    std::smatch m;
    if (info.empty() || !std::regex_search(line, m, data)) continue;
    const std::string entry = m[2].str() + m[3].str();
    // Output defaults are kept only for the poll connection, so the strobe and COS blocks add only
    // produced data.
    if (m[2] == "Output" && info != "Poll") continue;
    if (entries.count(entry)) carried[entries.at(entry)].insert(info);
  }
  return carried;
}

// The rows that lie in a module's own data: their connections are the ones
// the EDS file names for that data, every channel of the data has its row,
// and each lies inside the entry's bytes.
std::size_t ExpectModuleDataMatchesEds(const IoMap& map, const std::string& eds) {
  // For each module entry named by a connection, this finds the placed rows of the same
  // application instance, direction and digital or analog kind, and checks them against the entry.
  // It returns how many rows it matched, so the caller can account for every placed row.
  std::size_t rows = 0;
  for (const auto& [data, names] : EdsModuleConnections(eds)) {
    SCOPED_TRACE("App." + std::to_string(data.instance) + " attribute " + std::to_string(data.attribute));
    // Here, attributes 0x14 and 0x16 are treated as digital data, and 0x16 and 0x17 as input data.
    const bool digital = data.attribute == 0x14 || data.attribute == 0x16;
    const bool input = data.attribute == 0x16 || data.attribute == 0x17;
    std::size_t found = 0;
    int bits = 0;
    for (const IoMapRow& row : map.Rows) {
      if (!row.Place || row.Place->ApplicationInstance != data.instance) continue;
      if ((std::string(ChannelDirectionText(row.Kind)) == "input") != input) continue;
      const bool rowDigital = row.Kind == ChannelKind::DigitalInput || row.Kind == ChannelKind::DigitalOutput;
      if (rowDigital != digital) continue;
      ++found;
      // The instance is the slot plus one, so instance 3 must hold rows of slot 2.
      EXPECT_EQ(row.Slot, data.instance - 1);
      EXPECT_EQ(Words(row.Place->Connections), names) << row.Tag;
      // The last bit of each row must lie inside the entry. For a 4-byte entry, byte 3, bit 0,
      // length 8 reaches exactly 32 bits.
      EXPECT_LE(8 * row.Place->ByteOffset + row.Place->BitOffset + row.Place->BitLength, 8 * data.bytes) << row.Tag;
      bits += row.Place->BitLength;
    }
    EXPECT_GT(found, 0u);
    if (!digital) {
      // Analog data has no padding. For example, four 16-bit channels must add up to 64 bits,
      // which is 8 bytes.
      EXPECT_EQ(bits, 8 * data.bytes) << "the data is the channels, word by word";
    }
    rows += found;
  }
  return rows;
}

// Assembly instance -> the connections [IO_Info] names it the default data of.
std::map<int, std::set<std::string>> EdsConnections(const std::string& eds) {
  // Maps each assembly instance to the connections whose [IO_Info] defaults name it. Entries are
  // resolved to instances through EdsEntryInstances, and the same cyclic and output rules as
  // EdsModuleConnections apply.
  const std::map<std::string, int> instances = EdsEntryInstances(eds);
  std::map<int, std::set<std::string>> carried;
  std::string info;
  const std::regex input(R"(Default Input = Input *(\d+))");
  const std::regex output(R"(Default Ouput = Output *(\d+))");
  const std::map<std::string, std::string> names{
      {"PollInfo", "Poll"}, {"StrobeInfo", "Bit-Strobe"}, {"COSInfo", "COS/Cyclic"}};
  for (const std::string& line : Lines(eds)) {
    for (const auto& [key, name] : names)
      if (line.find(" " + key + " =") != std::string::npos) info = name;
    if (line.find("CyclicInfo") != std::string::npos) info.clear();  // the same data as COS
    std::smatch m;
    if (info.empty()) continue;
    if (std::regex_search(line, m, input) && instances.count("Input" + m[1].str()))
      carried[instances.at("Input" + m[1].str())].insert(info);
    // Only the poll connection consumes data the person chooses.
    if (info == "Poll" && std::regex_search(line, m, output) && instances.count("Output" + m[1].str()))
      carried[instances.at("Output" + m[1].str())].insert(info);
  }
  return carried;
}

std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  // Splits on whitespace into a set, so the order and repeats of connection names in a row do not
  // matter to the comparisons.
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

void ExpectDeviceNetMapMatchesEds(const IoMap& map, const std::string& eds) {
  // Walks the assembly table piece by piece and checks that each byte's rows sit where the piece
  // says, with the connections the EDS gives that instance. Then it checks that every placed row
  // is accounted for by an assembly or by a module's own data.
  const std::vector<EdsAssembly> assemblies = EdsAssemblies(eds);
  const std::map<int, std::set<std::string>> connections = EdsConnections(eds);
  std::size_t placedRows = 0;
  for (const EdsAssembly& a : assemblies) {
    SCOPED_TRACE("instance " + std::to_string(a.id));
    std::vector<const IoMapRow*> rows;
    for (const IoMapRow& row : map.Rows)
      if (row.Place && row.Place->ApplicationInstance == 0 && row.Place->Assembly == a.id) rows.push_back(&row);
    const auto at = [&](int slot, int byte, int channel) -> const IoMapRow* {
      for (const IoMapRow* row : rows)
        if (row->Slot == slot && row->Place->ByteOffset == byte && row->Channel == channel) return row;
      return nullptr;
    };
    std::size_t expectedRows = 0;
    for (std::size_t p = 0; p < a.pieces.size();) {
      const auto& [slot, channel] = a.pieces[p];
      SCOPED_TRACE("byte " + std::to_string(p) + " s" + std::to_string(slot) + " c" + channel);
      const int byte = static_cast<int>(p);
      // A piece with "first~last" is one digital byte. For example, c8~15 must give channels 8 to
      // 15 at bits 0 to 7 of that byte, and the piece uses up only that one byte.
      if (const std::size_t tilde = channel.find('~'); tilde != std::string::npos) {
        const int first = std::stoi(channel.substr(0, tilde)), last = std::stoi(channel.substr(tilde + 1));
        for (int ch = first; ch <= last; ++ch) {
          const IoMapRow* row = at(slot, byte, ch);
          ASSERT_NE(row, nullptr) << "channel " << ch;
          EXPECT_EQ(row->Place->BitOffset, ch - first);
          EXPECT_EQ(row->Place->BitLength, 1);
          EXPECT_TRUE(row->Kind == (a.input ? ChannelKind::DigitalInput : ChannelKind::DigitalOutput));
        }
        expectedRows += static_cast<std::size_t>(last - first + 1);
        ++p;
        continue;
      }
      const IoMapRow* row = at(slot, byte, std::stoi(channel));
      ASSERT_NE(row, nullptr);
      // A non-digital unit takes 2 bytes (analog) or 4 bytes (counter). Each of its bytes repeats
      // the same piece in the table, so p jumps by the width. A counter starting at byte 3 uses
      // pieces 3 to 6.
      const std::size_t width = static_cast<std::size_t>(row->Place->BitLength / 8);
      ASSERT_TRUE(width == 2 || width == 4);
      EXPECT_EQ(width == 4, row->Kind == ChannelKind::Counter);
      EXPECT_EQ(std::string(ChannelDirectionText(row->Kind)), a.input ? "input" : "output");
      for (std::size_t q = p; q < p + width; ++q) {
        ASSERT_LT(q, a.pieces.size());
        EXPECT_EQ(a.pieces[q], a.pieces[p]) << "byte " << q << " belongs to the same unit";
      }
      ++expectedRows;
      p += width;
    }
    EXPECT_EQ(rows.size(), expectedRows);
    placedRows += rows.size();
    const auto found = connections.find(a.id);
    // An assembly no connection names must have rows with an empty connection list.
    const std::set<std::string> expected =
        found == connections.end() ? std::set<std::string>{} : found->second;
    for (const IoMapRow* row : rows) EXPECT_EQ(Words(row->Place->Connections), expected);
  }
  // The module-data rows are added to the count, so the comparison below fails if any placed row
  // belongs to neither kind of data.
  placedRows += ExpectModuleDataMatchesEds(map, eds);
  std::size_t placed = 0;
  for (const IoMapRow& row : map.Rows) placed += row.Place ? 1 : 0;
  EXPECT_EQ(placed, placedRows) << "every placed row belongs to an assembly or module data of the EDS file";
}

TEST(IoMap, EveryMappedObjectAndAssemblyMemberIsWhereTheEdsFileSays) {
  for (const Case& c : Racks()) {
    SCOPED_TRACE(c.name);
    // For each rack, the map and the EDS come from the same applied state, so any difference is
    // between BuildIoMap and the EDS writer.
    const SharedState state = Applied(c.rack);
    const IoMap map = BuildIoMap(state);
    ASSERT_FALSE(map.Rows.empty());
    ExpectEveryChannelHasARow(state, map);
    const std::string eds = EdsOf(state);
    if (c.rack.application == Application::CANopen)
      ExpectCanopenMapMatchesEds(state, map, eds);
    else
      ExpectDeviceNetMapMatchesEds(map, eds);
  }
}

// The connections may carry a module's own data instead of an assembly: the
// digital inputs of one module by poll, analog inputs by bit-strobe, the
// last input data offered (a counter module's) by COS/cyclic, and the
// digital outputs of a module consumed by poll.
TEST(IoMap, ConnectionsThatCarryAModulesOwnDataAreWhereTheEdsFileSays) {
  SharedState state = Applied(DeviceNet({"PX05", "PX23", "PX01", "SX132", "PX02", "PX03", "SX112", "None"}, 63));
  // Returns the index of the first list entry, or the last one when last is set, that contains
  // "(DI,App." or another kind given as data. It returns 0 when nothing matches, which the
  // assertions below reject.
  const auto position = [](const std::vector<std::string>& list, const std::string& data, bool last) {
    int found = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].find("(" + data + ",App.") != std::string::npos && (found == 0 || last)) found = static_cast<int>(i);
    return static_cast<std::uint8_t>(found);
  };
  const std::vector<std::string> produced = ProducedConnectionList(state), consumed = ConsumedConnectionList(state);
  // The choices here are list indices picked in the state directly, without going through a rack
  // file. This makes poll carry digital inputs, strobe analog inputs and COS/cyclic the last input
  // entry found.
  state.DeviceNet.ProducedChoice[ConnectionPoll] = position(produced, "DI", false);
  state.DeviceNet.ProducedChoice[ConnectionStrobe] = position(produced, "AI", false);
  state.DeviceNet.ProducedChoice[ConnectionCosCyclic] = position(produced, "AI", true);
  state.DeviceNet.ConsumedChoice[ConnectionPoll] = position(consumed, "DO", false);
  // Checks that all the choices were found. A zero here would leave an assembly or a default in
  // place of module data.
  for (std::size_t j = 0; j < ConnectionKinds; ++j) ASSERT_GT(state.DeviceNet.ProducedChoice[j], 0) << j;
  ASSERT_GT(state.DeviceNet.ConsumedChoice[ConnectionPoll], 0);
  const IoMap map = BuildIoMap(state);
  ExpectEveryChannelHasARow(state, map);
  ExpectDeviceNetMapMatchesEds(map, EdsOf(state));
  std::set<std::string> carried;
  for (const IoMapRow& row : map.Rows)
    if (row.Place && row.Place->ApplicationInstance != 0)
      for (const std::string& w : Words(row.Place->Connections)) carried.insert(w);
  EXPECT_EQ(carried, (std::set<std::string>{"Poll", "Bit-Strobe", "COS/Cyclic"}));
  EXPECT_NE(IoMapCsv(map).find(",App.0"), std::string::npos);
}

// Without these checks, the table test would still pass if its racks never used more than four
// TPDOs or sixteen assemblies.
TEST(IoMap, TheRacksReachWhatTheyAreMeantTo) {
  // The table above only tests what its racks contain.
  const SharedState beyond =
      Applied(Canopen({"PX03", "PX06", "PX03", "SX109", "PX01", "PX01", "PX04", "SX116"}, 127));
  EXPECT_GT(beyond.Settings.TxPdoCount, 4);
  const SharedState sixteen = Applied(SixteenAndSixteen());
  EXPECT_EQ(sixteen.Settings.RxPdoCount, 16);
  EXPECT_EQ(sixteen.Settings.TxPdoCount, 16);
  const IoMap map = BuildIoMap(sixteen);
  std::set<std::string> carried;
  for (const IoMapRow& row : map.Rows)
    if (row.Place)
      for (const std::string& w : Words(row.Place->Connections)) carried.insert(w);
  EXPECT_EQ(carried, (std::set<std::string>{"Poll", "Bit-Strobe", "COS/Cyclic"}));
}

// Node 5, a 16-channel digital input module in slot 0 and an 8-channel
// analog input module in slot 1: TPDO 1 carries the two digital bytes,
// TPDOs 2 and 3 four analog channels each.
TEST(IoMap, CanopenRowsNameSlotChannelAndPlace) {
  // PX03 gives 32 digital channels in slot 0 and PX01 gives 8 analog channels in slot 1.
  SharedState state = Applied(Canopen({"PX03", "PX01"}, 5));
  const IoMap map = BuildIoMap(state);
  struct Expected {
    const char* tag;
    const char* pdo;
    std::uint32_t cobId;
    int object, sub, byte, bit, bits;
  };
  // Digital channel n sits at byte n / 8 and bit n % 8, so DI31 is byte 3, bit 7. Analog channels
  // take 2 bytes each, four per PDO, so AI5 is the second channel of TPDO3, at byte 2. The COB-IDs
  // are 0x180, 0x280 and 0x380 plus node 5.
  const Expected cases[] = {
      {"N5_S0_DI0", "TPDO1", 0x185, 0x6000, 1, 0, 0, 1},  {"N5_S0_DI9", "TPDO1", 0x185, 0x6000, 2, 1, 1, 1},
      {"N5_S0_DI31", "TPDO1", 0x185, 0x6000, 4, 3, 7, 1}, {"N5_S1_AI0", "TPDO2", 0x285, 0x6401, 1, 0, 0, 16},
      {"N5_S1_AI3", "TPDO2", 0x285, 0x6401, 4, 6, 0, 16}, {"N5_S1_AI5", "TPDO3", 0x385, 0x6401, 6, 2, 0, 16},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.tag);
    const IoMapRow* found = nullptr;
    for (const IoMapRow& row : map.Rows)
      if (row.Tag == e.tag) found = &row;
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->Place);
    EXPECT_EQ(found->Place->Pdo, e.pdo);
    EXPECT_EQ(found->Place->CobId, e.cobId);
    EXPECT_EQ(found->Place->ObjectIndex, e.object);
    EXPECT_EQ(found->Place->SubIndex, e.sub);
    EXPECT_EQ(found->Place->ByteOffset, e.byte);
    EXPECT_EQ(found->Place->BitOffset, e.bit);
    EXPECT_EQ(found->Place->BitLength, e.bits);
  }
}

TEST(IoMap, RangesAndUnitsAreTheChannelsOwn) {
  // Slot 0's ranges 0 and 1 give channels measured in different units, which the expectations
  // below check. Slot 3 stays empty.
  RackFile rack = Canopen({"PX02", "SX101", "PX23", "None"}, 9);
  rack.ranges = {{0, {0, 1, 1, 0}}, {1, {3, 1, 2, 5}}};
  const IoMap map = BuildIoMap(Applied(rack));
  std::map<std::string, std::pair<std::string, std::string>> ranges;
  for (const IoMapRow& row : map.Rows) ranges[row.Tag] = {row.Range, row.Unit};
  EXPECT_EQ(ranges["N9_S0_AO0"].second, "V");
  EXPECT_EQ(ranges["N9_S0_AO1"].second, "mA");
  EXPECT_NE(ranges["N9_S0_AO0"].first, ranges["N9_S0_AO1"].first);
  // The unit and range texts come from the channel's own range choice, not from the module type.
  EXPECT_EQ(ranges["N9_S1_AI0"].second, "\xE2\x84\x83");
  EXPECT_NE(ranges["N9_S1_AI0"].first.find("Pt100"), std::string::npos);
  // Counters are not carried by CANopen PDOs: their rows stand without a place.
  ASSERT_TRUE(ranges.count("N9_S2_CNT0"));
  for (const IoMapRow& row : map.Rows) {
    if (row.Kind == ChannelKind::Counter) {
      EXPECT_FALSE(row.Place);
    }
  }
}

TEST(IoMapCsv, FollowsRfc4180WithAHeaderPerApplication) {
  // One row without a placement and one with a placement. The model has a comma and quotes, and
  // the second range has a newline, so both need quoting.
  IoMap map;
  map.NodeId = 5;
  IoMapRow row;
  row.Slot = 2;
  row.Model = "PX,\"02\"";
  row.Kind = ChannelKind::AnalogOutput;
  row.Channel = 1;
  row.Range = "Pt100 0~600\xE2\x84\x83";
  row.Unit = "\xE2\x84\x83";
  row.Tag = "N5_S2_AO1";
  map.Rows.push_back(row);
  // The placement fields in order: PDO, COB-ID, object, sub-index, assembly, connections, byte
  // offset, bit offset and bit length. This can be read off the expected CSV text below.
  row.Place = IoPlacement{"RPDO2", 0x285, 0x6411, 2, 0, "", 2, 0, 16};
  row.Range = "line\nbreak";
  map.Rows.push_back(row);

  map.App = Application::CANopen;
  // Lines end with CRLF, and embedded quotes are doubled inside a quoted field. A row without a
  // placement leaves all seven CANopen placement columns empty, and the sub-index is written as
  // two hex digits.
  EXPECT_EQ(
      IoMapCsv(map),
      "tag,slot,model,kind,channel,direction,range,unit,pdo,cob_id,byte_offset,bit_offset,bit_length,"
      "object,sub_index\r\n"
      "N5_S2_AO1,2,\"PX,\"\"02\"\"\",AO,1,output,Pt100 0~600\xE2\x84\x83,\xE2\x84\x83,,,,,,,\r\n"
      "N5_S2_AO1,2,\"PX,\"\"02\"\"\",AO,1,output,\"line\nbreak\",\xE2\x84\x83,RPDO2,0x285,2,0,16,0x6411,"
      "0x02\r\n");

  // The same rows under DeviceNet switch to the assembly and connections columns and drop the PDO,
  // COB-ID and object columns. A row without a placement then has five empty columns.
  map.App = Application::DeviceNet;
  map.Rows[1].Place = IoPlacement{"", 0, 0, 0, 0x65, "Poll COS/Cyclic", 4, 3, 1};
  EXPECT_EQ(IoMapCsv(map),
            "tag,slot,model,kind,channel,direction,range,unit,assembly,connections,byte_offset,bit_offset,"
            "bit_length\r\n"
            "N5_S2_AO1,2,\"PX,\"\"02\"\"\",AO,1,output,Pt100 0~600\xE2\x84\x83,\xE2\x84\x83,,,,,\r\n"
            "N5_S2_AO1,2,\"PX,\"\"02\"\"\",AO,1,output,\"line\nbreak\",\xE2\x84\x83,0x65,Poll "
            "COS/Cyclic,4,3,1\r\n");
}

}  // namespace
}  // namespace fieldset
