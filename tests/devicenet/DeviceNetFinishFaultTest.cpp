// The DeviceNet finish against a controller that falls silent or hangs up at
// every line of the EEPROM write, the longest image included (16 output and
// 16 input assemblies across blocks 2 to 7). Each failure must be reported
// and clean up after itself, and the EEPROM must read back as one whole
// configuration: the old one, the new one, or none.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "devicenet/AssemblyEditor.h"
#include "devicenet/ConnectionSettings.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "devicenet/UserAssemblies.h"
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

// Fixed clocks for the old and the new finish, so both runs and their files are reproducible.
const LocalDateTime kFirst{2026, 3, 14, 9, 26, 53};
const LocalDateTime kSecond{2026, 3, 15, 17, 2, 11};

// Outputs: 16 digital outputs (slot 0), 4 analog outputs (slot 2).
// Inputs: 32 digital inputs (slot 1), 8 analog inputs (slot 3).
sim::EmulatorConfig Controller() {
  auto config = FastConfig(4, {"PX12", "PX03", "PX02", "PX01"});
  config.application = sim::Application::DeviceNet;
  config.nodeId = 23;
  return config;
}

// What the next Connect, the assembly editor and the connection window make
// of the EEPROM.
struct Restored {
  // EepromConfigValid as the next Connect reports it.
  int valid = 0;
  // RangeCode of each of the four slots, 17 bytes each.
  std::array<std::array<std::uint8_t, 17>, 4> ranges{};
  AssemblyMode outputMode = AssemblyMode::Default;
  AssemblyMode inputMode = AssemblyMode::Default;
  int outputs = 0;
  int inputs = 0;
  std::vector<std::array<std::uint32_t, 8>> mappings;
  // Produced choices shown by the connection window, one per connection kind.
  std::array<int, ConnectionKinds> produced{};
  // Consumed choice of poll; -1 until a read-back fills it.
  int consumed = -1;
  int defaultOption = -1;
  // Messages from opening the editor and the connection window; SameSettings leaves them out.
  std::vector<std::string> messages;

  // Compares every setting but messages, so a read-back that brings warnings still counts as the
  // configuration it restored; SetUp checks the messages of old and fresh on their own.
  bool SameSettings(const Restored& o) const {
    return valid == o.valid && ranges == o.ranges && outputMode == o.outputMode && inputMode == o.inputMode &&
           outputs == o.outputs && inputs == o.inputs && mappings == o.mappings && produced == o.produced &&
           consumed == o.consumed && defaultOption == o.defaultOption;
  }
  // Failure text only: it prints the first range of slots 2 and 3 and the first three produced
  // entries, not every field compared.
  std::string Describe() const {
    std::ostringstream out;
    out << "valid " << valid << ", modes " << int(outputMode) << "/" << int(inputMode) << ", assemblies "
        << outputs << "/" << inputs << ", produced " << produced[0] << "," << produced[1] << ","
        << produced[2] << ", consumed " << consumed << ", default " << defaultOption << ", ranges "
        << int(ranges[2][0]) << "," << int(ranges[3][0]) << ", messages";
    for (const auto& m : messages) out << " \"" << m << "\"";
    return out.str();
  }
};

void ConnectTo(SharedState& state, SerialLink& link, ScriptedOperator& person) {
  // The baud-rate text and the selected application are set before Connect runs.
  LoadBaudRateText(state, Application::DeviceNet);
  state.SelectedApplication = Application::DeviceNet;
  Console console(state, link);
  ASSERT_EQ(Connect(console, person, 1), OperationResult::Done) << person.LastStatus();
  ASSERT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::DeviceNet);
}

// Reads a controller's EEPROM the way a user meets it: Connect, the assembly editor, Next, then
// the connection window. It talks to a new emulator built from that controller's EEPROM, not to
// the controller itself.
Restored ReadBack(const sim::ControllerEmulator& controller) {
  EmulatorLink link(Controller());
  link.emulator = WithEepromOf(controller, Controller());
  SharedState state;
  ScriptedOperator person;
  Restored r;
  ConnectTo(state, link, person);
  r.valid = state.EepromConfigValid;
  for (int s = 0; s < 4; ++s) r.ranges[s] = state.SlotTable[s].RangeCode;
  AssemblyEditor editor(state, false);
  for (const UserMessage& m : editor.Open().Messages) r.messages.push_back(m.Text);
  r.outputMode = editor.Mode(Side::Output);
  r.inputMode = editor.Mode(Side::Input);
  r.outputs = state.RxPdoCount;
  r.inputs = state.TxPdoCount;
  for (int k = 0; k < state.RxPdoCount; ++k) r.mappings.push_back(state.RxPdoTable[k].Mapping);
  for (int k = 0; k < state.TxPdoCount; ++k) r.mappings.push_back(state.TxPdoTable[k].Mapping);
  // Next comes before the connection window, in the order the user takes them.
  editor.Next();
  ConnectionSettings connections(state);
  for (const UserMessage& m : connections.Open()) r.messages.push_back(m.Text);
  const ConnectionControls& c = connections.Controls();
  r.produced = c.ProducedShown;
  r.consumed = c.ConsumedShown[ConnectionPoll];
  r.defaultOption = c.DefaultOption;
  return r;
}

// Each test sweeps a fault, garble or delay over the lines of the new finish, each run on an
// emulator started from oldEeprom, and checks that the EEPROM reads back as old, fresh or none.
struct DeviceNetFinishFaults : ::testing::Test {
  std::filesystem::path folder;
  std::filesystem::path done;
  EmulatorLink link{Controller()};
  ScriptedOperator person;
  // EEPROM as the old finish left it; every swept run starts from it.
  std::unique_ptr<sim::ControllerEmulator> oldEeprom;
  // What the next Connect finds after the old configuration, the new one,
  // or none was stored.
  Restored old, fresh, none;
  // The new configuration, ready for Finish.
  SharedState prepared;
  std::size_t lines = 0;
  // How often a swept run left each of the three whole configurations.
  int oldKept = 0, noneLeft = 0, newStored = 0;

  void SetUp() override {
    folder = TestFolder("fieldset-dn-finish-faults");
    done = TestFolder("fieldset-dn-finish-done");
    // Both folders are emptied and recreated so file counts start from zero.
    for (const auto& dir : {folder, done}) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
    }

    // The old configuration: the default assemblies, poll producing the
    // first input assembly, a few ranges.
    SharedState first;
    ConnectTo(first, link, person);
    // Slot 2 takes four output ranges and slot 3 eight input ranges, matching the analog modules
    // of Controller.
    const int oldOutputRanges[] = {0, 1, 0, 1};
    const int oldInputRanges[] = {1, 2, 3, 4, 0, 1, 2, 3};
    SetChannelRanges(first, 2, oldOutputRanges);
    SetChannelRanges(first, 3, oldInputRanges);
    AssemblyEditor oldEditor(first, false);
    oldEditor.Open();
    oldEditor.Next();
    ConnectionSettings oldConnections(first);
    oldConnections.Open();
    ASSERT_FALSE(oldConnections.SelectProduced(ConnectionPoll, 1));
    Console console(first, link);
    // The old finish writes its EDS file to done, keeping folder empty for the sweeps' file
    // counts.
    ASSERT_EQ(FinishDeviceNet(console, person, Request(done, kFirst)), FinishResult::Done);
    // Snapshot of the EEPROM the first finish left.
    oldEeprom = WithEepromOf(*link.emulator, Controller());
    old = ReadBack(*oldEeprom);
    // The old configuration must read back valid and without messages before it can serve as a
    // reference.
    ASSERT_EQ(old.valid, 1);
    ASSERT_TRUE(old.messages.empty()) << old.Describe();

    // The new one: sixteen hand-made assemblies each way, poll and COS
    // producing, COS the default connection, other ranges.
    ConnectTo(prepared, link, person);
    const int newOutputRanges[] = {1, 0, 1, 0};
    const int newInputRanges[] = {4, 3, 2, 1, 4, 3, 2, 1};
    SetChannelRanges(prepared, 2, newOutputRanges);
    SetChannelRanges(prepared, 3, newInputRanges);
    AssemblyEditor editor(prepared, false);
    editor.Open();
    SixteenEach(editor);
    editor.Next();
    ConnectionSettings connections(prepared);
    connections.Open();
    // Poll produces input item 3, COS item 17, poll consumes output 5, and option 2 becomes the
    // default connection.
    ASSERT_FALSE(connections.SelectProduced(ConnectionPoll, 3));
    ASSERT_FALSE(connections.SelectProduced(ConnectionCosCyclic, 17));
    connections.SelectConsumed(ConnectionPoll, 5);
    connections.SelectDefault(2);

    // The clean new finish runs on a twin started from the old EEPROM, the same start every sweep
    // uses, so its line count and read-back are the references.
    EmulatorLink twin(Controller());
    twin.emulator = WithEepromOf(*oldEeprom, Controller());
    // A copy, so prepared stays as it was for every swept run.
    SharedState s = prepared;
    Console twinConsole(s, twin);
    ASSERT_EQ(FinishDeviceNet(twinConsole, person, Request(done, kSecond)), FinishResult::Done);
    lines = twin.emulator->CommandsReceived();
    fresh = ReadBack(*twin.emulator);
    ASSERT_EQ(fresh.outputs, 16);
    ASSERT_EQ(fresh.defaultOption, 2);
    ASSERT_TRUE(fresh.messages.empty()) << fresh.Describe();
    // An emulator with nothing written: what Connect finds when no configuration is stored.
    none = ReadBack(sim::ControllerEmulator(Controller()));
    ASSERT_EQ(none.valid, 0);
    // none must differ from old, or the counters could not tell the two apart.
    ASSERT_FALSE(none.SameSettings(old));
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(done);
  }
  FinishRequest Request(const std::filesystem::path& where, const LocalDateTime& now) const {
    // Online finish on port 1 with fixed texts; only the folder and the clock vary.
    return {.Online = true,
            .PortNumber = 1,
            .EdsFolder = where,
            .Now = now,
            .Description = "Line 4 dosing rack",
            .Author = "Commissioning"};
  }
  std::size_t FilesIn(const std::filesystem::path& dir) const {
    // Counts every entry in dir, files or not.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  // One whole configuration, never parts of two.
  bool ExpectWholeConfiguration(const sim::ControllerEmulator& controller) {
    const Restored after = ReadBack(controller);
    oldKept += after.SameSettings(old);
    newStored += after.SameSettings(fresh);
    noneLeft += after.SameSettings(none);
    const bool whole = after.SameSettings(old) || after.SameSettings(fresh) || after.SameSettings(none);
    EXPECT_TRUE(whole) << "read back: " << after.Describe() << "\n old: " << old.Describe()
                       << "\n new: " << fresh.Describe() << "\n none: " << none.Describe();
    return whole;
  }
};

TEST_F(DeviceNetFinishFaults, EveryLineOfTheWriteFailsCleanlyAndLeavesOneWholeConfiguration) {
  // The console timeout the bounds below are measured against.
  const std::uint32_t timeout = prepared.ConsoleTimeoutMs;
  for (const FaultKind kind : kFaultKinds) {
    for (std::size_t line = 1; line <= lines; ++line) {
      SCOPED_TRACE(std::string(FaultName(kind)) + " from line " + std::to_string(line) + " of " +
                   std::to_string(lines));
      // The fault starts at this line, on an emulator that begins with the old EEPROM.
      link.emulator = WithEepromOf(*oldEeprom, WithFault(Controller(), kind, line));
      SharedState state = prepared;
      ScriptedOperator p;
      Console console(state, link);
      // Start of the run on the link's clock, for the time bound.
      const std::uint64_t start = link.NowMs();

      // A fault at any line, the last one included, must fail the finish; none may pass as done.
      ASSERT_EQ(FinishDeviceNet(console, p, Request(folder, kSecond)), FinishResult::Failed);
      EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{"Timeout"});
      EXPECT_EQ(p.LastStatus(), "Timeout");
      EXPECT_FALSE(state.Busy);
      EXPECT_FALSE(link.IsOpen());
      // A failed finish leaves the validity flag as the prepared state had it.
      EXPECT_EQ(state.EepromConfigValid, prepared.EepromConfigValid);
      EXPECT_EQ(FilesIn(folder), 0u);
      // Elapsed time, exchanges and commands received must stay within what a failure at this line
      // allows for this timeout.
      ExpectBoundedFailure({link.NowMs() - start, console.ExchangeCount(), link.emulator->CommandsReceived()},
                           line, timeout, 0);
      if (!ExpectWholeConfiguration(*link.emulator)) return;  // one mixed image tells the story
    }
  }
  // Across the whole sweep each of the three outcomes must have occurred at least once.
  EXPECT_GT(oldKept, 0);
  EXPECT_GT(noneLeft, 0);
  EXPECT_GT(newStored, 0);
}

TEST_F(DeviceNetFinishFaults, GarbledOrLateRepliesFromAnyLineEndInTimeoutOrAWholeWrite) {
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
  // The delay kind answers 400 ms late, which its label places 100 ms past the time-out.
  for (const Kind& k : kinds) {
    for (std::size_t line = 1; line <= lines; ++line) {
      SCOPED_TRACE(std::string(k.name) + " from line " + std::to_string(line) + " of " +
                   std::to_string(lines));
      auto config = Controller();
      config.seed = k.seed;
      (k.garble ? config.garbleAfter : config.slowAfter) = line;
      // Garbling or delay starts at this line; slowMs is 0 for the garbled kinds.
      config.slowMs = k.slowMs;
      link.emulator = WithEepromOf(*oldEeprom, config);
      SharedState state = prepared;
      ScriptedOperator p;
      Console console(state, link);

      // Either outcome is allowed, but each must be whole.
      const FinishResult result = FinishDeviceNet(console, p, Request(folder, kSecond));
      EXPECT_FALSE(state.Busy);
      EXPECT_FALSE(link.IsOpen());
      // A completed finish must leave the status, exactly one file and the new configuration; the
      // folder is then emptied for the next line.
      if (result == FinishResult::Done) {
        EXPECT_EQ(p.LastStatus(), "Produce .EDS file is OK");
        EXPECT_EQ(FilesIn(folder), 1u);
        EXPECT_TRUE(ReadBack(*link.emulator).SameSettings(fresh));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
      } else {
        // Otherwise it must be a failure reported as one timeout, with no file and one whole
        // configuration in the EEPROM.
        EXPECT_EQ(result, FinishResult::Failed);
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{"Timeout"});
        EXPECT_EQ(FilesIn(folder), 0u);
        if (!ExpectWholeConfiguration(*link.emulator)) return;
      }
    }
  }
}

TEST_F(DeviceNetFinishFaults, RepliesInPiecesWriteTheWholeConfiguration) {
  // Each seed splits the replies in different places.
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto config = Controller();
    // Replies arrive in pieces rather than as whole lines.
    config.chunks = true;
    config.seed = seed;
    link.emulator = WithEepromOf(*oldEeprom, config);
    SharedState state = prepared;
    ScriptedOperator p;
    Console console(state, link);
    // Split replies must still be put together: the finish completes, nothing times out, and the
    // new configuration reads back.
    ASSERT_EQ(FinishDeviceNet(console, p, Request(folder, kSecond)), FinishResult::Done) << p.LastStatus();
    EXPECT_EQ(console.TimedOutCount(), 0u);  // none
    EXPECT_TRUE(ReadBack(*link.emulator).SameSettings(fresh));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
}

}  // namespace
}  // namespace fieldset
