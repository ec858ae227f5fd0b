// The switches and slot IDs the emulator is set to come back out of its port
// reads when they are decoded the way the configuration program decodes them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmulatorDriver.h"
#include "EmulatorOptions.h"

namespace fieldset::sim {
namespace {

using testing::EmulatorDriver;

// Reads hex in either case; any other character counts as 0, so bad data decodes wrongly rather
// than failing.
int HexValue(const std::string& text) {
  int value = 0;
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int digit = u >= 'A' && u <= 'F' ? u - 'A' + 10 : u >= '0' && u <= '9' ? u - '0' : 0;
    value = value * 16 + digit;
  }
  return value;
}

// The node switches print their two digits in reverse order, inverted.
int DecodeNode(const std::string& data, Application application) {
  // The digits come back swapped and inverted. Node 63 inverts to 192 = 0xC0 and is printed "0C";
  // swapping gives "C0", which is 192, and 255 - 192 = 63.
  int node = 255 - HexValue(std::string{data[1], data[0]});
  // DeviceNet nodes carry one decimal digit per nibble: 42 becomes 0x42 = 66 after inversion, and
  // 4 * 10 + 2 gives 42 back.
  if (application == Application::DeviceNet) node = (node / 16) * 10 + node % 16;
  return node;
}

int DecodeBaud(const std::string& data) {
  // Inverted only, not swapped: baud 9 is printed "F6", and 255 - 246 = 9.
  return 255 - HexValue(data);
}

int DecodeSlots(const std::string& data) {
  // Any value other than "50" is taken as the 4-slot rack.
  return data == "50" ? 8 : 4;
}

TEST(SwitchDecoding, NodeBaudAndRackRoundTrip) {
  struct Case {
    Application application;
    int node;
    int baud;
    int slots;
  };
  std::vector<Case> cases;
  // CANopen nodes span the full byte range 0 to 255. DeviceNet stops at 99, the largest value two
  // decimal digits can hold.
  for (int node : {0, 1, 9, 10, 15, 16, 63, 99, 127, 128, 255}) {
    cases.push_back({Application::Canopen, node, node % 16, node % 2 ? 8 : 4});
  }
  for (int node : {0, 1, 9, 10, 19, 42, 63, 99}) {
    cases.push_back({Application::DeviceNet, node, node % 3, node % 2 ? 4 : 8});
  }
  cases.push_back({Application::Canopen, 5, 9, 8});    // initial mode
  cases.push_back({Application::Canopen, 5, 255, 4});  // refused by the program
  for (const Case& c : cases) {
    SCOPED_TRACE((c.application == Application::Canopen ? "CANopen node " : "DeviceNet node ") +
                 std::to_string(c.node) + " baud " + std::to_string(c.baud) + " slots " +
                 std::to_string(c.slots));
    EmulatorConfig config = testing::InstantConfig();
    config.application = c.application;
    config.nodeId = c.node;
    config.baudCode = c.baud;
    config.slotCount = c.slots;
    EmulatorDriver driver(config);

    // Each PortRead is its own Send, so the three reads follow each other in time on one driver.
    auto node = driver.PortRead("inp 0x3a0");
    auto baud = driver.PortRead("inp 0x3c0");
    auto rack = driver.PortRead("inp 0x1c0");
    ASSERT_TRUE(node && baud && rack);
    EXPECT_EQ(DecodeNode(*node, c.application), c.node) << "data=" << *node;
    EXPECT_EQ(DecodeBaud(*baud), c.baud) << "data=" << *baud;
    EXPECT_EQ(DecodeSlots(*rack), c.slots) << "data=" << *rack;
  }
}

TEST(SwitchDecoding, SlotReadsGiveIdCodesAndEmptyAnswers) {
  struct Case {
    std::string rack;
    std::string slots;
    std::vector<std::string> expected;  // per slot, in scan order
  };
  const std::vector<Case> cases = {
      {"PX01,PX02,PX03,PX04,PX05,PX06,PX07,PX08", "8", {"03", "05", "2C", "2F", "2E", "48", "17", "12"}},
      {"PX09,PX10,PX11,PX12,PX13,PX14,PX15,PX16", "8", {"18", "15", "16", "1C", "14", "13", "10", "1D"}},
      {"PX17,PX18,PX19,PX20,PX21,PX22,PX23,id:ff", "8", {"19", "1A", "1B", "11", "1F", "37", "61", "ff"}},
      {"SX101,-,SX132,name:ODD,SX110,-,SX120,-", "8", {"FF", "FF", "FF", "FF", "40", "60", "80", "A0"}},
      {"PX05,SX105,-,PX01", "4", {"2E", "FF", "FF", "03"}},
  };
  // One address per slot in scan order; the first four are written with four hex digits. A 4-slot
  // rack uses only the first four.
  const std::vector<std::string> commands = {"inp 0x0100", "inp 0x0180", "inp 0x0200", "inp 0x0280",
                                             "inp 0x140",  "inp 0x160",  "inp 0x180",  "inp 0x1A0"};
  for (const Case& c : cases) {
    SCOPED_TRACE("--rack " + c.rack + " --slots " + c.slots);
    // --pace 0 removes byte pacing, but the default latency is left in; Drain waits for it.
    EmulatorOptions options = ParseEmulatorOptions({"--rack", c.rack, "--slots", c.slots, "--pace", "0"});
    ASSERT_TRUE(options.ok()) << options.error;
    EmulatorDriver driver(options.config);
    for (std::size_t slot = 0; slot < c.expected.size(); ++slot) {
      EXPECT_EQ(driver.PortRead(commands[slot]), c.expected[slot]) << commands[slot];
    }
  }
}

TEST(SwitchDecoding, SerialNamesComeBetweenBangAndBrace) {
  EmulatorOptions options = ParseEmulatorOptions({"--rack", "SX101,name:SX121,-,PX01,SX131", "--pace", "0"});
  ASSERT_TRUE(options.ok()) << options.error;
  EmulatorDriver driver(options.config);
  // Every reply must contain the [COM0:] marker, or Expect returns nothing and the test stops.
  ASSERT_TRUE(driver.Expect("use com0", "[COM0:]"));
  const std::vector<std::string> expected = {"SX101", "SX121", "", "", "SX131", "", "", ""};
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    ASSERT_TRUE(driver.Expect("/slot  " + std::to_string(slot), "[COM0:]"));
    auto reply = driver.Expect("$00M", "[COM0:]");
    ASSERT_TRUE(reply);
    const auto bang = reply->find('!');
    const auto brace = reply->rfind('{');
    ASSERT_NE(bang, std::string::npos) << *reply;
    // Slots without a serial name reply with no brace, and their name counts as empty. The name
    // starts three characters after the bang.
    const std::string name = brace == std::string::npos ? "" : reply->substr(bang + 3, brace - bang - 3);
    EXPECT_EQ(name, expected[static_cast<std::size_t>(slot)]) << *reply;
  }
}

}  // namespace
}  // namespace fieldset::sim
