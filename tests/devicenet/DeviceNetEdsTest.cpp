/*
 * Checks the DeviceNet EDS writer by building racks with testing::Rack, filling assemblies from
 * GenerateDefaultAssemblies or by hand through PutUnit, setting the produced and consumed choices
 * in state.DeviceNet, and rendering text through Written. Whole files are compared to golden
 * fixtures. Single lines are searched with HasLine, which needs an exact whole-line match, so
 * expected lines carry their exact indentation. Other tests check the mask arithmetic of
 * DeviceNetConnectionMasks, that every produced-list position names the matching InputN entry in
 * both formats, the column layout for model names of several lengths, the file name, and that
 * WriteDeviceNetEdsFile writes the stream writer's bytes or reports why it could not.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "devicenet/ApplicationObject.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/ConnectionPaths.h"
#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetEdsFile.h"
#include "devicenet/DeviceNetRack.h"
#include "support/GoldenFile.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

// Golden comparison by fixture name; locating and diffing the fixture is left to
// testing::ExpectSameAsFixture.
void ExpectSameFile(const std::string& fixture, const std::string& written) {
  testing::ExpectSameAsFixture(fixture, written);
}

// Renders the file into a string so tests can compare it whole or search it; every caller gets the
// same trailing 0, so the fixtures depend on that value.
std::string Written(const SharedState& state, std::string_view description, std::string_view author,
                    bool offline, LocalDateTime now) {
  std::ostringstream out;
  WriteDeviceNetEdsForVendor(out, state, description, author, offline, now, 0);
  return out.str();
}

TEST(DeviceNetEds, DefaultAssembliesWithDigitalAndAnalogInputs) {
  // Modules sit at slots 0, 2 and 3, so slot 1 has none and the fixture also pins how a gap in the
  // rack is written.
  SharedState state = testing::Rack({{0, "SX101"}, {2, "PX03"}, {3, "PX12"}}, 4);
  state.Rack.NodeId = 5;
  state.Rack.FirmwareMajor = 2;
  state.Rack.FirmwareMinor = 3;
  GenerateDefaultAssemblies(state, Direction::Receive);
  GenerateDefaultAssemblies(state, Direction::Transmit);
  // Choice 1 at index 0 on both sides; the mask cases below show index 0 is poll, 1 strobe, 2
  // COS/cyclic, and a value of 0 means the connection is not used.
  state.DeviceNet.ProducedChoice = {1, 0, 0, 0};
  state.DeviceNet.ConsumedChoice = {1, 0, 0, 0};
  // The fixed date and time make the header reproducible, so the output can match the fixture byte
  // for byte.
  ExpectSameFile("devicenet_default_di32_ai4.eds",
                 Written(state, "KDN rack A", "J. Smith", false, {2026, 3, 7, 9, 5, 2}));
}

TEST(DeviceNetEds, OutputsOnlyOffline) {
  SharedState state = testing::Rack({{0, "PX02"}, {1, "PX17"}}, 2);
  state.Rack.NodeId = 12;
  state.Rack.FirmwareMajor = 1;
  state.Rack.FirmwareMinor = 0;
  GenerateDefaultAssemblies(state, Direction::Receive);
  // Only the receive side was generated; zeroing the input count as well makes the file carry
  // output assemblies alone.
  state.Settings.TxPdoCount = 0;
  state.DeviceNet.ConsumedChoice = {2, 0, 0, 0};
  // Empty description and author with offline set covers the header when no text was supplied.
  ExpectSameFile("devicenet_outputs_only.eds", Written(state, "", "", true, {2025, 12, 31, 23, 59, 59}));
}

// Appends one unit as UnitWidth(kind) identical entries, each with the slot as decimal text and
// the unit label, advancing MapCount by that width: a unit two entries wide placed at MapCount 3
// fills positions 3 and 4 and leaves MapCount at 5. The arrays are indexed directly, so callers
// keep the total within their size.
void PutUnit(PdoRecord& record, std::uint8_t kind, std::uint8_t slot, std::uint8_t index,
             const std::string& unit) {
  for (int i = 0; i < UnitWidth(kind); ++i) {
    record.Mapping[record.MapCount] = MappingEntry(kind, slot, index);
    record.MapSlot[record.MapCount] = std::to_string(slot);
    record.MapChannel[record.MapCount] = unit;
    ++record.MapCount;
  }
}

TEST(DeviceNetEds, UserDefinedAssembliesWithPollAndChangeOfState) {
  SharedState state =
      testing::Rack({{0, "PX05"}, {1, "SX132"}, {2, "PX01"}, {3, "SX113"}, {4, "SX121"}, {6, "PX23"}});
  state.Rack.NodeId = 63;
  state.Rack.FirmwareMajor = 1;
  state.Rack.FirmwareMinor = 12;
  // The tables are emptied first so only the units placed below appear, in the order they are put.
  ClearAssemblies(state, Direction::Receive);
  ClearAssemblies(state, Direction::Transmit);
  // As the assembly editor composes them: list texts without blanks.
  PutUnit(state.Settings.RxPdoTable[0], DoByte, 0, 0, "00~07");
  PutUnit(state.Settings.RxPdoTable[0], DoByte, 0, 1, "08~15");
  // Labels follow the editor's form: a bit range such as "00~07" for a digital byte, a bare
  // channel number for analog and counter data.
  PutUnit(state.Settings.RxPdoTable[0], AoChannel, 3, 2, "2");
  PutUnit(state.Settings.RxPdoTable[1], DoByte, 1, 0, "00~01");
  PutUnit(state.Settings.TxPdoTable[0], CounterValue, 1, 1, "1");
  PutUnit(state.Settings.TxPdoTable[0], AiChannel, 2, 7, "7");
  PutUnit(state.Settings.TxPdoTable[0], DiByte, 0, 1, "08~15");
  PutUnit(state.Settings.TxPdoTable[1], AiChannel, 2, 0, "0");
  PutUnit(state.Settings.TxPdoTable[2], DiByte, 4, 1, "08~15");
  // The counts decide how many tables the writer reads: two output and three input assemblies
  // here.
  state.Settings.RxPdoCount = 2;
  state.Settings.TxPdoCount = 3;
  // Poll produces list item 2 and COS/cyclic item 3 while strobe stays unused; poll consumes item
  // 1.
  state.DeviceNet.ProducedChoice = {2, 0, 3, 0};
  state.DeviceNet.ConsumedChoice = {1, 0, 0, 0};
  // The description carries non-ASCII UTF-8 bytes, so this fixture also pins how the default
  // format writes them.
  ExpectSameFile("devicenet_user_poll_cos.eds",
                 Written(state, "F\xC3\xB6rderband 3", "Ops-Team", false, {2026, 7, 4, 14, 30, 9}));
}

// Splits the text on CRLF and compares whole lines, so indentation and trailing text must match
// exactly.
bool HasLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = testing::CrLfLines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(DeviceNetEds, ConnectionMasksAndNames) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 4> produced;
    std::array<std::uint8_t, 4> consumed;
    std::uint8_t outputs;
    std::uint8_t inputs;
    // Connection mask bits as the cases show: poll 1, strobe 2, COS 4, cyclic 8. COS produced
    // alone yields 4 + 8 = 12 because a COS choice also offers cyclic; poll with COS yields 1 + 4
    // + 8 = 13.
    int mask;
    std::string names;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Indentation of list items (22 spaces) and of keys (12 spaces) inside the connection blocks, so
  // HasLine can match the exact lines.
  const std::string in = std::string(22, ' ');
  const std::string key = std::string(12, ' ');
  // Each case gives the choices, the output and input assembly counts, then the expected mask,
  // names, lines that must appear and lines that must not. In the last case nothing exists, so the
  // IO_Info section and both connection headings must be missing while an Input1 entry and a
  // 0x0000 line still appear.
  const std::vector<Case> cases = {
      {"poll produced and consumed",
       {1, 0, 0, 0},
       {1, 0, 0, 0},
       1,
       1,
       1,
       "Poll",
       {key + "Default = 0x0001;        $ Poll as default", key + "PollInfo ="},
       {key + "StrobeInfo =", key + "COSInfo =", ""}},
      {"change of state produced alone",
       {0, 0, 1, 0},
       {0, 0, 0, 0},
       1,
       1,
       12,
       "COS/Cyclic",
       {key + "Default = 0x000C;        $ COS/Cyclic as default", in + "0x0004,        $ COS",
        in + "0x0008,        $ Cyclic"},
       {key + "PollInfo ="}},
      {"poll and change of state",
       {1, 0, 2, 0},
       {0, 0, 0, 0},
       1,
       1,
       13,
       "Poll/COS/Cyclic",
       {in + "0x0005,        $ Poll/COS", in + "0x0009,        $ Poll/Cyclic"},
       {}},
      {"strobe consumed alone",
       {0, 0, 0, 0},
       {0, 3, 0, 0},
       1,
       1,
       2,
       "Strobe",
       {key + "StrobeInfo =", in + " 0, $ Default Input = Input 0", in + " 3; $ Default Ouput = Output 3"},
       {}},
      {"no assemblies at all",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0,
       0,
       0,
       "",
       {key + "Input1 = ", std::string(20, ' ') + "0x0000,      $ "},
       {"[IO_Info]", "$ -- Input Connections -- ", "$ -- Output Connections -- "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A two-module rack with default assemblies on both sides; the counts from the case then
    // override how many assemblies exist.
    SharedState state = testing::Rack({{0, "PX03"}, {1, "PX12"}});
    GenerateDefaultAssemblies(state, Direction::Receive);
    GenerateDefaultAssemblies(state, Direction::Transmit);
    state.Settings.RxPdoCount = c.outputs;
    state.Settings.TxPdoCount = c.inputs;
    state.DeviceNet.ProducedChoice = c.produced;
    state.DeviceNet.ConsumedChoice = c.consumed;
    const EdsConnectionMasks masks = DeviceNetConnectionMasks(state);
    EXPECT_EQ(masks.Connections, c.mask);
    EXPECT_EQ(masks.Names, c.names);
    // An empty date is enough, since only connection lines are checked.
    const std::string text = Written(state, "", "", false, {});
    for (const std::string& line : c.present) EXPECT_TRUE(HasLine(text, line)) << "missing [" << line << "]";
    for (const std::string& line : c.absent) {
      // An empty string in absent is a marker: HasLine would find any blank line in the file, so
      // it becomes a check that no blank line follows the line ending in "Output 1".
      if (line.empty()) {
        // No empty line between the poll block and the entries.
        EXPECT_EQ(text.find("Output 1\r\n\r\n"), std::string::npos);
      } else {
        EXPECT_FALSE(HasLine(text, line)) << "unexpected [" << line << "]";
      }
    }
  }
}

TEST(DeviceNetEds, ProducedAndConsumedMasksOfTheEntries) {
  // A state with no rack: the masks come from the choice arrays alone. Produced poll, strobe and
  // COS give 1 + 2 + 4 + 8 = 15; consumed poll alone gives 1.
  SharedState state;
  state.DeviceNet.ProducedChoice = {1, 1, 2, 0};
  state.DeviceNet.ConsumedChoice = {1, 0, 0, 0};
  const EdsConnectionMasks masks = DeviceNetConnectionMasks(state);
  EXPECT_EQ(masks.Produced, 15);
  EXPECT_EQ(masks.Consumed, 1);
  EXPECT_EQ(masks.PollStrobe, "Poll/Strobe");
}

// The path of every "InputN" entry of a file, by N.
std::map<int, std::string> InputEntryPaths(const std::string& text) {
  std::map<int, std::string> paths;
  // Captures N and the second quoted field after the equals sign when that field starts with "20 "
  // and holds only uppercase hex digits and spaces; the negated classes accept line breaks, so an
  // entry spread over several lines still matches. Entries whose path has another form are left
  // out.
  const std::regex entry(R"re(\bInput([0-9]+) *=[^"]*"[^"]*"[^"]*"(20 [0-9A-F ]+)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
    paths[std::stoi((*it)[1])] = (*it)[2];
  return paths;
}

// Every item of the produced lists names an entry of the EDS file, whichever
// kind of input data it is: the list position a connection stores is the
// number of the entry its default line names, and that entry carries the
// data of the item chosen.
TEST(DeviceNetEds, EveryProducedChoiceNamesTheEntryOfItsData) {
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string_view>> modules;
  } racks[] = {
      {"one SX132", {{0, "SX132"}}},
      {"PX23 beside analog inputs", {{0, "PX01"}, {1, "PX23"}}},
      {"every kind of input", {{0, "SX132"}, {1, "PX05"}, {2, "SX105"}, {3, "PX23"}}},
  };
  for (const auto& rack : racks) {
    // Both output formats must keep the numbering between the produced list and the InputN
    // entries.
    for (const EdsFormat format : {EdsFormat::ControllerTools, EdsFormat::Strict}) {
      SCOPED_TRACE(std::string(rack.name) + (format == EdsFormat::Strict ? ", strict" : ", controller"));
      SharedState state = testing::Rack(rack.modules, 4);
      GenerateDefaultAssemblies(state, Direction::Receive);
      GenerateDefaultAssemblies(state, Direction::Transmit);
      const std::vector<std::string> list = ProducedConnectionList(state);
      // Position 0 is skipped, as a choice of 0 means the connection is not used.
      for (std::size_t p = 1; p < list.size(); ++p) {
        SCOPED_TRACE(list[p]);
        // Only poll produces, with list position p.
        state.DeviceNet.ProducedChoice = {static_cast<std::uint8_t>(p), 0, 0, 0};
        std::ostringstream out;
        WriteDeviceNetEdsForVendor(out, state, "", "", false, {2026, 1, 2, 3, 4, 5}, 0, format);
        const std::map<int, std::string> entries = InputEntryPaths(out.str());
        // Exactly one InputP entry with a "20 " path must exist; the whole file is printed when it
        // does not.
        ASSERT_EQ(entries.count(static_cast<int>(p)), 1u) << out.str();
        // GetDNSInfo gives the class, instance and attribute of item p, which decide the expected
        // path.
        const ConnectionPath path = GetDNSInfo(state, static_cast<int>(p), list[p]);
        const std::string data = entries.at(static_cast<int>(p));
        if (path.Class == ApplicationObjectClass) {
          char expected[32];
          // Two-digit uppercase hex: instance 2 with attribute 5 gives "20 64 24 02 30 05".
          std::snprintf(expected, sizeof expected, "20 64 24 %02X 30 %02X", path.Instance, path.Attribute);
          EXPECT_EQ(data, expected);
        } else {
          // For any other data only the leading bytes are checked; the instance and the rest may
          // vary.
          EXPECT_EQ(data.rfind("20 04 24 ", 0), 0u) << data;
        }
      }
    }
  }
}

TEST(DeviceNetEds, ModelNamesOfEveryLengthKeepTheColumns) {
  struct Case {
    const char* name;
    std::size_t moduleFiller;
    std::size_t appFiller;
  };
  // Names of four to seven characters plus their filler reach the same width (4 + 11 = 7 + 8 = 15
  // in the module row, 4 + 5 = 7 + 2 = 9 in the application row), so the next column stays put;
  // the two-character name is expected with the same gaps as the seven-character one, 8 and 2
  // spaces.
  const std::vector<Case> cases = {
      {"PX01", 11, 5}, {"SX101", 10, 4}, {"SX1010", 9, 3}, {"SX10101", 8, 2}, {"AB", 8, 2}};
  for (const Case& c : cases) {
    SharedState state = testing::Rack({{0, "PX01"}}, 1);
    // Only the name text changes after the rack is built; every expected row still shows 08
    // channels and AI type, so those columns do not follow the name.
    state.Rack.SlotTable[0].ModelName = c.name;
    const std::string text = Written(state, "", "", false, {});
    const std::string moduleRow = "$" + std::string(19, ' ') + " 0" + std::string(10, ' ') + c.name +
                                  std::string(c.moduleFiller, ' ') + "08 channel" + std::string(9, ' ') +
                                  "Type=AI";
    EXPECT_TRUE(HasLine(text, moduleRow)) << c.name;
    const std::string appStart =
        "$     01       " + std::string(c.name) + std::string(c.appFiller, ' ') + "AI(0x03) ****   08";
    // The application row is searched from a line start, the CRLF before it, and may go on past
    // the matched part.
    EXPECT_NE(text.find("\r\n" + appStart), std::string::npos) << c.name;
  }
}

TEST(DeviceNetEds, VendorCodeAndFileName) {
  // An empty one-slot rack is enough for the header line with the vendor code.
  SharedState state = testing::Rack({}, 1);
  std::ostringstream out;
  WriteDeviceNetEds(out, state, "", "", false, {});
  EXPECT_TRUE(
      HasLine(out.str(), "            VendCode    = " + std::to_string(FIELDSET_DEVICENET_VENDOR_CODE) +
                             ";            $ Vendor Code"));
  state.Rack.NodeId = 5;
  // The node id is written in decimal after a space, unpadded: 5 and 12 give the two names
  // checked.
  EXPECT_EQ(DeviceNetEdsFileName(state), "TAVODNS 5.eds");
  state.Rack.NodeId = 12;
  EXPECT_EQ(DeviceNetEdsFileName(state), "TAVODNS 12.eds");
}

TEST(DeviceNetEds, FileIsWrittenWholeOrReported) {
  const std::filesystem::path folder = testing::FreshTestFolder("fieldset-devicenet-eds");
  SharedState state = testing::Rack({{0, "PX03"}}, 1);
  state.Rack.NodeId = 7;
  // Offline with short texts; the file name follows node 7.
  const FileWriteResult written = WriteDeviceNetEdsFile(folder, state, "d", "a", true, {});
  EXPECT_TRUE(written.Ok) << written.Error;
  // Read in binary so CRLF line ends are compared byte for byte with the stream writer's output.
  std::ifstream in(folder / "TAVODNS 7.eds", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::ostringstream expected;
  WriteDeviceNetEds(expected, state, "d", "a", true, {});
  EXPECT_EQ(bytes.str(), expected.str());

  // The target folder does not exist; the writer does not create it and returns a non-empty error
  // instead.
  const FileWriteResult failed = WriteDeviceNetEdsFile(folder / "missing", state, "d", "a", true, {});
  EXPECT_FALSE(failed.Ok);
  EXPECT_FALSE(failed.Error.empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace fieldset
