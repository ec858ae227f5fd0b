// The trellis-sim command line: what it accepts, its defaults, and the
// mistakes it refuses with a message instead of serving a wrong controller.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmulatorOptions.h"

namespace fieldset::sim {
namespace {

// Trailing space included; used only to label traces.
std::string Join(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += arg + " ";
  return text;
}

// Writes each slot as "-" when empty, "P" plus its ID code when parallel, or "S" plus its name,
// each followed by a comma. For example, PX05, SX105, empty, PX01 becomes "P2E,SSX105,-,P03,".
std::string RackText(const std::vector<RackSlot>& rack) {
  std::string text;
  for (const RackSlot& slot : rack) {
    text += slot.kind == RackSlot::Kind::Empty      ? "-"
            : slot.kind == RackSlot::Kind::Parallel ? "P" + slot.text
                                                    : "S" + slot.text;
    text += ",";
  }
  return text;
}

TEST(EmulatorOptions, DefaultsServeAMixedEightSlotCanopenRack) {
  EmulatorOptions options = ParseEmulatorOptions(std::vector<std::string>{});
  ASSERT_TRUE(options.ok()) << options.error;
  const EmulatorConfig& c = options.config;
  EXPECT_EQ(c.slotCount, 8);
  // Eight slots alternating parallel and serial, with the last one empty.
  EXPECT_EQ(RackText(c.rack), "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,");
  EXPECT_EQ(c.application, Application::Canopen);
  EXPECT_EQ(c.nodeId, 1);
  EXPECT_EQ(c.baudCode, 3);
  EXPECT_EQ(c.firmware.major, 1);
  EXPECT_EQ(c.firmware.minor, 2);
  EXPECT_EQ(c.firmware.year, 2007);
  EXPECT_EQ(c.paceBaud, 115200u);
  EXPECT_EQ(c.latencyMs, 1u);
  EXPECT_EQ(c.eepromFile, "");
  EXPECT_FALSE(c.chunks);
  EXPECT_EQ(c.editorEnd, EditorEnd::Next);
  // A zero sum shows that no fault trigger is set by default.
  EXPECT_EQ(c.silentAfter + c.hangupAfter + c.garbleAfter + c.slowAfter, 0u);
}

TEST(EmulatorOptions, AcceptedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string rack;  // RackText of the result
    std::function<bool(const EmulatorConfig&)> check;
  };
  // The rows cover several rules: slots can cut the default rack to its first four entries; a
  // short --rack is padded with empty slots; PX and SX are accepted in lower case; an id: code
  // keeps its case; DeviceNet defaults the baud to 0; --opt=value works like --opt value; the
  // firmware date is not range-checked; the last repeated option wins; --slow-after takes a count
  // and then a millisecond value.
  const std::vector<Case> cases = {
      {{"--rack", "PX05,SX105,-,PX01", "--slots", "4"}, "P2E,SSX105,-,P03,", [](auto&) { return true; }},
      {{"--slots", "4"}, "P2E,SSX105,P05,SSX113,", [](auto& c) { return c.slotCount == 4; }},
      {{"--rack", "px23,sx101"}, "P61,SSX101,-,-,-,-,-,-,", [](auto&) { return true; }},
      {{"--rack", "id:2c,name:SX999,-"}, "P2c,SSX999,-,-,-,-,-,-,", [](auto&) { return true; }},
      {{"--app", "devicenet", "--node", "63"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) { return c.application == Application::DeviceNet && c.nodeId == 63 && c.baudCode == 0; }},
      {{"--app=devicenet", "--baud=2"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) { return c.baudCode == 2; }},
      {{"--firmware", "2.07:2013-13-40"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) {
         // Month 13 and day 40 are accepted as given.
         return c.firmware.major == 2 && c.firmware.minor == 7 && c.firmware.year == 2013 &&
                c.firmware.month == 13 && c.firmware.day == 40;
       }},
      {{"--pace", "0", "--latency", "0", "--eeprom", "/tmp/e.bin", "--link", "/tmp/trellis"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) {
         return c.paceBaud == 0 && c.latencyMs == 0 && c.eepromFile == "/tmp/e.bin" &&
                c.linkPath == "/tmp/trellis";
       }},
      {{"--editor-end", "close"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) { return c.editorEnd == EditorEnd::Close; }},
      {{"--editor-end=wrap"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) { return c.editorEnd == EditorEnd::Wrap; }},
      {{"--editor-other", "step", "--split"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) { return c.editorOther == EditorOther::Step && c.split && !c.chunks; }},
      {{"--editor-other=close"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) { return c.editorOther == EditorOther::Close && !c.split; }},
      {{"--echo", "off"}, "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,", [](auto& c) { return !c.echo; }},
      {{"--editor-end", "wrap", "--editor-end", "next"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) { return c.editorEnd == EditorEnd::Next; }},
      {{"--silent-after", "3", "--hangup-after", "4", "--garble-after", "5", "--slow-after", "6", "250", "--chunks",
        "--chunk-gap", "7", "--seed", "8", "--verbose", "--until-stdout-closed"},
       "P2E,SSX105,P05,SSX113,P61,SSX132,P2C,-,",
       [](auto& c) {
         return c.silentAfter == 3 && c.hangupAfter == 4 && c.garbleAfter == 5 && c.slowAfter == 6 &&
                c.slowMs == 250 && c.chunks && c.chunkGapMs == 7 && c.seed == 8 && c.verbose &&
                c.untilStdoutClosed;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.args));
    EmulatorOptions options = ParseEmulatorOptions(c.args);
    ASSERT_TRUE(options.ok()) << options.error;
    EXPECT_EQ(RackText(options.config.rack), c.rack);
    EXPECT_TRUE(c.check(options.config));
  }
}

// --version answers with the build's version wherever it stands, and the
// option list offers it.
TEST(EmulatorOptions, VersionIsTheBuildVersion) {
  // --version is honoured at the start, the middle or the end, and the options around it must
  // still parse.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--slots", "4", "--version"}, {"--version", "--pace", "0"}}) {
    SCOPED_TRACE(Join(args));
    EmulatorOptions options = ParseEmulatorOptions(args);
    ASSERT_TRUE(options.ok()) << options.error;
    EXPECT_TRUE(options.showVersion);
    EXPECT_FALSE(options.showHelp);
  }
  EXPECT_FALSE(ParseEmulatorOptions(std::vector<std::string>{}).showVersion);
  ASSERT_NE(std::string(FIELDSET_VERSION), "");
  // The version text is the fixed program name followed by the build macro.
  EXPECT_EQ(EmulatorVersion(), std::string("trellis-sim ") + FIELDSET_VERSION);
  EXPECT_NE(EmulatorUsage().find("--version"), std::string::npos);
}

TEST(EmulatorOptions, RefusedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string messagePart;
  };
  // Each row must fail with a message containing messagePart. Among them: two slots; codes outside
  // the known PX and SX sets; an empty rack item; a rack longer than --slots; a node of 256, or of
  // 100 under DeviceNet, while 63 passes; firmware missing its date or day; "Next", since editor
  // modes are case-sensitive; a silent-after of 0; slow-after without its millisecond value; and
  // an option with no value.
  const std::vector<Case> cases = {
      {{"--slots", "2"}, "--slots"},
      {{"--rack", "PX24"}, "PX24"},
      {{"--rack", "SX100"}, "SX100"},
      {{"--rack", "PX01,,PX02"}, "--rack"},
      {{"--rack", "id:ABC"}, "id:ABC"},
      {{"--rack", "PX01,PX02,PX03,PX04,PX05", "--slots", "4"}, "more slots"},
      {{"--node", "256"}, "--node"},
      {{"--app", "devicenet", "--node", "100"}, "devicenet"},
      {{"--app", "profibus"}, "--app"},
      {{"--firmware", "1.02"}, "--firmware"},
      {{"--firmware", "1.02:2007-11"}, "--firmware"},
      {{"--pace", "fast"}, "--pace"},
      {{"--editor-end", "open"}, "--editor-end"},
      {{"--editor-end", "Next"}, "--editor-end"},
      {{"--editor-other", "ignore"}, "--editor-other"},
      {{"--echo", "yes"}, "--echo"},
      {{"--silent-after", "0"}, "--silent-after"},
      {{"--slow-after", "3"}, "--slow-after"},
      {{"--latency"}, "needs a value"},
      {{"--frobnicate"}, "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.args));
    EmulatorOptions options = ParseEmulatorOptions(c.args);
    EXPECT_FALSE(options.ok());
    EXPECT_NE(options.error.find(c.messagePart), std::string::npos) << options.error;
  }
}

}  // namespace
}  // namespace fieldset::sim
