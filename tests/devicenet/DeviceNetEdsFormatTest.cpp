// The two DeviceNet EDS formats: the controller's own (byte for byte as ever)
// and the strict one that keeps to the ODVA EDS grammar.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetEdsFile.h"
#include "devicenet/DeviceNetRack.h"
#include "support/EdsRules.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

// One rack together with the user texts the EDS writer puts in the header; offline is passed
// through as given.
struct DnRack {
  SharedState state;
  std::string description;
  std::string author;
  bool offline;
};

// A fixed clock, so every write of a rack gives the same text.
constexpr LocalDateTime kNow{2026, 5, 4, 0, 7, 9};

struct Written {
  std::string text;
  EdsWriteReport report;
};

// Writes one rack in the given format and keeps both the text and the writer's report.
Written Write(const DnRack& rack, EdsFormat format) {
  std::ostringstream out;
  const EdsWriteReport report = WriteDeviceNetEdsForVendor(out, rack.state, rack.description, rack.author,
                                                           rack.offline, kNow, 0, format);
  return {out.str(), report};
}

// Assemblies are generated on both sides before the choices are set, so the choices are positions
// in the generated lists; every rack built here gets node 7 and firmware 1.4.
DnRack WithDefaultAssemblies(SharedState state, std::array<std::uint8_t, 4> produced,
                             std::array<std::uint8_t, 4> consumed, std::string description = "Rack",
                             std::string author = "Ops", bool offline = false) {
  state.Rack.NodeId = 7;
  state.Rack.FirmwareMajor = 1;
  state.Rack.FirmwareMinor = 4;
  GenerateDefaultAssemblies(state, Direction::Receive);
  GenerateDefaultAssemblies(state, Direction::Transmit);
  state.DeviceNet.ProducedChoice = produced;
  state.DeviceNet.ConsumedChoice = consumed;
  return {state, std::move(description), std::move(author), offline};
}

// 1 slot, digital in and out, poll.
DnRack OneSlot() {
  return WithDefaultAssemblies(testing::Rack({{0, "PX16"}}, 1), {1, 0, 0, 0}, {1, 0, 0, 0});
}

// 2 slots, analog in and out, change of state; offline.
DnRack TwoSlots() {
  return WithDefaultAssemblies(testing::Rack({{0, "PX01"}, {1, "PX02"}}, 2), {0, 0, 1, 0}, {0, 0, 1, 0}, "",
                               "", true);
}

// 4 slots with an empty one, poll and strobe.
DnRack FourSlots() {
  return WithDefaultAssemblies(testing::Rack({{0, "SX101"}, {2, "PX03"}, {3, "PX12"}}, 4), {1, 1, 0, 0},
                               {1, 0, 0, 0});
}

// 8 slots of every kind (digital in/out, mixed, analog in and out, counter,
// empty slots); poll and change of state; the user's texts have accents.
DnRack EightSlots() {
  return WithDefaultAssemblies(
      testing::Rack({{0, "PX05"}, {1, "SX132"}, {2, "PX01"}, {3, "SX113"}, {4, "SX121"}, {6, "PX23"}}),
      {2, 0, 3, 0}, {1, 0, 0, 0},
      "F\xC3\xB6rderband \xC3\x9Cn\xC3\xAF"
      "code",
      "J\xC3\xBCrgen Gro\xC3\x9F");
}

// No assemblies at all (user-defined, nothing defined): the application
// object entries still follow.
DnRack NoAssemblies() {
  // Generated and then cleared, so the choices stay 0 and both tables are empty with zero counts.
  DnRack rack =
      WithDefaultAssemblies(testing::Rack({{0, "PX03"}, {1, "PX02"}}, 2), {0, 0, 0, 0}, {0, 0, 0, 0});
  ClearAssemblies(rack.state, Direction::Receive);
  ClearAssemblies(rack.state, Direction::Transmit);
  return rack;
}

// controllerBreaks lists exactly the rule names the controller format must break; textChanged says
// whether the strict writer must report altered text.
struct FormatCase {
  const char* name;
  DnRack (*rack)();
  std::set<std::string> controllerBreaks;  // rules today's file is known to break
  bool textChanged;
};

// Names a case by its name in gtest output instead of printing its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

// Only the accented rack needs its texts altered for the strict format.
const FormatCase kCases[] = {
    {"poll_1slot", OneSlot, {}, false},
    {"cos_2slots_offline", TwoSlots, {}, false},
    {"poll_strobe_4slots", FourSlots, {}, false},
    // "Förderband Ünïcode" and "Jürgen Groß" in the header comments.
    {"every_kind_8slots", EightSlots, {"7-bit ASCII text"}, true},
    // Without [IO_Info] the connection entries stand in [Device].
    {"no_assemblies_2slots", NoAssemblies, {"known keyword of [Device]"}, false},
};

class DeviceNetEdsFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DeviceNetEdsFormats, ControllerFormatBreaksOnlyTheKnownRules) {
  const FormatCase& c = GetParam();
  const DnRack rack = c.rack();
  const Written written = Write(rack, EdsFormat::ControllerTools);
  std::ostringstream plain;
  WriteDeviceNetEdsForVendor(plain, rack.state, rack.description, rack.author, rack.offline, kNow, 0);
  // Calling the writer without a format must give the same bytes as ControllerTools.
  EXPECT_EQ(written.text, plain.str()) << "the default is the controller's format";
  const std::vector<RuleBreak> breaks = CheckOdvaEds(written.text);
  // Set equality: a rule broken but not listed fails the test, and so does a listed rule that
  // holds.
  EXPECT_EQ(RulesBroken(breaks), c.controllerBreaks) << Describe(breaks);
  // The controller format never reports altered text.
  EXPECT_FALSE(written.report.TextChanged);
}

TEST_P(DeviceNetEdsFormats, StrictFilePassesTheGrammar) {
  const FormatCase& c = GetParam();
  const Written written = Write(c.rack(), EdsFormat::Strict);
  const std::vector<RuleBreak> breaks = CheckOdvaEds(written.text);
  // No break at all is allowed here.
  EXPECT_TRUE(breaks.empty()) << Describe(breaks);
  EXPECT_EQ(written.report.TextChanged, c.textChanged);
}

// The case name becomes the suffix of each generated test name.
INSTANTIATE_TEST_SUITE_P(Racks, DeviceNetEdsFormats, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The checked files of the controller's format, read as they are.
TEST(DeviceNetEdsFormats, GoldenFilesBreakOnlyTheKnownRules) {
  struct Case {
    const char* file;
    std::set<std::string> breaks;
  };
  const Case cases[] = {
      {"devicenet_default_di32_ai4.eds", {}},
      {"devicenet_outputs_only.eds", {}},
      {"devicenet_user_poll_cos.eds", {"7-bit ASCII text"}},  // "Förderband" in Latin-1
  };
  for (const Case& c : cases) {
    // FIELDSET_FIXTURES names the folder of checked files; an empty read stops the case before the
    // checker gets nothing to read.
    const std::string text = FileText(std::string(FIELDSET_FIXTURES) + "/" + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    EXPECT_EQ(RulesBroken(CheckOdvaEds(text)), c.breaks) << c.file << "\n" << Describe(CheckOdvaEds(text));
  }
}

TEST(DeviceNetStrictEds, AccentsAreDroppedAndOnlyTheTextsChange) {
  const DnRack rack = EightSlots();
  const std::string controller = Write(rack, EdsFormat::ControllerTools).text;
  const std::string strict = Write(rack, EdsFormat::Strict).text;
  // The strict texts lose their accents but keep the CRLF endings and the "$" comment marker
  // around them.
  EXPECT_NE(strict.find("\r\n$Forderband Unicode\r\n"), std::string::npos);
  EXPECT_NE(strict.find("\r\n$ Created by : Jurgen Gross\r\n"), std::string::npos);
  std::string expected = controller;
  // The lengths 18 and 11 count one byte per letter, so the controller file holds each accented
  // letter as one byte; replacing only these two runs must give the strict file exactly.
  expected.replace(expected.find("F\xF6rderband \xDCn\xEF"
                                 "code"),
                   18, "Forderband Unicode");
  expected.replace(expected.find("J\xFCrgen Gro\xDF"), 11, "Jurgen Gross");
  EXPECT_EQ(strict, expected);
}

TEST(DeviceNetStrictEds, ConnectionEntriesWithoutAssembliesStandInIoInfo) {
  const DnRack rack = NoAssemblies();
  const std::string strict = Write(rack, EdsFormat::Strict).text;
  // With no assembly, the strict file opens [IO_Info] with Default = 0x0000.
  const std::size_t ioInfo = strict.find("[IO_Info]\r\n            Default = 0x0000;");
  ASSERT_NE(ioInfo, std::string::npos);
  // Both connection entries must come after the new header.
  EXPECT_LT(ioInfo, strict.find("Input1 = "));
  EXPECT_LT(ioInfo, strict.find("Output1 = "));
  // Nothing else changes: the controller's file with the section added.
  std::string controller = Write(rack, EdsFormat::ControllerTools).text;
  // "[IO_Info]\r\n" is 11 bytes, so the search finds the CRLF that ends the Default line; adding 2
  // keeps it, making added the header plus that one line.
  const std::string added = strict.substr(ioInfo, strict.find("\r\n", ioInfo + 11) + 2 - ioInfo);
  // Inserted before the first indented Input1, the controller text must equal the strict text byte
  // for byte.
  controller.insert(controller.find("            Input1 = "), added);
  EXPECT_EQ(strict, controller);
}

TEST(DeviceNetStrictEds, FileWriterPassesTheFormatAndReportsChangedText) {
  const std::filesystem::path folder = TestFolder("dn-strict");
  std::filesystem::create_directories(folder);
  const DnRack rack = EightSlots();
  EdsWriteReport report;
  // The report pointer lets the file writer pass back whether texts were altered.
  const FileWriteResult written = WriteDeviceNetEdsFile(folder, rack.state, rack.description, rack.author,
                                                        rack.offline, kNow, EdsFormat::Strict, &report);
  ASSERT_TRUE(written.Ok) << written.Error;
  EXPECT_TRUE(report.TextChanged);
  // Reads the file back under the name DeviceNetEdsFileName gives for this rack.
  const std::string text = FileText(folder / DeviceNetEdsFileName(rack.state));
  EXPECT_TRUE(CheckOdvaEds(text).empty()) << Describe(CheckOdvaEds(text));
  std::filesystem::remove_all(folder);
}

// The checker itself: each small file breaks the one rule named.
TEST(OdvaEdsChecker, FindsEachRuleItChecks) {
  // A minimal file that passes every check: each section kind with well-formed entries, CRLF
  // endings and $ comments; each case below changes one spot in it.
  const std::string head =
      "$ comment\r\n[File]\r\n  DescText = \"Rack\" \"s\";  $ joined\r\n  CreateDate = 01-02-2026;\r\n"
      "  CreateTime = 10:11:12;\r\n  Revision = 1.4;\r\n\r\n"
      "[Device]\r\n  VendCode = 0;\r\n  VendName = \"V\";\r\n  ProdType = 0;\r\n  ProdTypeStr = \"G\";\r\n"
      "  ProdCode = 2;\r\n  MajRev = 1;\r\n  MinRev = 4;\r\n  ProdName = \"P\";\r\n\r\n"
      "[IO_Info]\r\n  Default = 0x0001;\r\n  PollInfo =\r\n    0x0001,  $ Poll\r\n    1,\r\n    1;\r\n"
      "  Input1 =\r\n    2, 0, 0x0001, \"IN\", 6, \"20 04 24 64 30 03\", \"help\";\r\n"
      "[Params]\r\n  Param1 = 0, 6, \"20 64 24 01 30 16\", 0x0000, 0xC6, 1, \"n\", \"u\", \"h\", 0, 255, 0,"
      " 1, 1, 1, 0, 0, 0, 0, 0, 0;\r\n"
      "[Assembly]\r\n  Assem1 = \"a\", \"20 04 24 64 30 03\", 2, 0x0000, , , 16, Param1;\r\n"
      "[Connection Manager]\r\n  Connection1 = 0x04010002, 0x44640405, , , , , , , , , , , \"c\", \"\","
      " \"20 04 24 64\";\r\n";
  // The base must pass, or every case would show breaks for the wrong reason.
  ASSERT_TRUE(CheckOdvaEds(head).empty()) << Describe(CheckOdvaEds(head));
  // Replaces the first occurrence; a missing search text is flagged and the base text returned
  // unchanged, so a stale edit cannot pass unnoticed.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = head;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Case {
    std::string file;
    const char* rule;
  };
  const Case cases[] = {
      {replaced("\"Rack\" \"s\"", "\"Rack s"), "quoted string closed on its line"},
      {replaced("\"Rack\" \"s\"", "Rack"), "DescText field 1: quoted string"},
      {replaced("\"Rack\" \"s\"", "\"Rack\" s"), "a field is one value"},
      {replaced("\"Rack\" \"s\"", "\"R\xE4\""), "7-bit ASCII text"},
      {replaced("01-02-2026", "2026-01-02"), "CreateDate field 1: date mm-dd-yyyy"},
      {replaced("10:11:12", "10:11"), "CreateTime field 1: time hh:mm:ss"},
      {replaced("MinRev = 4", "MinRev = 256"), "MinRev field 1: USINT"},
      {replaced("VendCode = 0;", "VendCode = 0, 1;"), "VendCode: 1 fields"},
      {replaced("  ProdName = \"P\";\r\n", ""), "[Device] has ProdName"},
      {replaced("  ProdCode = 2;\r\n", "  ProdCode = 2;\r\n  Input1 = 1;\r\n"), "known keyword of [Device]"},
      {replaced("    1;\r\n", "    1, 1;\r\n"), "PollInfo: 3 fields"},
      {replaced("\"help\";", "\"help\", 1;"), "InputN: 7 fields"},
      {replaced(", 6, \"20 04", ", 4, \"20 04"), "InputN/OutputN path size: bytes of the path"},
      {replaced("0, 0, 0, 0, 0, 0;", "0, 0, 0, 0, 0;"), "ParamN: 21 fields"},
      {replaced(", 16, Param1;", ", 16;"), "AssemN: 6 fields and member pairs"},
      {replaced(", \"\",", ","), "ConnectionN: 15 fields"},
      {replaced("  Revision = 1.4;", "  Revision = 1.4"), "Revision field 1: revision major.minor"},
      {head + "  Output1 = 1", "entry ends with ;"},
      {replaced("[Params]", "[Params"), "section header [name]"},
      {replaced("[Params]", "[Parameters]"), "known section name"},
      {replaced("[Params]", "[123_Vendor]"), ""},
      {replaced("  MajRev", "  Maj-Rev"), "keyword syntax"},
      {replaced("$ comment\r\n", "  Stray = 1;\r\n"), "entry inside a section"},
  };
  for (const Case& c : cases) {
    const std::set<std::string> broken = RulesBroken(CheckOdvaEds(c.file));
    // An empty rule means the edit must be accepted: a section name made of digits, an underscore
    // and letters breaks nothing.
    if (*c.rule == '\0') {
      EXPECT_TRUE(broken.empty()) << Describe(CheckOdvaEds(c.file));
    } else {
      // Checks only that the named rule is among those broken; an edit may break others too.
      EXPECT_TRUE(broken.count(c.rule)) << c.rule << "\n" << Describe(CheckOdvaEds(c.file));
    }
  }
}

}  // namespace
}  // namespace fieldset
