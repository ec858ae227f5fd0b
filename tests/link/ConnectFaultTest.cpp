// Connect against a controller that falls silent or hangs up at every line,
// that garbles its replies, cuts them into pieces or answers too late. A
// failed Connect is reported, gives the controls back and leaves nothing
// half-known; it never changes the EEPROM, so the next Connect restores the
// stored configuration whole.

#include <gtest/gtest.h>

#include "link/Block0Image.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "modules/ChannelRanges.h"
#include "support/EmulatorLink.h"
#include "support/FaultSweep.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

const LocalDateTime kWritten{2026, 12, 11, 14, 35, 7};

// The mixed rack, DeviceNet switches: both buses, every kind of analog slot.
sim::EmulatorConfig Controller() {
  auto config = FastConfig(8, {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "-"});
  config.application = sim::Application::DeviceNet;
  config.nodeId = 12;
  return config;
}

// What one Connect found.
struct Found {
  OperationResult result = OperationResult::NotStarted;
  std::vector<std::string> messages;
  std::string status;
  bool busy = true;
  bool open = true;
  bool rackKnown = true;
  ConfigurationRoad road = ConfigurationRoad::Canopen;
  int valid = 0;
  std::array<std::array<std::uint8_t, 17>, 8> ranges{};
  std::vector<std::uint32_t> block1, block2;
  SweepTiming timing;
};

Found RunConnect(EmulatorLink& link) {
  SharedState state;
  LoadBaudRateText(state, Application::DeviceNet);
  state.Session.SelectedApplication = Application::DeviceNet;
  ScriptedOperator person;
  Console console(state.Link, link);
  const std::uint64_t start = link.NowMs();
  Found f;
  f.result = Connect(state, console, person, 1);
  f.timing = {link.NowMs() - start, console.ExchangeCount(), link.emulator->CommandsReceived()};
  f.messages = person.MessageTexts();
  f.status = person.LastStatus();
  f.busy = state.Operation.Busy;
  f.open = link.IsOpen();
  f.rackKnown = state.Rack.RackKnown;
  f.road = ChooseConfigurationRoad(state);
  f.valid = (state.Eeprom.Validity == ImageValidity::Usable ? 1 : 0);
  for (int s = 0; s < 8; ++s) f.ranges[s] = state.Rack.SlotTable[s].RangeCode;
  f.block1 = state.Eeprom.Block1Image;
  f.block2 = state.Eeprom.Block2Image;
  return f;
}

struct ConnectFaults : ::testing::Test {
  EmulatorLink link{Controller()};
  std::unique_ptr<sim::ControllerEmulator> stored;
  Found good;

  // A DeviceNet configuration with the longest block 2 (blocks 2 to 7), so
  // Connect reads every kind of transfer.
  void SetUp() override {
    SharedState state;
    LoadBaudRateText(state, Application::DeviceNet);
    state.Session.SelectedApplication = Application::DeviceNet;
    ScriptedOperator person;
    Console console(state.Link, link);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done);
    const int sx105[] = {3, 3, 3, 3, 3, 3, 3, 3};
    const int px02[] = {1, 0, 1, 0};
    const int sx113[] = {1, 3, 2, 5};
    SetChannelRanges(state, 1, sx105);
    SetChannelRanges(state, 2, px02);
    SetChannelRanges(state, 3, sx113);
    state.Eeprom.Block1Size = 28;
    state.Eeprom.Block2Size = 1308;
    const auto block0 = BuildBlock0Image(state, Application::DeviceNet, kWritten);
    for (std::size_t i = 0; i < block0.size(); ++i)
      link.emulator->WriteLong(0, 40 + 4 * static_cast<int>(i), block0[i]);
    for (int i = 0; i < 7; ++i) link.emulator->WriteLong(1, 4 * i, 0x01000000u * i + 0x00040103u);
    for (int i = 0; i < 327; ++i) link.emulator->WriteLong(2 + i / 64, 4 * (i % 64), 7919u * i);
    stored = WithEepromOf(*link.emulator, Controller());
    link.emulator = WithEepromOf(*stored, Controller());
    good = RunConnect(link);
    ASSERT_EQ(good.result, OperationResult::Done);
    ASSERT_EQ(good.valid, 1);
    ASSERT_TRUE(good.messages.empty()) << good.messages[0];
    ASSERT_EQ(good.ranges[2][0], 0x01);
    ASSERT_GE(good.block2.size(), 327u);
  }

  // The controller restarted fault-free: the stored configuration comes back whole.
  void ExpectStoredConfigurationRestored() {
    EXPECT_EQ(Contents(*link.emulator), Contents(*stored)) << "a Connect changed the EEPROM";
    link.emulator = WithEepromOf(*link.emulator, Controller());
    const Found again = RunConnect(link);
    EXPECT_EQ(again.result, OperationResult::Done);
    EXPECT_EQ(again.valid, 1);
    EXPECT_EQ(again.ranges, good.ranges);
    EXPECT_EQ(again.block1, good.block1);
    EXPECT_EQ(again.block2, good.block2);
  }

  static void ExpectReportedFailure(const Found& f, const std::vector<std::string>& messages) {
    EXPECT_EQ(f.result, OperationResult::Failed);
    EXPECT_EQ(f.messages, messages);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(f.status, messages[0]);
    EXPECT_FALSE(f.busy);
    EXPECT_FALSE(f.open);
    EXPECT_FALSE(f.rackKnown);
    EXPECT_EQ(f.road, ConfigurationRoad::RackUnknown);  // "Connect to Trellis first"
  }
};

TEST_F(ConnectFaults, EveryLineCutOffGivesTimeoutAndTheNextConnectRestoresTheStoredConfiguration) {
  const std::size_t lines = good.timing.linesReceived;
  ASSERT_GT(lines, 400u);
  for (const FaultKind kind : kFaultKinds) {
    for (std::size_t line = 1; line <= lines; ++line) {
      SCOPED_TRACE(std::string(FaultName(kind)) + " from line " + std::to_string(line) + " of " +
                   std::to_string(lines));
      link.emulator = WithEepromOf(*stored, WithFault(Controller(), kind, line));
      const Found f = RunConnect(link);
      ExpectReportedFailure(f, {"Timeout"});
      // Three console resets may fail without ending Connect; a sleeping
      // serial bus gets two seconds before "use com0" is sent again.
      ExpectBoundedFailure(f.timing, line, 300, 3, 2000);
      ExpectStoredConfigurationRestored();
      if (HasFailure()) return;
    }
  }
}

TEST_F(ConnectFaults, GarbledRepliesFailTheConnectAndNeverChangeTheEeprom) {
  // Each seed damages other characters of the first garbled reply. With
  // seed 58 the long editor's label and prompt come through and only the
  // value is damaged: a read types no value back, so nothing is stored.
  const std::size_t lines = good.timing.linesReceived;
  for (const std::uint64_t seed : {1u, 2u, 58u}) {
    for (std::size_t line = 1; line <= lines; ++line) {
      SCOPED_TRACE("garbled from line " + std::to_string(line) + ", seed " + std::to_string(seed));
      auto config = Controller();
      config.garbleAfter = line;
      config.seed = seed;
      link.emulator = WithEepromOf(*stored, config);
      const Found f = RunConnect(link);
      if (f.result == OperationResult::Done) {
        // Only the last reply was garbled and its marker came through.
        EXPECT_EQ(line, lines);
        EXPECT_EQ(f.ranges, good.ranges);
        EXPECT_EQ(f.block2, good.block2);
      } else if (f.messages == std::vector<std::string>{"Received data is illegal"}) {
        ExpectReportedFailure(f, {"Received data is illegal"});
      } else {
        ExpectReportedFailure(f, {"Timeout"});
      }
      ExpectStoredConfigurationRestored();
      if (HasFailure()) return;
    }
  }
}

TEST_F(ConnectFaults, RepliesInPiecesOrLateButInTimeReadTheSameRack) {
  struct Case {
    const char* name;
    bool chunks;
    std::uint64_t seed;
    std::uint32_t slowMs;
  };
  const Case cases[] = {
      {"pieces, seed 1", true, 1, 0},
      {"pieces, seed 7", true, 7, 0},
      {"every reply 250 ms late", false, 1, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = Controller();
    config.chunks = c.chunks;
    config.seed = c.seed;
    config.slowAfter = c.slowMs ? 1 : 0;
    config.slowMs = c.slowMs;
    link.emulator = WithEepromOf(*stored, config);
    const Found f = RunConnect(link);
    ASSERT_EQ(f.result, OperationResult::Done) << (f.messages.empty() ? "" : f.messages[0]);
    EXPECT_TRUE(f.messages.empty());
    EXPECT_FALSE(f.busy);
    EXPECT_FALSE(f.open);
    EXPECT_EQ(f.ranges, good.ranges);
    EXPECT_EQ(f.block1, good.block1);
    EXPECT_EQ(f.block2, good.block2);
    EXPECT_EQ(f.timing.exchanges, good.timing.exchanges);
    EXPECT_EQ(Contents(*link.emulator), Contents(*stored));
  }
}

TEST_F(ConnectFaults, RepliesLaterThanTheTimeOutEndTheConnect) {
  // From a line on, every reply comes 100 ms after the time-out. The late
  // reply of one command may arrive while the next one waits; Connect still
  // fails, reports it, and leaves the EEPROM as it was.
  const std::size_t lines = good.timing.linesReceived;
  for (std::size_t line = 1; line <= lines; line += 7) {
    SCOPED_TRACE("slow from line " + std::to_string(line));
    auto config = Controller();
    config.slowAfter = line;
    config.slowMs = 400;
    link.emulator = WithEepromOf(*stored, config);
    const Found f = RunConnect(link);
    if (f.messages == std::vector<std::string>{"Received data is illegal"}) {
      ExpectReportedFailure(f, {"Received data is illegal"});
    } else {
      ExpectReportedFailure(f, {"Timeout"});
    }
    EXPECT_LE(f.timing.elapsedMs, f.timing.exchanges * 300 + 2000);
    ExpectStoredConfigurationRestored();
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace fieldset
