/*
 * Tests the rack file's JSON reader and writer. ReadRackFile turns text into a RackFile, or into
 * an error that starts with the JSON path of the bad field. RackFileJson writes a rack back, and
 * SaveRackFile and LoadRackFile do the same through files, putting the file path before each
 * error. Cases cover number and text forms, near-JSON that is refused, parse errors with line and
 * column, range and membership rules for each application, the format and version members, and
 * round trips that must give the same record and the same text.
 */
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>

#include "files/RackFileJson.h"
#include "rack/RackRacks.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

TEST(RackFile, ReadsJsonTextsAndNumbers) {
  // The range check sees the value -25, so it reports the range rather than the way the number is
  // written.
  const auto result = ReadRackFile(R"({"application": "CANopen", "slotCount": 1, "nodeId": -2.5e1,
    "baudCode": 0, "slots": ["None"]})");
  EXPECT_EQ(result.error, "$.nodeId: must be from 0 to 255");  // -25, a whole number
  // 1e1 gives node ID 10. Escapes in texts come out as UTF-8, and a surrogate pair comes out as
  // one four-byte character.
  const auto texts = ReadRackFile(R"({"application": "CANopen", "slotCount": 1, "nodeId": 1e1, "baudCode": 0,
    "slots": ["None"], "canopen": {"description": "x\u00e9\n", "createdBy": "\ud83d\ude00"}})");
  ASSERT_TRUE(texts.rack) << texts.error;
  EXPECT_EQ(texts.rack->nodeId, 10);
  EXPECT_EQ(texts.rack->canopen.description, "x\xC3\xA9\n");
  EXPECT_EQ(texts.rack->canopen.createdBy, "\xF0\x9F\x98\x80");
}

// Qt's reader keeps one of two equal members and makes "?" of a lone
// surrogate without a word; the rack file refuses both, naming the field.
TEST(RackFile, RefusesWhatIsNotQuiteJson) {
  // head ends after a comma, so each case supplies the remaining members and the closing brace.
  // The first case repeats nodeId from head.
  const std::string head = R"({"application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3, )";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {head + R"("slots": ["PX05", "None"], "nodeId": 6})", "$.nodeId: is given twice"},
      {head + R"("slots": ["PX05", "SX101"], "ranges": {"1": [1], "1": [2]}})", "$.ranges.1: is given twice"},
      {head + R"("slots": ["PX05", "None"], "canopen": {"timeStamp": true, "timeStamp": false}})",
       "$.canopen.timeStamp: is given twice"},
      {head + "\"slots\": [\"PX05\", \"None\"], \"canopen\": {\"description\": \"F\xF6rderband\"}}",
       "$.canopen.description: is not valid UTF-8"},
      {head + R"("slots": ["PX05", "None"], "canopen": {"createdBy": "x\udc00"}})",
       "$.canopen.createdBy: holds a lone surrogate (\\udc00)"},
      {head + "\"slots\": [\"PX05\", \"\xC3\x28\"]}", "$.slots[1]: is not valid UTF-8"},
  };
  // Each message is compared whole, so the path and the wording are both fixed.
  for (const auto& c : cases) {
    const auto result = ReadRackFile(c.text);
    EXPECT_FALSE(result.rack) << c.text;
    EXPECT_EQ(result.error, c.error) << c.text;
  }
}

// Parse errors are wrapped as "$: not a JSON document (...)" around the parser's message, which
// has a line and column counted from 1. The leading-zero number 01 is reported as an unterminated
// object.
TEST(RackFile, RefusesBrokenDocumentsWithThePlace) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"a\": }", "line 1, column 8: object is missing after a comma"},
      {"{\"a\": 1,\n \"b\"}", "line 2, column 6: missing name separator"},
      {"[1 2]", "line 1, column 5: missing value separator"},
      {"{\"a\": \"abc", "line 1, column 11: unterminated string"},
      {"{\"a\": 01}", "line 1, column 9: unterminated object"},
      {"", "line 1, column 1: illegal value"},
      {"{\"a\": 1e999}", "line 1, column 12: illegal number"},
  };
  for (auto c : cases) {
    const auto result = ReadRackFile(c.text);
    EXPECT_FALSE(result.rack) << c.text;
    EXPECT_EQ(result.error, "$: not a JSON document (" + std::string(c.error) + ")") << c.text;
  }
  EXPECT_FALSE(ReadRackFile(std::string(200, '[') + std::string(200, ']')).rack);  // no stack blow-up
}

// Slot keys of ranges are strings in JSON and integers in the record. An absent inputs list stays
// unset, while a given outputs list is kept as lists of slot and unit pairs.
TEST(RackFile, ReadsEverySetting) {
  const auto result = ReadRackFile(R"({
    "application": "DeviceNet", "slotCount": 4, "nodeId": 5, "baudCode": 2,
    "slots": ["PX05", "SX101", "None", "None"],
    "ranges": {"1": [2, 2, 2, 2]},
    "devicenet": {"produced": [1, 0, 2], "consumed": 1, "defaultConnection": 2,
                  "description": "line 4", "createdBy": "me",
                  "outputs": [[{"slot": 0, "unit": 0}, {"slot": 0, "unit": 1}]]}
  })");
  ASSERT_TRUE(result.rack) << result.error;
  const RackFile& rack = *result.rack;
  EXPECT_EQ(rack.application, Application::DeviceNet);
  EXPECT_EQ(rack.slotCount, 4);
  EXPECT_EQ(rack.modules[1], "SX101");
  EXPECT_EQ(rack.ranges.at(1), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(rack.devicenet.produced, (std::array<int, 3>{1, 0, 2}));
  ASSERT_TRUE(rack.devicenet.outputs);
  EXPECT_EQ((*rack.devicenet.outputs)[0][1].unit, 1);
  EXPECT_FALSE(rack.devicenet.inputs);
}

// Cases that stop after slotCount or nodeId still get that member's message, so those members are
// judged before slots and the rest are required. Node ID limits differ by application: 127 for
// CANopen, 63 for DeviceNet. Baud codes differ too: code 3 passes for CANopen in base, but
// DeviceNet takes only 0 to 2.
TEST(RackFile, NamesTheBadField) {
  const std::string base = R"("application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3)";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"{" + base + R"(, "slots": ["PX05"]})", "$.slots: must name exactly 2 modules"},
      {"{" + base + R"(, "slots": ["PX05", "SX999"]})", "$.slots[1]: \"SX999\" is not in the module list"},
      {"{" + base + R"(, "slots": ["PX05", 3]})", "$.slots[1]: must be a string"},
      {"{" + base + R"(, "slots": ["PX05", "None"], "ranges": {"2": [0]}})",
       "$.ranges.2: must name a slot from 0 to 1"},
      {"{" + base + R"(, "slots": ["PX05", "None"], "ranges": {"0": [0.5]}})",
       "$.ranges.0[0]: must be a whole number"},
      {"{" + base + R"(, "slots": ["PX05", "SX109"], "ranges": {"1": [0, 0, 0, 0, 0, 0, 0, 0, 4]}})",
       "$.ranges.1[8]: a CANopen controller holds ranges for channels 0 to 7 (channel 8 keeps the first "
       "range of its list, 0)"},
      {"{" + base + R"(, "slots": ["PX05", "None"], "canopen": {"errorControl": "both"}})",
       "$.canopen.errorControl: must be \"guarding\" or \"heartbeat\""},
      {"{" + base + R"(, "slots": ["PX05", "None"], "colour": 1})", "$.colour: unknown member"},
      {R"({"application": "CANopen", "slotCount": 3})", "$.slotCount: must be 8, 4, 2 or 1"},
      {R"({"application": "CANopen", "slotCount": 1, "nodeId": 128})",
       "$.nodeId: CANopen Node ID can't more then 127 !"},
      {R"({"application": "DeviceNet", "slotCount": 1, "nodeId": 64})",
       "$.nodeId: DeviceNet Node ID can't more then 63 !"},
      {R"({"application": "DeviceNet", "slotCount": 1, "nodeId": 6, "baudCode": 3})",
       "$.baudCode: must be from 0 to 2"},
      {R"({"application": "Profibus"})", "$.application: must be \"CANopen\" or \"DeviceNet\""},
      {R"({"slotCount": 1})", "$: needs \"application\""},
      {R"([1])", "$: must be an object"},
      {R"({"application": "DeviceNet", "slotCount": 1, "nodeId": 6, "baudCode": 0, "slots": ["PX05"],
           "devicenet": {"inputs": [[{"slot": 1, "unit": 0}]]}})",
       "$.devicenet.inputs[0][0].slot: must be from 0 to 0"},
      {"{", "$: not a JSON document (line 1, column 2: unterminated object)"},
  };
  for (const auto& c : cases) {
    const auto result = ReadRackFile(c.text);
    EXPECT_FALSE(result.rack) << c.text;
    EXPECT_EQ(result.error, c.error) << c.text;
  }
}

// The first range of the list on channels 8 and 9 is what a CANopen
// controller reports and is taken; a DeviceNet image keeps these channels.
TEST(RackFile, ChannelsEightAndNineOfATenChannelModule) {
  // Eight ranges of 3 followed by 0, 0 read for CANopen because 0 is the first range of the
  // module's list. NamesTheBadField shows a 4 in that place refused.
  const std::string head = R"({"slotCount": 1, "nodeId": 5, "baudCode": 1, "slots": ["SX109"], )";
  EXPECT_TRUE(
      ReadRackFile(head + R"("application": "CANopen", "ranges": {"0": [3, 3, 3, 3, 3, 3, 3, 3, 0, 0]}})")
          .rack);
  EXPECT_TRUE(
      ReadRackFile(head + R"("application": "DeviceNet", "ranges": {"0": [3, 3, 3, 3, 3, 3, 3, 3, 4, 20]}})")
          .rack);
}

// Files written before the format members existed still read; a file of
// another kind or a newer version is refused before anything else is judged.
TEST(RackFile, ReadsItsFormatAndVersion) {
  // body has no format or version, so the first case is a file from before those members. The
  // version is checked ahead of the unknown colour member, and 1e300 is echoed as 1e+300.
  const std::string body = R"("application": "CANopen", "slotCount": 1, "nodeId": 5, "baudCode": 3,
    "slots": ["PX05"])";
  const struct {
    std::string text;
    const char* error;  // empty: read
  } cases[] = {
      {"{" + body + "}", ""},
      {R"({"format": "fieldset-rack", "version": 1, )" + body + "}", ""},
      {R"({"version": 1, )" + body + "}", ""},
      {R"({"format": "fieldset-eeprom-backup", "version": 1, )" + body + "}",
       "$.format: \"fieldset-eeprom-backup\" is not a rack file (must be \"fieldset-rack\")"},
      {R"({"format": 1, )" + body + "}", "$.format: must be a string"},
      {R"({"format": "fieldset-rack", "version": 2, "colour": "red", )" + body + "}",
       "$.version: version 2 is not known; this program reads version 1"},
      {R"({"format": "fieldset-rack", "version": 1e300, )" + body + "}",
       "$.version: version 1e+300 is not known; this program reads version 1"},
      {R"({"format": "fieldset-rack", "version": "1", )" + body + "}", "$.version: must be a whole number"},
      {R"({"format": "fieldset-rack", "version": 1.5, )" + body + "}", "$.version: must be a whole number"},
      // What scan saw is for the person; the reader passes over it.
      {R"({"controller": {"firmware": "1.02", "anything": [1, 2]}, )" + body + "}", ""},
  };
  for (const auto& c : cases) {
    const auto result = ReadRackFile(c.text);
    EXPECT_EQ(result.error, c.error) << c.text;
    // A rack is returned exactly when no error is expected.
    EXPECT_EQ(result.rack.has_value(), std::string(c.error).empty()) << c.text;
  }
}

TEST(RackFile, ReadsOutputErrorSettings) {
  // head leaves outputErrors open. The good text closes three objects itself, and each case adds
  // two braces.
  const std::string head = R"({"application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3,
    "slots": ["PX04", "PX02"], "canopen": {"outputErrors": )";
  // Keys name slots, mode runs from 0 to 255, and value may be any number, negative or fractional.
  const auto good = ReadRackFile(head + R"({"0": [{"mode": 255, "value": 165}],
    "1": [{"mode": 1, "value": -2.5}, {"mode": 0, "value": 10}]}}})");
  ASSERT_TRUE(good.rack) << good.error;
  EXPECT_EQ(good.rack->canopen.outputErrors.at(0), (std::vector<RackOutputError>{{255, 165}}));
  EXPECT_EQ(good.rack->canopen.outputErrors.at(1), (std::vector<RackOutputError>{{1, -2.5}, {0, 10}}));
  const struct {
    const char* errors;
    const char* error;
  } cases[] = {
      {R"({"2": []})", "$.canopen.outputErrors.2: must name a slot from 0 to 1"},
      {R"({"0": {}})", "$.canopen.outputErrors.0: must be a list"},
      {R"({"0": [{"mode": 256, "value": 0}]})", "$.canopen.outputErrors.0[0].mode: must be from 0 to 255"},
      {R"({"0": [{"mode": 1}]})", "$.canopen.outputErrors.0[0]: needs \"value\""},
      {R"({"0": [{"mode": 1, "value": "4 mA"}]})", "$.canopen.outputErrors.0[0].value: must be a number"},
      {R"({"0": [{"mode": 1, "value": 4, "unit": "mA"}]})",
       "$.canopen.outputErrors.0[0].unit: unknown member"},
      {R"({"0": [{"mode": 1, "value": 0}, {"mode": 1, "value": 0}, {"mode": 1, "value": 0},
               {"mode": 1, "value": 0}, {"mode": 1, "value": 0}, {"mode": 1, "value": 0},
               {"mode": 1, "value": 0}, {"mode": 1, "value": 0}, {"mode": 1, "value": 0},
               {"mode": 1, "value": 0}]})",
       "$.canopen.outputErrors.0: holds at most 9 outputs"},
  };
  // The last case gives ten entries to slot 0, one more than the nine allowed.
  for (const auto& c : cases) {
    const auto result = ReadRackFile(head + c.errors + "}}");
    EXPECT_FALSE(result.rack) << c.errors;
    EXPECT_EQ(result.error, c.error) << c.errors;
  }
}

// A module the offline list leaves out is still one a controller reports.
TEST(RackFile, NamesEveryCatalogueModule) {
  const auto result = ReadRackFile(R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
    "slots": ["SX108", "SX111", "SX117", "SX121"]})");
  ASSERT_TRUE(result.rack) << result.error;
  EXPECT_EQ(result.rack->modules[2], "SX117");
  // Names are matched exactly, so the trailing space makes "SX120 " unknown.
  EXPECT_EQ(ReadRackFile(R"({"application": "CANopen", "slotCount": 1, "nodeId": 5, "baudCode": 3,
    "slots": ["SX120 "]})")
                .error,
            "$.slots[0]: \"SX120 \" is not in the module list");
}

// What the writer writes, the reader reads back as the same record, and
// writing that again gives the same text.
TEST(RackFile, WritingThenReadingIsAFixedPoint) {
  // An empty inputs list, as opposed to an unset one, must survive the round trip as empty.
  RackFile noted = testing::DeviceNetRack();
  noted.devicenet.inputs = std::vector<std::vector<RackUnit>>{};  // user-defined, none defined
  const struct {
    const char* name;
    RackFile rack;
  } cases[] = {{"CanopenHeartbeat", testing::CanopenRack(true)},
               {"CanopenGuarding", testing::CanopenRack(false)},
               {"DeviceNet", testing::DeviceNetRack()},
               {"DeviceNetNoInputs", noted}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each rack is written, read, compared with the original and written again, and the second
    // text must equal the first byte for byte.
    const std::string text = RackFileJson(c.rack);
    const auto read = ReadRackFile(text);
    ASSERT_TRUE(read.rack) << read.error << "\n" << text;
    EXPECT_EQ(*read.rack, c.rack);
    EXPECT_EQ(RackFileJson(*read.rack), text);
    // Each written text carries the format and version members that ReadsItsFormatAndVersion
    // checks.
    EXPECT_NE(text.find(R"("format": "fieldset-rack")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("version": 1)"), std::string::npos) << text;
    // Only the settings of the file's application are written.
    const bool canopen = c.rack.application == Application::CANopen;
    EXPECT_EQ(text.find(canopen ? "\"devicenet\"" : "\"canopen\""), std::string::npos) << text;
  }
  // Values as a person would write them, not as binary floats print.
  EXPECT_NE(RackFileJson(testing::CanopenRack(true)).find(R"("value": 19.999)"), std::string::npos);
}

// Controller notes appear in the written text, but the reader passes over them. So the read rack
// equals the original only once its controller is reset.
TEST(RackFile, ControllerNotesAreWrittenNotRead) {
  RackFile rack = testing::CanopenRack(true);
  rack.controller = RackControllerNotes{"1.02---2007/11/05", "500 Kbps", "kept"};
  const std::string text = RackFileJson(rack);
  EXPECT_NE(text.find(R"("firmware": "1.02---2007/11/05")"), std::string::npos) << text;
  const auto read = ReadRackFile(text);
  ASSERT_TRUE(read.rack) << read.error;
  EXPECT_FALSE(read.rack->controller);
  rack.controller.reset();
  EXPECT_EQ(*read.rack, rack);
}

// Saving into a folder that does not exist fails with a message naming that folder. Load errors
// carry the file path before the JSON path, and a directory is refused by its kind.
TEST(RackFile, SavesAndLoadsWholeFiles) {
  const std::filesystem::path folder = testing::TestFolder("fieldset-rackfile");
  // Clears anything left in the folder so the saved file is the only one there.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const RackFile rack = testing::DeviceNetRack();
  const FileWriteResult saved = SaveRackFile(folder / "line4.json", rack);
  ASSERT_TRUE(saved.Ok) << saved.Error;
  const RackFileResult loaded = LoadRackFile(folder / "line4.json");
  ASSERT_TRUE(loaded.rack) << loaded.error;
  EXPECT_EQ(*loaded.rack, rack);

  const FileWriteResult refused = SaveRackFile(folder / "missing" / "line4.json", rack);
  EXPECT_FALSE(refused.Ok);
  EXPECT_NE(refused.Error.find((folder / "missing").string()), std::string::npos) << refused.Error;
  {
    std::ofstream bad(folder / "bad.json");
    bad << R"({"application": "CANopen", "slotCount": 3})";
  }
  EXPECT_EQ(LoadRackFile(folder / "bad.json").error,
            (folder / "bad.json").string() + ": $.slotCount: must be 8, 4, 2 or 1");
  EXPECT_NE(LoadRackFile(folder).error.find("is a directory"), std::string::npos)
      << LoadRackFile(folder).error;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace fieldset
