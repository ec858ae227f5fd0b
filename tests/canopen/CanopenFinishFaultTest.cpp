// The CANopen finish against a controller that falls silent or hangs up at
// every line of the EEPROM write. Each failure must be reported and clean up
// after itself, and whatever the EEPROM holds afterwards must read back as
// one whole configuration (the old one, the new one, or none at all), never
// as ranges of one and parameters of the other.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "canopen/CanopenFinish.h"
#include "canopen/CanopenParameters.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "modules/ChannelRanges.h"
#include "support/EmulatorLink.h"
#include "support/FaultSweep.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

const LocalDateTime kFirst{2026, 5, 4, 8, 15, 0};
const LocalDateTime kSecond{2026, 12, 11, 14, 35, 7};

// The mixed rack: PX05 (16 DO, 16 DI), SX105 (8 AI), PX02 (4 AO), SX113
// (4 AO), PX23 (8 counters), SX132 (2 counters, 2 DO), PX03 (32 DI), empty.
sim::EmulatorConfig Controller() {
  auto config = FastConfig(8, {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "-"});
  config.nodeId = 5;
  return config;
}

// Everything a configuration leaves for the next Connect and the CANopen
// window to find.
struct Restored {
  int valid = 0;
  std::array<std::array<std::uint8_t, 17>, 8> ranges{};
  std::array<std::array<std::uint8_t, 9>, 8> errorModes{};
  std::array<std::array<std::uint8_t, 9>, 8> doValues{};
  std::array<std::array<float, 9>, 8> aoValues{};
  CanopenParameterView parameters;
  std::vector<std::string> messages;

  bool SameSettings(const Restored& o) const {
    return valid == o.valid && ranges == o.ranges && errorModes == o.errorModes && doValues == o.doValues &&
           aoValues == o.aoValues && parameters.Heartbeat == o.parameters.Heartbeat &&
           parameters.TimeStamp == o.parameters.TimeStamp &&
           parameters.HeartbeatText == o.parameters.HeartbeatText &&
           parameters.GuardTimeText == o.parameters.GuardTimeText &&
           parameters.LifeFactorText == o.parameters.LifeFactorText &&
           parameters.SyncWindowText == o.parameters.SyncWindowText;
  }
  std::string Describe() const {
    std::ostringstream out;
    out << "valid " << valid << ", heartbeat " << parameters.Heartbeat << " " << parameters.HeartbeatText
        << ", guard " << parameters.GuardTimeText << "/" << parameters.LifeFactorText << ", sync "
        << parameters.SyncWindowText << ", ranges";
    for (int s = 0; s < 8; ++s) out << " " << int(ranges[s][0]) << "," << int(ranges[s][1]);
    out << ", AO errors " << aoValues[2][0] << "/" << aoValues[3][1] << ", DO errors "
        << int(errorModes[0][0]) << ":" << int(doValues[0][0]);
    return out.str();
  }
};

// Connect (CANopen selected), "Build EDS File", and what the CANopen window
// does as it opens.
void ConnectAndOpen(SharedState& state, SerialLink& link, ScriptedOperator& person) {
  LoadBaudRateText(state, Application::CANopen);
  state.SelectedApplication = Application::CANopen;
  Console console(state, link);
  ASSERT_EQ(Connect(console, person, 1), OperationResult::Done) << person.LastStatus();
  ASSERT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::Canopen);
  state.TransTypeText = {"0", "255"};
  GenerateDefaultPdos(state, "Rx");
  GenerateDefaultPdos(state, "Tx");
  PrepareErrorSettings(state);
}

// What a power-cycled controller with this EEPROM gives the next Connect.
Restored ReadBack(const sim::ControllerEmulator& controller) {
  EmulatorLink link(Controller());
  link.emulator = WithEepromOf(controller, Controller());
  SharedState state;
  ScriptedOperator person;
  Restored r;
  ConnectAndOpen(state, link, person);
  r.parameters = LoadCanopenParameters(state);
  PrepareErrorSettings(state);
  r.valid = state.EepromConfigValid;
  for (int s = 0; s < 8; ++s) {
    r.ranges[s] = state.SlotTable[s].RangeCode;
    r.errorModes[s] = state.SlotTable[s].ErrorMode;
    r.doValues[s] = state.SlotTable[s].DoErrorValue;
    r.aoValues[s] = state.SlotTable[s].AoErrorValue;
  }
  r.messages = person.MessageTexts();
  return r;
}

struct Choice {
  int ranges[5][8];  // slots 1 (SX105), 2 (PX02), 3 (SX113), 4 (PX23), 5 (SX132)
  CanopenParameterInput parameters;
  std::uint8_t doMode, doValue;
  float aoValue;
};

// Two configurations that differ in every setting the EEPROM holds.
const Choice kOld{{{3, 3, 3, 3, 3, 3, 3, 3}, {0, 1, 0, 1}, {1, 3, 2, 5}, {2, 2, 3, 3, 0, 0, 1, 1}, {1, 1}},
                  {"1000", "0", "0", "2500", true, true},
                  1,
                  0xA5,
                  12.5f};
const Choice kNew{{{5, 5, 5, 5, 5, 5, 5, 5}, {1, 0, 1, 0}, {4, 0, 4, 0}, {1, 1, 0, 0, 3, 3, 2, 2}, {0, 0}},
                  {"0", "300", "3", "0", false, false},
                  0,
                  0x3C,
                  2.0f};

void Choose(SharedState& state, const Choice& c) {
  for (int i = 0; i < 5; ++i) {
    const int slot = i + 1;
    SetChannelRanges(
        state, slot,
        std::span<const int>(
            c.ranges[i], state.SlotTable[slot].ChannelCount > 8 ? 8 : state.SlotTable[slot].ChannelCount));
  }
  const CanopenParameterCheck check = ValidateCanopenParameters(c.parameters);
  ASSERT_TRUE(check.Ok()) << check.Message;
  ApplyCanopenParameters(state, check);
  // The windows show the error settings but do not edit them; a stored
  // configuration brings them, so they are set where the finish reads them.
  PrepareErrorSettings(state);
  state.SlotTable[0].ErrorMode[0] = c.doMode;
  state.SlotTable[0].DoErrorValue[0] = c.doValue;
  state.SlotTable[2].AoErrorValue[1] = c.aoValue;
  state.SlotTable[3].AoErrorValue[1] = c.aoValue + 4;
}

struct CanopenFinishFaults : ::testing::Test {
  std::filesystem::path folder;
  std::filesystem::path done;
  EmulatorLink link{Controller()};
  ScriptedOperator person;
  std::unique_ptr<sim::ControllerEmulator> oldEeprom;
  // What the next Connect finds after the old configuration, the new one,
  // or none was stored.
  Restored old, fresh, none;
  // The new configuration, ready for Finish.
  SharedState prepared;
  std::size_t lines = 0;

  void SetUp() override {
    folder = TestFolder("fieldset-co-finish-faults");
    done = TestFolder("fieldset-co-finish-done");
    for (const auto& dir : {folder, done}) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
    }

    // The old configuration is stored first.
    SharedState first;
    ConnectAndOpen(first, link, person);
    Choose(first, kOld);
    Console console(first, link);
    ASSERT_EQ(FinishPDO(console, person, {true, 1, done, kFirst}), FinishResult::Done);
    oldEeprom = WithEepromOf(*link.emulator, Controller());
    old = ReadBack(*oldEeprom);
    ASSERT_EQ(old.valid, 1);
    ASSERT_TRUE(old.messages.empty()) << old.messages[0];

    // The new one, as the person leaves it after a Connect that read the old one.
    ConnectAndOpen(prepared, link, person);
    Choose(prepared, kNew);

    // A whole write on a twin counts its lines and gives the new configuration.
    EmulatorLink twin(Controller());
    twin.emulator = WithEepromOf(*oldEeprom, Controller());
    SharedState s = prepared;
    Console twinConsole(s, twin);
    ASSERT_EQ(FinishPDO(twinConsole, person, {true, 1, done, kSecond}), FinishResult::Done);
    lines = twin.emulator->CommandsReceived();
    fresh = ReadBack(*twin.emulator);
    ASSERT_FALSE(fresh.SameSettings(old));
    none = ReadBack(sim::ControllerEmulator(Controller()));
    ASSERT_EQ(none.valid, 0);
    ASSERT_FALSE(none.SameSettings(old));
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(done);
  }
  std::size_t FilesIn(const std::filesystem::path& dir) const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  // The EEPROM after a finish, as a power-cycled controller gives it to the
  // next Connect: one whole configuration, never parts of two.
  bool ExpectWholeConfiguration(const sim::ControllerEmulator& controller) {
    const Restored after = ReadBack(controller);
    oldKept += after.SameSettings(old);
    newStored += after.SameSettings(fresh);
    noneLeft += after.SameSettings(none);
    const bool whole = after.SameSettings(old) || after.SameSettings(fresh) || after.SameSettings(none);
    EXPECT_TRUE(whole) << "read back: " << after.Describe() << "\n old: " << old.Describe()
                       << "\n new: " << fresh.Describe() << "\n none: " << none.Describe();
    EXPECT_TRUE(after.messages.empty()) << after.messages[0];
    return whole;
  }
  int oldKept = 0, noneLeft = 0, newStored = 0;
};

TEST_F(CanopenFinishFaults, EveryLineOfTheWriteFailsCleanlyAndLeavesOneWholeConfiguration) {
  const std::uint32_t timeout = prepared.ConsoleTimeoutMs;
  for (const FaultKind kind : kFaultKinds) {
    for (std::size_t line = 1; line <= lines; ++line) {
      SCOPED_TRACE(std::string(FaultName(kind)) + " from line " + std::to_string(line) + " of " +
                   std::to_string(lines));
      link.emulator = WithEepromOf(*oldEeprom, WithFault(Controller(), kind, line));
      SharedState state = prepared;
      ScriptedOperator p;
      Console console(state, link);
      const std::uint64_t start = link.NowMs();

      ASSERT_EQ(FinishPDO(console, p, {true, 1, folder, kSecond}), FinishResult::Failed);
      EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{"Timeout"});
      EXPECT_EQ(p.LastStatus(), "Timeout");
      EXPECT_FALSE(state.Busy);
      EXPECT_FALSE(link.IsOpen());
      // What counts as stored is what the Connect before found.
      EXPECT_EQ(state.EepromConfigValid, prepared.EepromConfigValid);
      EXPECT_TRUE(state.OutputErrorBytes.empty());
      EXPECT_EQ(FilesIn(folder), 0u);
      ExpectBoundedFailure({link.NowMs() - start, console.ExchangeCount(), link.emulator->CommandsReceived()},
                           line, timeout, 2);
      if (!ExpectWholeConfiguration(*link.emulator)) return;  // one mixed image tells the story
    }
  }
  // Cut before the first word, the old configuration stays; cut during the
  // write, none is left; cut after the marker, the new one is complete.
  EXPECT_GT(oldKept, 0);
  EXPECT_GT(noneLeft, 0);
  EXPECT_GT(newStored, 0);
}

TEST_F(CanopenFinishFaults, GarbledOrLateRepliesFromAnyLineEndInTimeoutOrAWholeWrite) {
  struct Kind {
    const char* name;
    std::uint64_t seed;
    bool garble;
    std::uint32_t slowMs;
  };
  // Seed 58 damages the value of the first garbled long-editor reply and
  // leaves its label and prompt; seed 1 damages the labels.
  const Kind kinds[] = {{"garbled, seed 1", 1, true, 0},
                        {"garbled, seed 58", 58, true, 0},
                        {"100 ms after the time-out", 1, false, 400}};
  for (const Kind& k : kinds) {
    for (std::size_t line = 1; line <= lines; ++line) {
      SCOPED_TRACE(std::string(k.name) + " from line " + std::to_string(line) + " of " +
                   std::to_string(lines));
      auto config = Controller();
      config.seed = k.seed;
      (k.garble ? config.garbleAfter : config.slowAfter) = line;
      config.slowMs = k.slowMs;
      link.emulator = WithEepromOf(*oldEeprom, config);
      SharedState state = prepared;
      ScriptedOperator p;
      Console console(state, link);

      const FinishResult result = FinishPDO(console, p, {true, 1, folder, kSecond});
      EXPECT_FALSE(state.Busy);
      EXPECT_FALSE(link.IsOpen());
      if (result == FinishResult::Done) {
        EXPECT_EQ(p.LastStatus(), "Produce .EDS file is OK");
        EXPECT_EQ(FilesIn(folder), 1u);
        EXPECT_TRUE(ReadBack(*link.emulator).SameSettings(fresh));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
      } else {
        EXPECT_EQ(result, FinishResult::Failed);
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{"Timeout"});
        EXPECT_EQ(FilesIn(folder), 0u);
        if (!ExpectWholeConfiguration(*link.emulator)) return;
      }
    }
  }
}

TEST_F(CanopenFinishFaults, RepliesInPiecesWriteTheWholeConfiguration) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto config = Controller();
    config.chunks = true;
    config.seed = seed;
    link.emulator = WithEepromOf(*oldEeprom, config);
    SharedState state = prepared;
    ScriptedOperator p;
    Console console(state, link);
    ASSERT_EQ(FinishPDO(console, p, {true, 1, folder, kSecond}), FinishResult::Done) << p.LastStatus();
    EXPECT_EQ(console.TimedOutCount(), 1u);  // the "." at the top level
    EXPECT_TRUE(ReadBack(*link.emulator).SameSettings(fresh));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
}

}  // namespace
}  // namespace fieldset
