#include <gtest/gtest.h>

#include "cli/Json.h"
#include "cli/RackFile.h"

namespace fieldset {
namespace {

TEST(Json, ReadsWhatARackFileHolds) {
  const auto parsed = ParseJson(R"( {"a": [1, -2.5e1, true, null], "b": "x\u00e9\n", "c": {}} )");
  ASSERT_TRUE(parsed.value) << parsed.error;
  const JsonArray* a = parsed.value->Find("a")->Array();
  ASSERT_EQ(a->size(), 4u);
  EXPECT_EQ(*(*a)[1].Number(), -25);
  EXPECT_TRUE((*a)[3].IsNull());
  EXPECT_EQ(*parsed.value->Find("b")->String(), "x\xC3\xA9\n");
}

TEST(Json, RefusesBrokenDocumentsWithThePlace) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"a\": }", "line 1, column 7: unexpected character '}'"},
      {"{\"a\": 1,\n \"b\"}", "line 2, column 5: expected ':'"},
      {"[1 2]", "line 1, column 4: expected ',' or ']'"},
      {"\"abc", "line 1, column 5: unterminated string"},
      {"01", "line 1, column 2: unexpected text after the document"},
      {"", "line 1, column 1: unexpected end of the document"},
      {"1e999", "line 1, column 6: number out of range"},
  };
  for (auto c : cases) {
    const auto parsed = ParseJson(c.text);
    EXPECT_FALSE(parsed.value) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
  EXPECT_FALSE(ParseJson(std::string(200, '[') + std::string(200, ']')).value);  // no stack blow-up
}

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
      {"{", "$: not a JSON document (line 1, column 2: expected a member name)"},
  };
  for (const auto& c : cases) {
    const auto result = ReadRackFile(c.text);
    EXPECT_FALSE(result.rack) << c.text;
    EXPECT_EQ(result.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace fieldset
