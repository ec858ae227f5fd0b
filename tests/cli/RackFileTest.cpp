/*
 * Tests ReadRackFile, which turns JSON text into a result that holds either a rack or an error
 * string that begins with the JSON path of the fault, such as "$.slots[1]" or "$.ranges.1". The
 * cases cover number and escape decoding, checks stricter than Qt's reader (repeated members,
 * bytes that are not UTF-8, lone surrogates), syntax errors reported with a line and column, and
 * the rules for each field. Every refused case expects an empty rack and compares the whole error
 * text.
 */
#include <gtest/gtest.h>

#include <QString>

#include "cli/RackFile.h"

namespace fieldset {
namespace {

TEST(RackFile, ReadsJsonTextsAndNumbers) {
  // The negative node id gets the general 0 to 255 message, not the application-specific
  // upper-limit message that a too-large node id gets.
  const auto result = ReadRackFile(R"({"application": "CANopen", "slotCount": 1, "nodeId": -2.5e1,
    "baudCode": 0, "slots": ["None"]})");
  EXPECT_EQ(result.error, "$.nodeId: must be from 0 to 255");  // -25, a whole number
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
  // The head ends with ", " inside an open object, so each case supplies the slots, its faulty
  // member and the closing brace.
  const std::string head = R"({"application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3, )";
  // A repeated member is caught at the top level, inside "ranges" and inside "canopen". A lone
  // 0xF6 byte and 0xC3 followed by "(" are not valid UTF-8. The surrogate error quotes the escape
  // as written.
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
  for (const auto& c : cases) {
    const auto result = ReadRackFile(c.text);
    EXPECT_FALSE(result.rack) << c.text;
    EXPECT_EQ(result.error, c.error) << c.text;
  }
}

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
  // Only the refusal is checked here, not its wording.
  EXPECT_FALSE(ReadRackFile(std::string(200, '[') + std::string(200, ']')).rack);  // no stack blow-up
}

// A DeviceNet rack with every optional part. "ranges" keys are slot numbers written as text, and
// "1" becomes key 1. "produced" fills a fixed three-element array. "outputs" is present, and
// "inputs" is left unset because the file does not give it.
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
  EXPECT_EQ(rack.slots[1], "SX101");
  EXPECT_EQ(rack.ranges.at(1), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(rack.devicenet.produced, (std::array<int, 3>{1, 0, 2}));
  ASSERT_TRUE(rack.devicenet.outputs);
  EXPECT_EQ((*rack.devicenet.outputs)[0][1].unit, 1);
  EXPECT_FALSE(rack.devicenet.inputs);
}

// The checks stop at the first bad field. The short objects near the end report slotCount, nodeId
// or baudCode even though later members are missing.
TEST(RackFile, NamesTheBadField) {
  // Without braces, so each case adds "{" before it and its own tail after it.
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

}  // namespace
}  // namespace fieldset
