// The two CANopen EDS formats: the controller's own (byte for byte as ever)
// and the strict one that open readers import, checked against the rules of
// the file format.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/AsciiText.h"
#include "canopen/CanopenEdsWriter.h"
#include "canopen/EdsRacks.h"
#include "support/EdsRules.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

// Keeps the written text together with the report, so one call serves tests of the file's bytes
// and tests of whether a user text was changed.
struct Written {
  std::string text;
  EdsWriteReport report;
};

// Writes to a string stream, so each test compares bytes in memory; the rack's state, online flag
// and both times go to the writer as they are.
Written Write(const EdsRack& rack, EdsFormat format) {
  std::ostringstream out;
  const EdsWriteReport report =
      WriteCanopenEds(out, rack.state, rack.online, rack.creation, rack.modification, format);
  return {out.str(), report};
}

// Splits only on CRLF, and text after the last CRLF is dropped: "a\r\nb\r\n" gives {"a", "b"}, but
// "a\r\nb" gives only {"a"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// rfind at position 0 is a prefix test; "=" is appended, so "ProductNumber" does not match a
// longer key. A missing key returns a text no real value has, so a comparison fails with a
// readable message.
std::string ValueOf(const std::string& text, const std::string& key) {
  for (const std::string& line : Lines(text)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "(no " + key + " line)";
}

// 1 slot: a digital in/out module, heartbeat, offline, a description with
// accented letters.
EdsRack OneSlotRack() {
  SharedState state = EmptyRack(1, 1);
  state.Rack.BaudCode = 3;
  Place(state, 0, SX126);
  state.Settings.UserDefinedFlags = 0x04;
  state.Canopen.HeartbeatTime = 250;
  state.Settings.EdsDescription =
      "\xC3\x9Cn\xC3\xAF"
      "code Stra\xC3\x9F"
      "e \xE2\x82\xAC";  // "Ünïcode Straße €"
  // The PDOs and error settings are prepared after the modules and settings are placed, as in
  // every rack built here, so they see the final layout.
  GeneratePdos(state);
  PrepareErrorSettings(state);
  // The fields are the rack state, the online flag, then the creation and modification times.
  return {state, false, {2026, 6, 1, 9, 7, 0}, {2026, 6, 1, 9, 8, 0}};
}

// 2 slots: a counter module and a module with digital outputs and analog inputs.
EdsRack TwoSlotRack() {
  SharedState state = EmptyRack(2, 3);
  state.Rack.BaudCode = 5;
  Place(state, 0, PX23);
  for (std::size_t ch = 0; ch < 8; ++ch) SetRange(state, 0, ch, 0x03, 0, 0, false);
  Place(state, 1, SX132);
  SetRangeAll(state, 1, 0x00, -10, 20, false);
  state.Settings.EdsCreatedBy = "Ops";
  GeneratePdos(state);
  PrepareErrorSettings(state);
  return {state, false, {2026, 2, 3, 14, 35, 0}, {2026, 2, 3, 15, 0, 0}};
}

// 8 slots with every other module kind: 16 DI, 16 DO, 6 DO, 4 AI, 4 AO (one
// error value negative), 2 AO, one empty slot; online.
EdsRack EightSlotRack() {
  SharedState state = EmptyRack(8, 64);
  state.Rack.BaudCode = 2;
  Place(state, 0, PX07);
  Place(state, 1, PX12);
  Place(state, 2, PX15);
  Place(state, 3, SX101);
  SetRangeAll(state, 3, 0x02, 0, 10, false);
  Place(state, 4, SX113);
  SetRangeAll(state, 4, 0x01, 0, 20, true);
  Place(state, 5, SX114);
  SetRangeAll(state, 5, 0x00, -10, 20, false);
  Place(state, 7, PX06);
  state.Settings.UserDefinedFlags = 0;
  state.Canopen.GuardTime = 500;
  state.Canopen.LifeTimeFactor = 2;
  state.Settings.EdsDescription = "Hall 2 / conveyor";
  state.Settings.EdsCreatedBy = "A. N. Other";
  GeneratePdos(state);
  PrepareErrorSettings(state);
  // This value is set after PrepareErrorSettings and before BuildCanopenBlock1Image; this rack
  // alone, the online one, builds that image.
  state.Rack.SlotTable[4].AoErrorValue[0] = -3.0f;
  BuildCanopenBlock1Image(state);
  return {state, true, {2026, 8, 30, 18, 5, 0}, {2026, 8, 30, 18, 6, 0}};
}

// The rules each rack's file in the controller's format is known to break.
const std::set<std::string> kControllerFormat = {
    "ProductNumber: Unsigned32",            // the model name, "KCO-D"
    "RevisionNumber: Unsigned32",           // "RevisionNumber= 0", a blank before the number
    "SupportedObjects: Unsigned16",         // "SupportedObjects= 74" in [OptionalObjects]
    "DefaultValue: value of its DataType",  // "DefaultValue=" with nothing for 1001 and 1018sub1 .. 4
};

// Takes the set by value, so each row gets its own copy of the base rules plus its extras and
// kControllerFormat stays unchanged.
std::set<std::string> With(std::set<std::string> rules, std::initializer_list<const char*> more) {
  rules.insert(more.begin(), more.end());
  return rules;
}

// controllerBreaks is the exact set of rules the controller's file must break, no more and no
// fewer; golden is null for racks checked only against the rules.
struct FormatCase {
  const char* name;
  EdsRack (*rack)();
  const char* golden;  // the checked file of the controller's format, if there is one
  std::set<std::string> controllerBreaks;
  bool textChanged;  // the strict file had to change a user text
};

// Lets gtest name a failing row instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

const FormatCase kCases[] = {
    // "Jürgen Groß". Created 12:35, which the controller writes 12:35AM: a
    // valid time, but half past midnight to a reader (strict: 12:35PM).
    {"digital_4slots", DigitalOnlyRack, "canopen_digital_node12.eds",
     With(kControllerFormat, {"7-bit ASCII text"}), true},
    // Created 00:05, which the controller writes 00:05AM: no such hour.
    {"analog_heartbeat_2slots", AnalogHeartbeatRack, "canopen_analog_heartbeat_node5.eds",
     With(kControllerFormat, {"CreationTime: time hh:mm(AM|PM)"}), false},
    {"full_8slots", FullRack, "canopen_rack8_node127.eds", kControllerFormat, false},
    {"dio_1slot", OneSlotRack, nullptr, With(kControllerFormat, {"7-bit ASCII text"}), true},
    {"counter_mixed_2slots", TwoSlotRack, nullptr, kControllerFormat, false},
    {"every_kind_8slots", EightSlotRack, nullptr, kControllerFormat, false},
};

class CanopenEdsFormats : public ::testing::TestWithParam<FormatCase> {};

// Only rows with a golden file are compared byte for byte; FIELDSET_FIXTURES names the folder of
// those files.
TEST_P(CanopenEdsFormats, ControllerFormatIsTodaysFileAndBreaksOnlyTheKnownRules) {
  const FormatCase& c = GetParam();
  const Written written = Write(c.rack(), EdsFormat::ControllerTools);
  if (c.golden) {
    EXPECT_EQ(written.text, FileText(std::string(FIELDSET_FIXTURES) + "/" + c.golden)) << c.golden;
  }
  const std::vector<RuleBreak> breaks = CheckCia306(written.text);
  // Comparing whole sets makes both a new break and a known break that disappears fail the test.
  EXPECT_EQ(RulesBroken(breaks), c.controllerBreaks) << Describe(breaks);
  // The controller's format never reports a changed text, even for rows whose strict file has to
  // change one.
  EXPECT_FALSE(written.report.TextChanged);
}

TEST_P(CanopenEdsFormats, StrictFilePassesEveryRule) {
  const FormatCase& c = GetParam();
  const Written written = Write(c.rack(), EdsFormat::Strict);
  const std::vector<RuleBreak> breaks = CheckCia306(written.text);
  EXPECT_TRUE(breaks.empty()) << Describe(breaks);
  EXPECT_EQ(written.report.TextChanged, c.textChanged);
}

// Strict changes only what the rules refuse: the lines of these keys, and
// empty DefaultValue lines that it leaves out. Everything else is today's.
TEST_P(CanopenEdsFormats, StrictFileKeepsEveryOtherLine) {
  // The files are walked in step: empty "DefaultValue=" lines of the controller's file are
  // skipped, since strict leaves them out, and lines of a changeable key are counted but not
  // compared. Any other added, lost or moved line shows as a mismatch or a wrong line count.
  const FormatCase& c = GetParam();
  const EdsRack rack = c.rack();
  const std::vector<std::string> controller = Lines(Write(rack, EdsFormat::ControllerTools).text);
  const std::vector<std::string> strict = Lines(Write(rack, EdsFormat::Strict).text);
  // "SupportedObjects= " with its blank matches only the controller's malformed line; a
  // well-formed "SupportedObjects=" line must stay the same in both.
  const std::vector<std::string> mayChange = {
      "ProductNumber=",    "RevisionNumber=", "SupportedObjects= ", "CreationTime=",
      "ModificationTime=", "Description=",    "CreatedBy="};
  std::size_t s = 0;
  for (const std::string& line : controller) {
    if (line == "DefaultValue=") continue;
    ASSERT_LT(s, strict.size()) << "strict file ends before " << line;
    const bool changeable = std::any_of(mayChange.begin(), mayChange.end(),
                                        [&](const std::string& key) { return line.rfind(key, 0) == 0; });
    if (!changeable) {
      EXPECT_EQ(strict[s], line) << "line " << s + 1;
    }
    ++s;
  }
  // Strict must not add lines after the last one it shares with the controller's file.
  EXPECT_EQ(s, strict.size());
}

// Names each instance after its row, so a failure reports the rack by name.
INSTANTIATE_TEST_SUITE_P(Racks, CanopenEdsFormats, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each model size maps to its own product number; strict moves the model name to OrderCode, while
// the controller's format keeps it in ProductNumber.
TEST(CanopenStrictEds, ProductNumberIsTheModelsNumberAndTheNameStaysInOrderCode) {
  struct Case {
    std::uint8_t slots;
    const char* model;
  };
  const Case cases[] = {{1, "KCO-A"}, {2, "KCO-B"}, {4, "KCO-C"}, {8, "KCO-D"}};
  std::set<std::uint32_t> numbers;
  for (const Case& c : cases) {
    const EdsRack rack{EmptyRack(c.slots, 1), false, {}, {}};
    const std::string strict = Write(rack, EdsFormat::Strict).text;
    EXPECT_EQ(ValueOf(strict, "ProductNumber"), std::to_string(CanopenProductNumber(c.slots))) << c.model;
    EXPECT_EQ(ValueOf(strict, "RevisionNumber"), "0");
    EXPECT_EQ(ValueOf(strict, "OrderCode"), c.model);
    EXPECT_EQ(ValueOf(strict, "ProductName"), "ORVANT CANopen Slave Device");
    EXPECT_EQ(ValueOf(Write(rack, EdsFormat::ControllerTools).text, "ProductNumber"), c.model);
    numbers.insert(CanopenProductNumber(c.slots));
  }
  EXPECT_EQ(numbers.size(), 4u) << "one number per model";
  // A size that names no model gives 0, and then no ProductNumber line is written, yet the strict
  // file still passes every rule.
  EXPECT_EQ(CanopenProductNumber(3), 0u);
  // A rack size that names no model has no product lines in either format.
  const EdsRack odd{EmptyRack(3, 1), false, {}, {}};
  EXPECT_EQ(ValueOf(Write(odd, EdsFormat::Strict).text, "ProductNumber"), "(no ProductNumber line)");
  EXPECT_TRUE(CheckCia306(Write(odd, EdsFormat::Strict).text).empty());
}

TEST(CanopenStrictEds, TimesFollowTheTwelveHourClock) {
  struct Case {
    int hour, minute;
    const char* controller;
    const char* strict;
  };
  // The controller's format keeps the 24-hour hour with AM below 13, giving "00:05AM" and
  // "12:35AM"; strict maps hour 0 to 12 AM and hour 12 to 12 PM, and from hour 13 both agree.
  const Case cases[] = {{0, 5, "00:05AM", "12:05AM"},  {9, 7, "09:07AM", "09:07AM"},
                        {12, 0, "12:00AM", "12:00PM"}, {12, 35, "12:35AM", "12:35PM"},
                        {13, 0, "01:00PM", "01:00PM"}, {23, 59, "11:59PM", "11:59PM"}};
  for (const Case& c : cases) {
    const EdsRack rack{
        EmptyRack(1, 1), false, {2026, 1, 2, c.hour, c.minute, 0}, {2026, 1, 2, c.hour, c.minute, 0}};
    const std::string controller = Write(rack, EdsFormat::ControllerTools).text;
    const std::string strict = Write(rack, EdsFormat::Strict).text;
    EXPECT_EQ(ValueOf(controller, "CreationTime"), c.controller);
    EXPECT_EQ(ValueOf(strict, "CreationTime"), c.strict);
    EXPECT_EQ(ValueOf(strict, "ModificationTime"), c.strict);
  }
}

TEST(CanopenStrictEds, UserTextsBecomeAsciiAndFitTheLine) {
  EdsRack rack{EmptyRack(2, 9), false, {2026, 1, 2, 10, 0, 0}, {2026, 1, 2, 10, 0, 0}};
  rack.state.Settings.EdsDescription =
      "F\xC3\xB6rderband \xC3\x9C"
      "ber Gr\xC3\xBC\xC3\x9F"
      "e";                                                        // "Förderband Über Grüße"
  rack.state.Settings.EdsCreatedBy = "\xC3\x86gir \xE2\x84\xA2";  // "Ægir ™"
  Written strict = Write(rack, EdsFormat::Strict);
  // Strict goes to plain ASCII: accents are dropped, the sharp s becomes "ss", and a letter with
  // no ASCII base or a character beyond Latin-1 becomes "?".
  EXPECT_EQ(ValueOf(strict.text, "Description"), "Forderband Uber Grusse");
  EXPECT_EQ(ValueOf(strict.text, "CreatedBy"), "?gir ?");
  EXPECT_TRUE(strict.report.TextChanged);

  rack.state.Settings.EdsDescription = std::string(300, 'x');
  rack.state.Settings.EdsCreatedBy = "Ops";
  strict = Write(rack, EdsFormat::Strict);
  // "Description=" is 12 characters, so cutting the text to 255 - 12 makes the whole line exactly
  // 255, the longest the checker allows.
  EXPECT_EQ(ValueOf(strict.text, "Description"), std::string(255 - 12, 'x'));
  EXPECT_TRUE(strict.report.TextChanged);
  EXPECT_TRUE(CheckCia306(strict.text).empty()) << Describe(CheckCia306(strict.text));

  rack.state.Settings.EdsDescription = "Plain text";
  // ASCII text that needs no cut leaves TextChanged false, so the flag marks a real change, not
  // merely the strict format.
  EXPECT_FALSE(Write(rack, EdsFormat::Strict).report.TextChanged);
}

TEST(AsciiText, AccentsAreDroppedAndAnythingElseIsAQuestionMark) {
  struct Case {
    const char* latin1;
    const char* ascii;
  };
  const Case cases[] = {
      {"\xDC", "U"},
      {"\xDF", "ss"},
      {"\xC0\xC5\xC7\xD1\xDD", "AACNY"},
      {"\xE0\xE9\xEE\xF5\xFC\xFD\xFF", "aeiouyy"},
      {"\xC6\xD0\xD7\xD8\xDE", "?????"},
      {"\xE6\xF0\xF7\xF8\xFE", "?????"},
      {"\xA0\xA9\xB4\xBF", "????"},
      {"\x80\x9F", "??"},
      {"a\tb\x7F", "a?b?"},
  };
  // Each case holds at least one byte that must change, so each sets changed; tab and DEL become
  // "?" too.
  for (const Case& c : cases) {
    bool changed = false;
    EXPECT_EQ(Latin1ToAscii(c.latin1, changed), c.ascii) << c.ascii;
    EXPECT_TRUE(changed) << c.ascii;
  }
  bool changed = false;
  // Printable ASCII, "~" included, passes through untouched and leaves changed false.
  EXPECT_EQ(Latin1ToAscii("Pump station I/O ~!", changed), "Pump station I/O ~!");
  EXPECT_FALSE(changed);
}

TEST(EdsFormatKeys, NameBothFormats) {
  for (const EdsFormat format : {EdsFormat::ControllerTools, EdsFormat::Strict}) {
    EXPECT_EQ(EdsFormatFromKey(EdsFormatKey(format)), format);
  }
  EXPECT_EQ(EdsFormatKey(EdsFormat::ControllerTools), "controller");
  EXPECT_EQ(EdsFormatKey(EdsFormat::Strict), "strict");
  // Keys are matched by exact case: "Strict" is refused.
  EXPECT_FALSE(EdsFormatFromKey("Strict").has_value());
}

// The checker itself: each small file breaks the one rule named.
TEST(Cia306Checker, FindsEachRuleItChecks) {
  // A small file that breaks no rule; each case below changes one piece of it and must break
  // exactly one named rule.
  const std::string head =
      "[FileInfo]\r\nFileName=a.eds\r\nFileVersion=1\r\nFileRevision=0\r\nEDSVersion=4.0\r\n"
      "CreationTime=12:05AM\r\nCreationDate=01-31-2026\r\n\r\n"
      "[DeviceInfo]\r\nVendorNumber=0x1\r\nProductNumber=3\r\nBaudRate_250=1\r\nNrOfRxPDO=4\r\n\r\n"
      "[MandatoryObjects]\r\nSupportedObjects=3\r\n1=0x1000\r\n2=0x1001\r\n3=0x1018\r\n\r\n"
      "[1000]\r\nParameterName=Device Type\r\nObjectType=0x7\r\nDataType=0x0007\r\nAccessType=ro\r\n"
      "DefaultValue=0x191\r\nPDOMapping=0\r\n\r\n"
      "[1001]\r\nParameterName=Error Register\r\nDataType=0x0005\r\nAccessType=ro\r\n\r\n"
      "[1018]\r\nParameterName=Identity\r\nObjectType=0x9\r\nSubNumber=2\r\n\r\n"
      "[1018sub0]\r\nParameterName=n\r\nObjectType=0x7\r\nDataType=0x0005\r\nAccessType=ro\r\n"
      "DefaultValue=1\r\n\r\n"
      "[1018sub1]\r\nParameterName=Vendor\r\nObjectType=0x7\r\nDataType=0x0007\r\nAccessType=ro\r\n\r\n";
  ASSERT_TRUE(CheckCia306(head).empty()) << Describe(CheckCia306(head));
  // Only the first match is replaced; a missing piece records a failure and returns the file
  // unchanged, which would then break no rule.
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
  // Some replacements carry their neighbouring lines to pin the edit to one object's section. The
  // "$NODEID+0x80" row has an empty rule: a node-id expression is a value the checker must accept.
  const Case cases[] = {
      {replaced("ProductNumber=3", "ProductNumber=KCO-C"), "ProductNumber: Unsigned32"},
      {replaced("ProductNumber=3", "ProductNumber= 3"), "ProductNumber: Unsigned32"},
      {replaced("ProductNumber=3", "ProductNumber=0x1FFFFFFFF"), "ProductNumber: Unsigned32"},
      {replaced("BaudRate_250=1", "BaudRate_250=2"), "BaudRate_250: Boolean 0 or 1"},
      {replaced("NrOfRxPDO=4", "NrOfRxPDO=07"), "NrOfRxPDO: Unsigned16"},
      {replaced("CreationTime=12:05AM", "CreationTime=00:05AM"), "CreationTime: time hh:mm(AM|PM)"},
      {replaced("CreationDate=01-31-2026", "CreationDate=2026-01-31"), "CreationDate: date mm-dd-yyyy"},
      {replaced("FileVersion=1", "FileVersion=256"), "FileVersion: Unsigned8"},
      {replaced("NrOfRxPDO=4", "Color=red"), "known key of [DeviceInfo]"},
      {replaced("DataType=0x0007\r\nAccessType=ro\r\nDefaultValue=0x191",
                "DataType=0x0017\r\nAccessType=ro\r\nDefaultValue=0x191"),
       "DataType: a data type of the standard's table"},
      {replaced("AccessType=ro\r\nDefaultValue=0x191", "AccessType=read\r\nDefaultValue=0x191"),
       "AccessType: ro, wo, rw, rwr, rww or const"},
      {replaced("ObjectType=0x7\r\nDataType=0x0007", "ObjectType=0x3\r\nDataType=0x0007"),
       "ObjectType: an object code of the standard's table"},
      {replaced("DefaultValue=0x191", "DefaultValue="), "DefaultValue: value of its DataType"},
      {replaced("DefaultValue=1\r\n", "DefaultValue=0x100\r\n"), "DefaultValue: value of its DataType"},
      {replaced("DefaultValue=0x191", "DefaultValue=$NODEID+0x80"), ""},
      {replaced("SubNumber=2", "SubNumber=3"), "SubNumber: number of sub-index sections"},
      {replaced("SupportedObjects=3", "SupportedObjects=4"),
       "[MandatoryObjects] lists 1 .. SupportedObjects"},
      {replaced("SupportedObjects=3", "SupportedObjects= 3"), "SupportedObjects: Unsigned16"},
      {head + "[2004]\r\nParameterName=x\r\nDataType=0x0005\r\nAccessType=rw\r\n",
       "every object section listed"},
      {head + "[ManufacturerObjects]\r\nSupportedObjects=1\r\n1=0x2004\r\n",
       "a section for every listed object"},
      {head + "[OptionalObjects]\r\nSupportedObjects=1\r\n1=0x2004\r\n[2004]\r\nParameterName=x\r\n"
              "DataType=0x0005\r\nAccessType=rw\r\n",
       "[OptionalObjects] object range"},
      {replaced("Identity", "Identit\xE4t"), "7-bit ASCII text"},
      {replaced("Identity", std::string(300, 'I')), "lines of at most 255 characters"},
      {replaced("PDOMapping=0", "PDOMapping=0\r\nno equals sign"),
       "line is [section], key=value, ;comment or empty"},
      {head + "[Vendor]\r\n", "known section name"},
      {replaced("ObjectType=0x9\r\nSubNumber=2", "ObjectType=0x9\r\nSubNumber=2\r\nDataType=0x0007"),
       "object keys of its ObjectType"},
  };
  for (const Case& c : cases) {
    const std::set<std::string> broken = RulesBroken(CheckCia306(c.file));
    // An empty rule means the file must break nothing; otherwise it must break that rule and no
    // other.
    if (*c.rule == '\0') {
      EXPECT_TRUE(broken.empty()) << Describe(CheckCia306(c.file));
    } else {
      EXPECT_EQ(broken, std::set<std::string>{c.rule}) << c.rule << "\n" << Describe(CheckCia306(c.file));
    }
  }
}

}  // namespace
}  // namespace fieldset
