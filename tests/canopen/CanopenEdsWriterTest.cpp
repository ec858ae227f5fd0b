/*
 * Checks the CANopen EDS writer by rendering a SharedState into a string and reading the result
 * back as text. The helpers split the output at CR LF, cut out one section from its [name] header,
 * and pick key=value lines, so each test can pin single values. The golden suite compares whole
 * outputs against checked fixture files. The other tests change one part of the rack at a time and
 * check the keys and sections that follow from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "canopen/CanopenEdsWriter.h"
#include "canopen/EdsRacks.h"
#include "modules/ChannelRanges.h"
#include "support/GoldenFile.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

// Creation and modification default to a value-initialised LocalDateTime, and the output goes to
// an ostringstream, so no file is ever written.
std::string Write(const SharedState& state, bool online = false, LocalDateTime creation = {},
                  LocalDateTime modification = {}) {
  std::ostringstream out;
  WriteCanopenEds(out, state, online, creation, modification);
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits only on CR LF, so a lone LF stays inside a line. For example, "a\r\nb" gives "a" and
  // "b", while "a\r\n" gives only "a" because start then equals the text size.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));  // a last line without CR LF
  return lines;
}

// The lines of a section from its [name] line up to the empty line after it.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& name) {
  // The header must match a whole line exactly. An empty result is what the tests take to mean
  // that the section is absent.
  auto at = std::find(lines.begin(), lines.end(), "[" + name + "]");
  if (at == lines.end()) return {};
  // The range includes the header line and stops before the first empty line, or runs to the end
  // if there is none.
  return {at, std::find(at, lines.end(), std::string())};
}

std::string ValueOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    // rfind with position 0 is a starts-with test, and the first matching line wins.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  // This sentinel is returned when no line matches, and tests compare against it directly, e.g.
  // "(no DefaultValue line)".
  return "(no " + key + " line)";
}

// The "n=0x...." entries of [OptionalObjects], checking that n runs 1, 2, 3 ...
std::vector<std::string> OptionalObjectList(const std::vector<std::string>& lines) {
  const std::vector<std::string> section = Section(lines, "OptionalObjects");
  std::vector<std::string> objects;
  // Entries start at index 2, after the header and the count line. Index i must carry number i-1,
  // so index 2 has to begin "1=0x".
  for (std::size_t i = 2; i < section.size(); ++i) {
    const std::string prefix = std::to_string(i - 1) + "=0x";
    EXPECT_EQ(section[i].rfind(prefix, 0), 0u) << "list line " << section[i];
    objects.push_back(section[i].substr(prefix.size()));
  }
  // The count is expected with one leading space, e.g. " 12" for twelve entries.
  EXPECT_EQ(ValueOf(section, "SupportedObjects"), " " + std::to_string(objects.size()));
  return objects;
}

// Pairs a fixture file name with the function that builds the rack rendered for it.
struct GoldenCase {
  const char* file;
  EdsRack (*rack)();
};

// gtest uses this to name the parameter in failure output, instead of dumping the struct bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.file;
}

class CanopenEdsGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CanopenEdsGolden, MatchesTheCheckedFileByteForByte) {
  const GoldenCase& c = GetParam();
  const EdsRack rack = c.rack();
  // The rack also supplies the online flag and both timestamps, so the fixtures are reproducible.
  testing::ExpectSameAsFixture(c.file, Write(rack.state, rack.online, rack.creation, rack.modification));
}

INSTANTIATE_TEST_SUITE_P(CanopenEds, CanopenEdsGolden,
                         ::testing::Values(GoldenCase{"canopen_digital_node12.eds", DigitalOnlyRack},
                                           GoldenCase{"canopen_analog_heartbeat_node5.eds",
                                                      AnalogHeartbeatRack},
                                           GoldenCase{"canopen_rack8_node127.eds", FullRack}),
                         [](const auto& info) {
                           // The test suffix is the file name up to its first '.', e.g.
                           // "canopen_digital_node12".
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

TEST(CanopenEds, FileNames) {
  EXPECT_EQ(CanopenEdsFileName(12), "COPn12.eds");
  EXPECT_EQ(CanopenEdsFileName(5), "COPn5.eds");
  SharedState state = EmptyRack(1, 12);
  // The name inside the file is spelled with a capital N ("COPN12.eds"), unlike
  // CanopenEdsFileName's "COPn12.eds"; both spellings are pinned here.
  EXPECT_EQ(ValueOf(Lines(Write(state)), "FileName"), "COPN12.eds");
}

TEST(CanopenEds, TimeAndDateLines) {
  struct Case {
    int hour, minute;
    const char* time;
  };
  // Fixes the exact 12-hour strings the writer gives: 14:35 gives "02:35PM", 12:35 gives
  // "12:35AM", and 0:05 gives "00:05AM".
  const Case cases[] = {{14, 35, "02:35PM"}, {12, 35, "12:35AM"}, {12, 10, "12:10AM"}, {0, 5, "00:05AM"},
                        {13, 0, "01:00PM"},  {23, 59, "11:59PM"}, {9, 7, "09:07AM"}};
  const SharedState state = EmptyRack(1, 1);
  for (const auto& c : cases) {
    const LocalDateTime creation{2026, 12, 11, c.hour, c.minute, 0};
    const LocalDateTime modification{2027, 1, 2, c.hour, c.minute, 0};
    const std::vector<std::string> lines = Lines(Write(state, false, creation, modification));
    EXPECT_EQ(ValueOf(lines, "CreationTime"), c.time) << c.hour << ":" << c.minute;
    EXPECT_EQ(ValueOf(lines, "ModificationTime"), c.time) << c.hour << ":" << c.minute;
    // Dates come out month-day-year: month 12, day 11 gives "12-11-2026".
    EXPECT_EQ(ValueOf(lines, "CreationDate"), "12-11-2026");
    EXPECT_EQ(ValueOf(lines, "ModificationDate"), "01-02-2027");
  }
}

TEST(CanopenEds, DeviceTypeAndProfileObjectsFollowTheIo) {
  struct Case {
    std::uint16_t di, doBytes, ai, ao;
    const char* deviceType;
    std::vector<std::string> profileObjects;
  };
  // The device type is 0x191 plus one bit per I/O kind present: DI 0x10000, DO 0x20000, AI
  // 0x40000, AO 0x80000. Only zero versus non-zero byte counts matter, so 3 DI with 2 DO gives
  // 0x30191, and all four kinds give 0xF0191.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, "0x191", {}},
      {2, 0, 0, 0, "0x10191", {"6000"}},
      {0, 1, 0, 0, "0x20191", {"6200", "6206", "6207"}},
      {3, 2, 0, 0, "0x30191", {"6000", "6200", "6206", "6207"}},
      {0, 0, 16, 0, "0x40191", {"6401"}},
      {0, 0, 0, 4, "0x80191", {"6411", "6443", "6444"}},
      {1, 1, 2, 2, "0xF0191", {"6000", "6200", "6206", "6207", "6401", "6411", "6443", "6444"}},
  };
  const char* allProfile[] = {"6000", "6200", "6206", "6207", "6401", "6411", "6443", "6444"};
  for (const auto& c : cases) {
    const std::string label = "DI " + std::to_string(c.di) + " DO " + std::to_string(c.doBytes) + " AI " +
                              std::to_string(c.ai) + " AO " + std::to_string(c.ao);
    SharedState state = EmptyRack(1, 1);
    state.Rack.DiByteCount = c.di;
    state.Rack.DoByteCount = c.doBytes;
    state.Rack.AiByteCount = c.ai;
    state.Rack.AoByteCount = c.ao;
    const std::vector<std::string> lines = Lines(Write(state));
    EXPECT_EQ(ValueOf(Section(lines, "1000"), "DefaultValue"), c.deviceType) << label;
    std::vector<std::string> listed = OptionalObjectList(lines);
    // Drops every entry up to and including "1200", so that only the profile objects after it are
    // compared.
    listed.erase(listed.begin(), std::find(listed.begin(), listed.end(), "1200") + 1);
    EXPECT_EQ(listed, c.profileObjects) << label;
    // Each profile object has its own section only when it is also listed.
    for (const char* object : allProfile) {
      const bool expected =
          std::find(c.profileObjects.begin(), c.profileObjects.end(), object) != c.profileObjects.end();
      EXPECT_EQ(!Section(lines, object).empty(), expected) << label << " section " << object;
    }
  }
}

TEST(CanopenEds, ErrorControlObjectsAndListNumbering) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    bool pdos;
    std::vector<std::string> head;  // the list up to 1200
    std::size_t count;
  };
  // Flag bit 0x04 selects heartbeat, which lists 1017 in place of 100C and 100D. The extra bit in
  // 0x0C changes neither the list nor the count. Without PDO tables the list ends at 1200, giving
  // 10 entries.
  const std::vector<Case> cases = {
      {"guarding",
       0x00,
       true,
       {"1003", "1005", "1008", "1009", "100A", "100C", "100D", "1014", "1015", "1200"},
       74},
      {"heartbeat", 0x04, true, {"1003", "1005", "1008", "1009", "100A", "1014", "1015", "1017", "1200"}, 73},
      {"heartbeat with time stamp",
       0x0C,
       true,
       {"1003", "1005", "1008", "1009", "100A", "1014", "1015", "1017", "1200"},
       73},
      {"guarding, no PDO tables yet",
       0x00,
       false,
       {"1003", "1005", "1008", "1009", "100A", "100C", "100D", "1014", "1015", "1200"},
       10},
  };
  for (const auto& c : cases) {
    SharedState state = EmptyRack(2, 3);
    state.Settings.UserDefinedFlags = c.flags;
    state.Canopen.HeartbeatTime = 1500;
    state.Canopen.GuardTime = 250;
    state.Canopen.LifeTimeFactor = 10;
    if (c.pdos) GeneratePdos(state);
    const std::vector<std::string> lines = Lines(Write(state));
    const std::vector<std::string> list = OptionalObjectList(lines);
    EXPECT_EQ(list.size(), c.count) << c.name;
    EXPECT_EQ(
        std::vector<std::string>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(c.head.size())),
        c.head)
        << c.name;
    const bool heartbeat = (c.flags & 0x04) != 0;
    EXPECT_EQ(ValueOf(Section(lines, "1017"), "DefaultValue"), heartbeat ? "0x5DC" : "(no DefaultValue line)")
        << c.name;
    EXPECT_EQ(ValueOf(Section(lines, "100C"), "DefaultValue"), heartbeat ? "(no DefaultValue line)" : "0xFA")
        << c.name;
    EXPECT_EQ(ValueOf(Section(lines, "100D"), "DefaultValue"), heartbeat ? "(no DefaultValue line)" : "0xA")
        << c.name;
    // The PDO sections 1400 and 1A0F appear only after GeneratePdos has filled the tables.
    EXPECT_EQ(Section(lines, "1400").empty(), !c.pdos) << c.name;
    EXPECT_EQ(Section(lines, "1A0F").empty(), !c.pdos) << c.name;
  }
}

TEST(CanopenEds, UnusualRackAndBaudValues) {
  SharedState state = EmptyRack(3, 1);  // no controller model has 3 slots
  state.Rack.BaudCode = 9;              // initial mode: no baud rate is marked
  const std::vector<std::string> lines = Lines(Write(state));
  // With a slot count no model matches, the ProductNumber, OrderCode and 1008 default lines are
  // all left out.
  EXPECT_EQ(ValueOf(lines, "ProductNumber"), "(no ProductNumber line)");
  EXPECT_EQ(ValueOf(lines, "OrderCode"), "(no OrderCode line)");
  EXPECT_EQ(ValueOf(Section(lines, "1008"), "DefaultValue"), "(no DefaultValue line)");
  for (const std::string& line : lines) {
    if (line.rfind("BaudRate_", 0) == 0) {
      EXPECT_EQ(line.back(), '0') << line;
    }
  }
  // A one-slot rack lists "0x3" manufacturer objects, while a rack with no slots gives only the
  // header and "SupportedObjects=0".
  EXPECT_EQ(ValueOf(Section(lines, "ManufacturerObjects"), "SupportedObjects"), "0x3");

  SharedState none = EmptyRack(0, 1);
  const std::vector<std::string> noSlots = Lines(Write(none));
  EXPECT_EQ(Section(noSlots, "ManufacturerObjects"),
            (std::vector<std::string>{"[ManufacturerObjects]", "SupportedObjects=0"}));
}

// The range codes of the manufacturer objects are the ones the controller
// holds: its image keeps channels 0 to 7, and it reports channels 8 and 9 of
// a ten-channel module at the first range of their list, whatever the range
// panel held for them (set, say, while DeviceNet was selected).
TEST(CanopenEds, ChannelsEightAndNineAreDescribedAsTheControllerHoldsThem) {
  SharedState state = EmptyRack(1, 1);
  Place(state, 0, SX109);
  SetChannelRanges(state, 0, std::vector<int>{20, 1, 2, 3, 4, 5, 6, 7, 9, 20});
  // Range index 20 is stored as code 0x1A, so channel 9 really holds a non-first range before the
  // write.
  ASSERT_EQ(state.Rack.SlotTable[0].RangeCode[9], 0x1A);
  const std::vector<std::string> lines = Lines(Write(state));
  const struct {
    const char* section;
    const char* code;
  } channels[] = {{"2004sub1", "0x1A"}, {"2004sub8", "0x7"}, {"2004sub9", "0x0"}, {"2004subA", "0x0"}};
  for (const auto& c : channels)
    EXPECT_EQ(ValueOf(Section(lines, c.section), "DefaultValue"), c.code) << c.section;
}

TEST(CanopenEds, OnlineDigitalErrorDefaults) {
  EdsRack rack = DigitalOnlyRack();
  const std::vector<std::uint8_t> kept = rack.state.Canopen.OutputErrorBytes;
  // The online output describes the error settings as written, 0x1 and 0x5A. The offline output
  // below gives the defaults 0xFF and 0x00 instead.
  const std::vector<std::string> online = Lines(Write(rack.state, true));
  EXPECT_EQ(rack.state.Canopen.OutputErrorBytes, kept) << "the caller empties the list, not the writer";
  EXPECT_EQ(ValueOf(Section(online, "6206sub2"), "DefaultValue"), "0x1");
  EXPECT_EQ(ValueOf(Section(online, "6207sub2"), "DefaultValue"), "0x5A");

  const std::vector<std::string> offline = Lines(Write(rack.state, false));
  EXPECT_EQ(ValueOf(Section(offline, "6206sub2"), "DefaultValue"), "0xFF");
  EXPECT_EQ(ValueOf(Section(offline, "6207sub2"), "DefaultValue"), "0x00");

  // A list that does not cover the rack (no block 1 was built) is not read
  // past its end: the settings come from the slot records.
  rack.state.Canopen.OutputErrorBytes.clear();
  const std::vector<std::string> rebuilt = Lines(Write(rack.state, true));
  // With the list emptied, the online values still match the earlier ones, because they are read
  // from the slot records.
  EXPECT_EQ(ValueOf(Section(rebuilt, "6207sub2"), "DefaultValue"), "0x5A");
  EXPECT_EQ(ValueOf(Section(rebuilt, "6207sub5"), "DefaultValue"), "0xF");
}

TEST(CanopenEds, UserTextsBecomeSingleLatin1Lines) {
  SharedState state = EmptyRack(1, 1);
  // The CR LF in the text becomes two spaces, and UTF-8 "ö" becomes the Latin-1 byte 0xF6. The
  // euro sign has no Latin-1 form and turns into "?".
  state.Settings.EdsDescription = "Halle 3\r\nF\xC3\xB6rderband \xE2\x82\xAC";
  state.Settings.EdsCreatedBy = "Ren\xC3\xA9";
  const std::vector<std::string> lines = Lines(Write(state));
  EXPECT_EQ(ValueOf(lines, "Description"), "Halle 3  F\xF6rderband ?");
  EXPECT_EQ(ValueOf(lines, "CreatedBy"), "Ren\xE9");
  // Index 6 must still be the CreationTime line, which proves the description added no extra line.
  EXPECT_EQ(lines[6].rfind("CreationTime=", 0), 0u) << "the description kept to its line";
}

}  // namespace
}  // namespace fieldset
