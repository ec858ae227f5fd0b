// Both finishes (CANopen and DeviceNet) against a controller that falls
// silent, hangs up, garbles or answers late at every line of the EEPROM
// write, and against a line that changes one word on its way. Each failure
// must be reported and clean up after itself, and whatever the EEPROM holds
// afterwards must read back as one whole configuration (the old one, the new
// one, or none at all), never as parts of two. Once the image marker has
// read back, the controller holds the new configuration and the finish
// succeeds whatever happens to the last lines.

#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>
#include <set>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/NumberText.h"
#include "canopen/CanopenFinish.h"
#include "canopen/CanopenParameters.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"
#include "devicenet/AssemblyEditor.h"
#include "devicenet/ConnectionSettings.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "devicenet/UserAssemblies.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "link/EepromTransfer.h"
#include "link/Progress.h"
#include "modules/ChannelRanges.h"
#include "support/EmulatorLink.h"
#include "support/FaultSweep.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

// ---------------------------------------------------------------- CANopen

// Everything a CANopen configuration leaves for the next Connect and the
// CANopen window to find.
struct CanopenRestored {
  int valid = 0;
  std::array<std::array<std::uint8_t, 17>, 8> ranges{};
  std::array<std::array<std::uint8_t, 9>, 8> errorModes{};
  std::array<std::array<std::uint8_t, 9>, 8> doValues{};
  std::array<std::array<float, 9>, 8> aoValues{};
  CanopenParameterView parameters;
  std::vector<std::string> messages;

  bool SameSettings(const CanopenRestored& o) const {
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

struct CanopenChoice {
  int ranges[5][8];  // slots 1 (SX105), 2 (PX02), 3 (SX113), 4 (PX23), 5 (SX132)
  CanopenParameterInput parameters;
  std::uint8_t doMode, doValue;
  float aoValue;
};

struct CanopenApp {
  static constexpr const char* Name = "CANopen";
  using Restored = CanopenRestored;
  static inline const LocalDateTime kFirst{2026, 5, 4, 8, 15, 0};
  static inline const LocalDateTime kSecond{2026, 12, 11, 14, 35, 7};
  // Answers that may fail without ending the write after the one that did:
  // the three that bring the console to its top level before the
  // controller is named.
  static constexpr std::size_t kIgnoredAfter = 3;
  // A word of block 2 a changed line may hit: the parameter word 1.
  static constexpr int kChainBlock = 2;
  static constexpr std::size_t kChainWord = 1;

  // The mixed rack: PX05 (16 DO, 16 DI), SX105 (8 AI), PX02 (4 AO), SX113
  // (4 AO), PX23 (8 counters), SX132 (2 counters, 2 DO), PX03 (32 DI), empty.
  static sim::EmulatorConfig Controller() {
    auto config = FastConfig(8, {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "-"});
    config.nodeId = 5;
    return config;
  }

  // Connect (CANopen selected), "Build EDS File", and what the CANopen
  // window does as it opens.
  static void ConnectAndOpen(SharedState& state, SerialLink& link, ScriptedOperator& person) {
    LoadBaudRateText(state, Application::CANopen);
    state.Session.SelectedApplication = Application::CANopen;
    Console console(state.Link, link);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done) << person.LastStatus();
    ASSERT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::Canopen);
    state.Canopen.TransTypeText = {"0", "255"};
    GenerateDefaultPdos(state, Direction::Receive);
    GenerateDefaultPdos(state, Direction::Transmit);
    PrepareErrorSettings(state);
  }

  static void Choose(SharedState& state, const CanopenChoice& c) {
    for (int i = 0; i < 5; ++i) {
      const int slot = i + 1;
      SetChannelRanges(
          state, slot,
          std::span<const int>(
              c.ranges[i], state.Rack.SlotTable[slot].ChannelCount > 8 ? 8 : state.Rack.SlotTable[slot].ChannelCount));
    }
    const CanopenParameterCheck check = ValidateCanopenParameters(c.parameters);
    ASSERT_TRUE(check.Ok()) << check.Message;
    ApplyCanopenParameters(state, check);
    // The windows show the error settings but do not edit them; a stored
    // configuration brings them, so they are set where the finish reads them.
    PrepareErrorSettings(state);
    state.Rack.SlotTable[0].ErrorMode[0] = c.doMode;
    state.Rack.SlotTable[0].DoErrorValue[0] = c.doValue;
    state.Rack.SlotTable[2].AoErrorValue[1] = c.aoValue;
    state.Rack.SlotTable[3].AoErrorValue[1] = c.aoValue + 4;
  }

  // Two configurations that differ in every setting the EEPROM holds.
  static void ChooseOld(SharedState& state, SerialLink& link, ScriptedOperator& person) {
    static const CanopenChoice kOld{
        {{3, 3, 3, 3, 3, 3, 3, 3}, {0, 1, 0, 1}, {1, 3, 2, 5}, {2, 2, 3, 3, 0, 0, 1, 1}, {1, 1}},
        {"1000", "0", "0", "2500", true, true},
        1,
        0xA5,
        12.5f};
    ConnectAndOpen(state, link, person);
    Choose(state, kOld);
  }
  static void ChooseNew(SharedState& state, SerialLink& link, ScriptedOperator& person) {
    static const CanopenChoice kNew{
        {{5, 5, 5, 5, 5, 5, 5, 5}, {1, 0, 1, 0}, {4, 0, 4, 0}, {1, 1, 0, 0, 3, 3, 2, 2}, {0, 0}},
        {"0", "300", "3", "0", false, false},
        0,
        0x3C,
        2.0f};
    ConnectAndOpen(state, link, person);
    Choose(state, kNew);
  }

  static FinishRequest Request(const std::filesystem::path& where, const LocalDateTime& now) {
    return {true, 1, where, now};
  }
  static FinishResult Finish(SharedState& state, Console& console, Operator& op, const FinishRequest& request) {
    return FinishPDO(state, console, op, request);
  }

  // What a power-cycled controller with this EEPROM gives the next Connect.
  static Restored ReadBack(const sim::ControllerEmulator& controller) {
    EmulatorLink link(Controller());
    link.emulator = WithEepromOf(controller, Controller());
    SharedState state;
    ScriptedOperator person;
    Restored r;
    ConnectAndOpen(state, link, person);
    r.parameters = LoadCanopenParameters(state);
    PrepareErrorSettings(state);
    r.valid = (state.Eeprom.Validity == ImageValidity::Usable ? 1 : 0);
    for (int s = 0; s < 8; ++s) {
      r.ranges[s] = state.Rack.SlotTable[s].RangeCode;
      r.errorModes[s] = state.Rack.SlotTable[s].ErrorMode;
      r.doValues[s] = state.Rack.SlotTable[s].DoErrorValue;
      r.aoValues[s] = state.Rack.SlotTable[s].AoErrorValue;
    }
    r.messages = person.MessageTexts();
    return r;
  }

  // The next Connect says nothing about a whole configuration.
  static void ExpectQuietReadBack(const Restored& after) {
    EXPECT_TRUE(after.messages.empty()) << after.messages[0];
  }
  // What a failed finish must leave in the state besides the common checks.
  static void ExpectCleanState(const SharedState& state) { EXPECT_TRUE(state.Canopen.OutputErrorBytes.empty()); }
};

// --------------------------------------------------------------- DeviceNet

// What the next Connect, the assembly editor and the connection window make
// of the EEPROM.
struct DeviceNetRestored {
  int valid = 0;
  std::array<std::array<std::uint8_t, 17>, 4> ranges{};
  AssemblyMode outputMode = AssemblyMode::Default;
  AssemblyMode inputMode = AssemblyMode::Default;
  int outputs = 0;
  int inputs = 0;
  std::vector<std::array<std::uint32_t, 8>> mappings;
  std::array<int, ConnectionKinds> produced{};
  int consumed = -1;
  int defaultOption = -1;
  std::vector<std::string> messages;

  bool SameSettings(const DeviceNetRestored& o) const {
    return valid == o.valid && ranges == o.ranges && outputMode == o.outputMode && inputMode == o.inputMode &&
           outputs == o.outputs && inputs == o.inputs && mappings == o.mappings && produced == o.produced &&
           consumed == o.consumed && defaultOption == o.defaultOption;
  }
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

struct DeviceNetApp {
  static constexpr const char* Name = "DeviceNet";
  using Restored = DeviceNetRestored;
  static inline const LocalDateTime kFirst{2026, 3, 14, 9, 26, 53};
  static inline const LocalDateTime kSecond{2026, 3, 15, 17, 2, 11};
  static constexpr std::size_t kIgnoredAfter = 3;
  // The longest image reaches block 7: a word past the first crossing.
  static constexpr int kChainBlock = 3;
  static constexpr std::size_t kChainWord = 64 + 5;

  // Outputs: 16 digital outputs (slot 0), 4 analog outputs (slot 2).
  // Inputs: 32 digital inputs (slot 1), 8 analog inputs (slot 3).
  static sim::EmulatorConfig Controller() {
    auto config = FastConfig(4, {"PX12", "PX03", "PX02", "PX01"});
    config.application = sim::Application::DeviceNet;
    config.nodeId = 23;
    return config;
  }

  static void ConnectTo(SharedState& state, SerialLink& link, ScriptedOperator& person) {
    LoadBaudRateText(state, Application::DeviceNet);
    state.Session.SelectedApplication = Application::DeviceNet;
    Console console(state.Link, link);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done) << person.LastStatus();
    ASSERT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::DeviceNet);
  }

  // The old configuration: the default assemblies, poll producing the first
  // input assembly, a few ranges.
  static void ChooseOld(SharedState& state, SerialLink& link, ScriptedOperator& person) {
    ConnectTo(state, link, person);
    const int outputRanges[] = {0, 1, 0, 1};
    const int inputRanges[] = {1, 2, 3, 4, 0, 1, 2, 3};
    SetChannelRanges(state, 2, outputRanges);
    SetChannelRanges(state, 3, inputRanges);
    AssemblyEditor editor(state, false);
    editor.Open();
    editor.Next();
    ConnectionSettings connections(state);
    connections.Open();
    ASSERT_FALSE(connections.SelectProduced(ConnectionPoll, 1));
  }
  // The new one: sixteen hand-made assemblies each way (327 words, blocks 2
  // to 7), poll and COS producing, COS the default connection, other ranges.
  static void ChooseNew(SharedState& state, SerialLink& link, ScriptedOperator& person) {
    ConnectTo(state, link, person);
    const int outputRanges[] = {1, 0, 1, 0};
    const int inputRanges[] = {4, 3, 2, 1, 4, 3, 2, 1};
    SetChannelRanges(state, 2, outputRanges);
    SetChannelRanges(state, 3, inputRanges);
    AssemblyEditor editor(state, false);
    editor.Open();
    SixteenEach(editor);
    editor.Next();
    ConnectionSettings connections(state);
    connections.Open();
    ASSERT_FALSE(connections.SelectProduced(ConnectionPoll, 3));
    ASSERT_FALSE(connections.SelectProduced(ConnectionCosCyclic, 17));
    connections.SelectConsumed(ConnectionPoll, 5);
    connections.SelectDefault(2);
  }

  static FinishRequest Request(const std::filesystem::path& where, const LocalDateTime& now) {
    return {.Online = true,
            .PortNumber = 1,
            .EdsFolder = where,
            .Now = now,
            .Description = "Line 4 dosing rack",
            .Author = "Commissioning"};
  }
  static FinishResult Finish(SharedState& state, Console& console, Operator& op, const FinishRequest& request) {
    return FinishDeviceNet(state, console, op, request);
  }

  static Restored ReadBack(const sim::ControllerEmulator& controller) {
    EmulatorLink link(Controller());
    link.emulator = WithEepromOf(controller, Controller());
    SharedState state;
    ScriptedOperator person;
    Restored r;
    ConnectTo(state, link, person);
    r.valid = (state.Eeprom.Validity == ImageValidity::Usable ? 1 : 0);
    for (int s = 0; s < 4; ++s) r.ranges[s] = state.Rack.SlotTable[s].RangeCode;
    AssemblyEditor editor(state, false);
    for (const UserMessage& m : editor.Open().Messages) r.messages.push_back(m.Text);
    r.outputMode = editor.Mode(Side::Output);
    r.inputMode = editor.Mode(Side::Input);
    r.outputs = state.Settings.RxPdoCount;
    r.inputs = state.Settings.TxPdoCount;
    for (int k = 0; k < state.Settings.RxPdoCount; ++k) r.mappings.push_back(state.Settings.RxPdoTable[k].Mapping);
    for (int k = 0; k < state.Settings.TxPdoCount; ++k) r.mappings.push_back(state.Settings.TxPdoTable[k].Mapping);
    editor.Next();
    ConnectionSettings connections(state);
    for (const UserMessage& m : connections.Open()) r.messages.push_back(m.Text);
    const ConnectionControls& c = connections.Controls();
    r.produced = c.ProducedShown;
    r.consumed = c.ConsumedShown[ConnectionPoll];
    r.defaultOption = c.DefaultOption;
    return r;
  }

  // An EEPROM without a configuration makes the connection window say so.
  static void ExpectQuietReadBack(const Restored&) {}
  static void ExpectCleanState(const SharedState&) {}
};

// ------------------------------------------------------------- the sweeps

// A line that records what is sent and changes the `alterAt`-th line (from
// 0) to another long on its way to the controller.
class LineAlteringLink : public EmulatorLink {
 public:
  using EmulatorLink::EmulatorLink;
  void Write(const std::string& bytes) override {
    if (!bytes.empty() && bytes.back() == '\r') {
      const std::string line = bytes.substr(0, bytes.size() - 1);
      const bool value =
          !line.empty() && (std::isdigit(static_cast<unsigned char>(line.front())) || line.front() == '-');
      if (lines.size() == alterAt || (value && valuesSeen++ == alterValue)) {
        const long long value = std::stoll(line);
        wrote = static_cast<std::uint32_t>(value < 0 ? value + 4294967296LL : value);
        read = wrote ^ 0x10u;
        lines.push_back(line);
        EmulatorLink::Write(TrimSpaces(SignedLongText(read)) + "\r");
        return;
      }
      lines.push_back(line);
    }
    EmulatorLink::Write(bytes);
  }
  std::vector<std::string> lines;
  std::size_t alterAt = static_cast<std::size_t>(-1);
  // Or the n-th value line typed (from 0), whatever line it is.
  std::size_t alterValue = static_cast<std::size_t>(-1);
  std::size_t valuesSeen = 0;
  std::uint32_t wrote = 0;
  std::uint32_t read = 0;
};

template <class App>
struct FinishFaults : ::testing::Test {
  using Restored = typename App::Restored;
  std::filesystem::path folder;
  std::filesystem::path done;
  EmulatorLink link{App::Controller()};
  ScriptedOperator person;
  std::unique_ptr<sim::ControllerEmulator> oldEeprom;
  // What the next Connect finds after the old configuration, the new one,
  // or none was stored.
  Restored old, fresh, none;
  // The new configuration, ready for Finish.
  SharedState prepared;
  // The lines of a whole write, and the conversation itself.
  std::size_t lines = 0;
  std::vector<std::string> conversation;
  int oldKept = 0, noneLeft = 0, newStored = 0;

  void SetUp() override {
    folder = TestFolder(std::string("fieldset-finish-faults-") + App::Name);
    done = TestFolder(std::string("fieldset-finish-done-") + App::Name);
    for (const auto& dir : {folder, done}) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
    }

    // The old configuration is stored first.
    SharedState first;
    App::ChooseOld(first, link, person);
    Console console(first.Link, link);
    ASSERT_EQ(App::Finish(first, console, person, App::Request(done, App::kFirst)), FinishResult::Done);
    oldEeprom = WithEepromOf(*link.emulator, App::Controller());
    old = App::ReadBack(*oldEeprom);
    ASSERT_EQ(old.valid, 1);
    ASSERT_TRUE(old.messages.empty()) << old.Describe();

    // The new one, as the person leaves it after a Connect that read the old one.
    App::ChooseNew(prepared, link, person);

    // A whole write on a twin counts its lines and gives the new configuration.
    LineAlteringLink twin(App::Controller());
    twin.emulator = WithEepromOf(*oldEeprom, App::Controller());
    SharedState s = prepared;
    Console twinConsole(s.Link, twin);
    ASSERT_EQ(App::Finish(s, twinConsole, person, App::Request(done, App::kSecond)), FinishResult::Done);
    lines = twin.emulator->CommandsReceived();
    conversation = twin.lines;
    ASSERT_EQ(conversation.size(), lines);
    fresh = App::ReadBack(*twin.emulator);
    ASSERT_FALSE(fresh.SameSettings(old));
    ASSERT_TRUE(fresh.messages.empty()) << fresh.Describe();
    none = App::ReadBack(sim::ControllerEmulator(App::Controller()));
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
  void EmptyFolder() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  // The EEPROM after a finish, as a power-cycled controller gives it to the
  // next Connect: one whole configuration, never parts of two.
  bool ExpectWholeConfiguration(const sim::ControllerEmulator& controller) {
    const Restored after = App::ReadBack(controller);
    oldKept += after.SameSettings(old);
    newStored += after.SameSettings(fresh);
    noneLeft += after.SameSettings(none);
    const bool whole = after.SameSettings(old) || after.SameSettings(fresh) || after.SameSettings(none);
    EXPECT_TRUE(whole) << "read back: " << after.Describe() << "\n old: " << old.Describe()
                       << "\n new: " << fresh.Describe() << "\n none: " << none.Describe();
    App::ExpectQuietReadBack(after);
    return whole;
  }
};

using Applications = ::testing::Types<CanopenApp, DeviceNetApp>;
struct ApplicationName {
  template <class App>
  static std::string GetName(int) {
    return App::Name;
  }
};
TYPED_TEST_SUITE(FinishFaults, Applications, ApplicationName);

// How a write ends when the line is lost from a line on: the tail of a
// whole write is the marker, ".", its read-back "el 40", "." and "exit".
// Before the marker is sent a lost line is a plain time-out; once it is
// sent the controller may hold the whole configuration; once it has read
// back, the controller holds it and the finish succeeds.
const char* ExpectedEnd(std::size_t line, std::size_t lines) {
  if (line + 1 >= lines) return nullptr;
  if (line + 4 >= lines) return UnverifiedWriteMessage;
  return "Timeout";
}

TYPED_TEST(FinishFaults, EveryLineOfTheWriteFailsCleanlyAndLeavesOneWholeConfiguration) {
  const std::uint32_t timeout = this->prepared.Link.ConsoleTimeoutMs;
  std::size_t succeeded = 0, unverified = 0;
  for (const FaultKind kind : kFaultKinds) {
    for (std::size_t line = 1; line <= this->lines; ++line) {
      SCOPED_TRACE(std::string(FaultName(kind)) + " from line " + std::to_string(line) + " of " +
                   std::to_string(this->lines));
      this->link.emulator = WithEepromOf(*this->oldEeprom, WithFault(TypeParam::Controller(), kind, line));
      SharedState state = this->prepared;
      ScriptedOperator p;
      Console console(state.Link, this->link);
      const std::uint64_t start = this->link.NowMs();

      const FinishResult result =
          TypeParam::Finish(state, console, p, TypeParam::Request(this->folder, TypeParam::kSecond));
      EXPECT_FALSE(state.Operation.Busy);
      EXPECT_FALSE(this->link.IsOpen());
      TypeParam::ExpectCleanState(state);
      const char* expected = ExpectedEnd(line, this->lines);
      if (!expected) {
        ++succeeded;
        EXPECT_EQ(result, FinishResult::Done);
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(p.LastStatus(), "Produce .EDS file is OK");
        EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
        EXPECT_EQ(this->FilesIn(this->folder), 1u);
        EXPECT_TRUE(TypeParam::ReadBack(*this->link.emulator).SameSettings(this->fresh));
        this->EmptyFolder();
        continue;
      }
      unverified += expected == std::string(UnverifiedWriteMessage);
      ASSERT_EQ(result, FinishResult::Failed);
      EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{expected});
      EXPECT_EQ(p.LastStatus(), expected);
      // What counts as stored is what the Connect before found.
      EXPECT_EQ(state.Eeprom.Validity, this->prepared.Eeprom.Validity);
      EXPECT_EQ(this->FilesIn(this->folder), 0u);
      ExpectBoundedFailure(
          {this->link.NowMs() - start, console.ExchangeCount(), this->link.emulator->CommandsReceived()},
          line, timeout, TypeParam::kIgnoredAfter, 2000);
      if (!this->ExpectWholeConfiguration(*this->link.emulator)) return;  // one mixed image tells the story
    }
  }
  // Cut before the first word, the old configuration stays; cut during the
  // write, none is left; cut once the marker is sent, the new one may be
  // complete; cut after its read-back, the finish is done.
  EXPECT_GT(this->oldKept, 0);
  EXPECT_GT(this->noneLeft, 0);
  EXPECT_GT(this->newStored, 0);
  EXPECT_EQ(unverified, 2u * 3u);
  EXPECT_EQ(succeeded, 2u * 2u);
}

TYPED_TEST(FinishFaults, GarbledOrLateRepliesFromAnyLineEndInTimeoutOrAWholeWrite) {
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
    for (std::size_t line = 1; line <= this->lines; ++line) {
      SCOPED_TRACE(std::string(k.name) + " from line " + std::to_string(line) + " of " +
                   std::to_string(this->lines));
      auto config = TypeParam::Controller();
      config.seed = k.seed;
      (k.garble ? config.garbleAfter : config.slowAfter) = line;
      config.slowMs = k.slowMs;
      this->link.emulator = WithEepromOf(*this->oldEeprom, config);
      SharedState state = this->prepared;
      ScriptedOperator p;
      Console console(state.Link, this->link);

      const FinishResult result =
          TypeParam::Finish(state, console, p, TypeParam::Request(this->folder, TypeParam::kSecond));
      EXPECT_FALSE(state.Operation.Busy);
      EXPECT_FALSE(this->link.IsOpen());
      if (result == FinishResult::Done) {
        EXPECT_EQ(p.LastStatus(), "Produce .EDS file is OK");
        EXPECT_EQ(this->FilesIn(this->folder), 1u);
        EXPECT_TRUE(TypeParam::ReadBack(*this->link.emulator).SameSettings(this->fresh));
        this->EmptyFolder();
      } else {
        EXPECT_EQ(result, FinishResult::Failed);
        // A damaged value read back is a difference like any other.
        ASSERT_EQ(p.messages.size(), 1u);
        const std::string& text = p.messages[0].text;
        // Damaged while the controller is named: what Connect says of it, or
        // a rack that is not the one Connect read.
        const bool naming = text == "Received data is illegal" || text == "NodeID Error" ||
                            text.starts_with("The rack differs from the one Connect read");
        EXPECT_TRUE(naming || text == "Timeout" || text == UnverifiedWriteMessage ||
                    text.starts_with("EEPROM verify failed at block "))
            << text;
        if (!naming) {
          EXPECT_EQ(p.LastStatus(), text);
        }
        EXPECT_EQ(this->FilesIn(this->folder), 0u);
        if (!this->ExpectWholeConfiguration(*this->link.emulator)) return;
      }
    }
  }
}

TYPED_TEST(FinishFaults, RepliesInPiecesWriteTheWholeConfiguration) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto config = TypeParam::Controller();
    config.chunks = true;
    config.seed = seed;
    this->link.emulator = WithEepromOf(*this->oldEeprom, config);
    SharedState state = this->prepared;
    ScriptedOperator p;
    Console console(state.Link, this->link);
    ASSERT_EQ(TypeParam::Finish(state, console, p, TypeParam::Request(this->folder, TypeParam::kSecond)),
              FinishResult::Done)
        << p.LastStatus();
    // Every reply ends in a prompt: no exchange runs out its time-out.
    EXPECT_EQ(console.TimedOutCount(), 0u);
    EXPECT_TRUE(TypeParam::ReadBack(*this->link.emulator).SameSettings(this->fresh));
    this->EmptyFolder();
  }
}

// A word changed on the line between the program and the EEPROM: the
// read-back finds it, names its place, and the image is not taken as valid.
// A value the line changes on its way in is found by the read-back (two
// readings alike) and stored again: the finish ends with the new
// configuration, whichever word it was and whatever the editor does at a
// block's end.
TYPED_TEST(FinishFaults, AWordChangedOnTheLineIsStoredAgainUnderEveryEditorEnd) {
  // The value lines of the write, in the order they are typed (the marker
  // last, as 0 first); the reads before it type none.
  std::vector<std::size_t> values;
  const std::vector<std::string> start{"block 0", "el 40", "0"};
  const auto write = std::search(this->conversation.begin(), this->conversation.end(), start.begin(), start.end());
  ASSERT_NE(write, this->conversation.end());
  for (auto i = static_cast<std::size_t>(write - this->conversation.begin()) + 2; i < this->conversation.size(); ++i) {
    const std::string& line = this->conversation[i];
    if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line.front())) || line.front() == '-'))
      values.push_back(i);
  }
  ASSERT_GE(values.size(), 4u);
  const std::size_t picks[] = {1, values.size() / 2, values.size() - 2, values.size() - 1};
  const sim::EditorEnd ends[] = {sim::EditorEnd::Close, sim::EditorEnd::Next, sim::EditorEnd::Wrap};
  for (const sim::EditorEnd end : ends) {
    for (const std::size_t at : picks) {
      SCOPED_TRACE("value line " + std::to_string(at) + " \"" + this->conversation[values[at]] + "\", editor end " +
                   std::to_string(static_cast<int>(end)));
      auto config = TypeParam::Controller();
      config.editorEnd = end;
      LineAlteringLink line(config);
      line.emulator = WithEepromOf(*this->oldEeprom, config);
      line.alterValue = at;
      SharedState state = this->prepared;
      ScriptedOperator p;
      Console console(state.Link, line);

      ASSERT_EQ(TypeParam::Finish(state, console, p, TypeParam::Request(this->folder, TypeParam::kSecond)),
                FinishResult::Done)
          << p.LastStatus();
      ASSERT_NE(line.wrote, line.read);
      EXPECT_TRUE(p.messages.empty());
      EXPECT_FALSE(line.IsOpen());
      const auto after = TypeParam::ReadBack(*line.emulator);
      EXPECT_EQ(after.valid, 1);
      EXPECT_TRUE(after.SameSettings(this->fresh)) << after.Describe();
    }
  }
}

// The phases a finish reports, each run of reports of one phase once.
std::vector<std::string> PhasesOf(const ScriptedOperator& p) {
  std::vector<std::string> phases;
  for (const auto& report : p.progress)
    if (phases.empty() || phases.back() != report.phase) phases.push_back(report.phase);
  return phases;
}

// Before the first word is stored the finish reads the words it is about to
// overwrite and hands them over: exactly what the controller held there.
TYPED_TEST(FinishFaults, TheBackupHoldsTheWordsAboutToBeOverwritten) {
  this->link.emulator = WithEepromOf(*this->oldEeprom, TypeParam::Controller());
  SharedState state = this->prepared;
  ScriptedOperator p;
  Console console(state.Link, this->link);
  std::vector<EepromBackup> saved;
  FinishRequest request = TypeParam::Request(this->folder, TypeParam::kSecond);
  request.SaveBackup = [&](const EepromBackup& backup) {
    saved.push_back(backup);
    return BackupSaveResult{true, "/backups/eeprom-backup.json", {}};
  };
  ASSERT_EQ(TypeParam::Finish(state, console, p, request), FinishResult::Done) << p.LastStatus();
  ASSERT_EQ(saved.size(), 1u);
  const EepromBackup& backup = saved[0];
  EXPECT_EQ(backup.Created.Year, TypeParam::kSecond.Year);
  EXPECT_EQ(backup.Created.Second, TypeParam::kSecond.Second);
  EXPECT_EQ(backup.SlotCount, state.Rack.SlotCount);
  // Every word as the controller held it, at its place; the firmware's
  // words that name the controller and every place the write stores.
  const ImageWordCounts incoming = StateImageWordCounts(state);
  std::set<std::pair<int, int>> places;
  for (const EepromRun& run : backup.Blocks) {
    SCOPED_TRACE("run of block " + std::to_string(run.Block));
    for (std::size_t k = 0; k < run.Words.size(); ++k) {
      const std::size_t offset = static_cast<std::size_t>(run.Address) + 4 * k;
      const std::pair<int, int> place{run.Block + static_cast<int>(offset / 256), static_cast<int>(offset % 256)};
      places.insert(place);
      ASSERT_EQ(run.Words[k], this->oldEeprom->ReadLong(place.first, place.second)) << k;
    }
  }
  EXPECT_TRUE(places.contains({0, 0}) && places.contains({0, 4}));
  for (std::size_t k = 0; k < incoming.Block0; ++k) EXPECT_TRUE(places.contains({0, 40 + 4 * static_cast<int>(k)}));
  for (std::size_t k = 0; k < incoming.Block1; ++k) EXPECT_TRUE(places.contains({1, 4 * static_cast<int>(k)}));
  for (std::size_t k = 0; k < incoming.Block2; ++k)
    EXPECT_TRUE(places.contains({2 + static_cast<int>(k / 64), 4 * static_cast<int>(k % 64)})) << k;
  EXPECT_NE(
      std::find(p.statuses.begin(), p.statuses.end(), "EEPROM backup saved: /backups/eeprom-backup.json"),
      p.statuses.end());
  EXPECT_EQ(PhasesOf(p), (std::vector<std::string>{PhaseConnect, PhaseBackup, PhaseWrite, PhaseReadBack}));
  EXPECT_TRUE(TypeParam::ReadBack(*this->link.emulator).SameSettings(this->fresh));
}

// A backup that cannot be kept stops the finish after the reads: nothing is
// stored, and the message names the path and the reason.
TYPED_TEST(FinishFaults, ABackupThatCannotBeSavedStopsTheFinishBeforeAnyStore) {
  LineAlteringLink line(TypeParam::Controller());
  line.emulator = WithEepromOf(*this->oldEeprom, TypeParam::Controller());
  SharedState state = this->prepared;
  ScriptedOperator p;
  Console console(state.Link, line);
  std::size_t linesAtSave = 0;
  FinishRequest request = TypeParam::Request(this->folder, TypeParam::kSecond);
  const std::string reason = "/media/full/backups/eeprom-backup.json: No space left on device";
  request.SaveBackup = [&](const EepromBackup&) {
    linesAtSave = line.lines.size();
    return BackupSaveResult{false, "/media/full/backups/eeprom-backup.json", reason};
  };
  ASSERT_EQ(TypeParam::Finish(state, console, p, request), FinishResult::Failed);
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_NE(p.messages[0].text.find(reason), std::string::npos) << p.messages[0].text;
  EXPECT_EQ(p.messages[0].title, "Error");
  EXPECT_EQ(p.LastStatus(), p.messages[0].text);
  // The conversation ends with the backup's reads: nothing is sent after the save.
  EXPECT_GT(linesAtSave, 0u);
  EXPECT_EQ(line.lines.size(), linesAtSave);
  EXPECT_EQ(line.lines.back(), "exit");
  for (int block = 0; block < 8; ++block)
    for (int address = 0; address < 256; address += 4)
      ASSERT_EQ(line.emulator->ReadLong(block, address), this->oldEeprom->ReadLong(block, address))
          << block << "/" << address;
  EXPECT_EQ(this->FilesIn(this->folder), 0u);
  EXPECT_FALSE(state.Operation.Busy);
  EXPECT_FALSE(line.IsOpen());
  EXPECT_EQ(state.Eeprom.Validity, this->prepared.Eeprom.Validity);
}

// A fixed EDS date (SOURCE_DATE_EPOCH) is for the file alone: the EEPROM
// records when the controller was configured, by the PC clock.
TYPED_TEST(FinishFaults, TheEepromTakesTheClockAndTheEdsFileItsOwnDate) {
  this->link.emulator = WithEepromOf(*this->oldEeprom, TypeParam::Controller());
  SharedState state = this->prepared;
  ScriptedOperator p;
  Console console(state.Link, this->link);
  FinishRequest request = TypeParam::Request(this->folder, TypeParam::kSecond);
  request.EdsTime = LocalDateTime{1980, 1, 2, 3, 4, 5};
  ASSERT_EQ(TypeParam::Finish(state, console, p, request), FinishResult::Done) << p.LastStatus();

  const LocalDateTime& now = TypeParam::kSecond;
  EXPECT_EQ(this->link.emulator->ReadLong(0, 40 + 12), static_cast<std::uint32_t>(now.Year) << 16 |
                                                           static_cast<std::uint32_t>(now.Month) << 8 |
                                                           static_cast<std::uint32_t>(now.Day));
  EXPECT_EQ(this->link.emulator->ReadLong(0, 40 + 16) >> 8, static_cast<std::uint32_t>(now.Hour) << 16 |
                                                                static_cast<std::uint32_t>(now.Minute) << 8 |
                                                                static_cast<std::uint32_t>(now.Second));
  EXPECT_EQ(state.Eeprom.ConfigYear, now.Year);
  EXPECT_EQ(state.Eeprom.ConfigSecond, now.Second);

  ASSERT_EQ(this->FilesIn(this->folder), 1u);
  std::ifstream in(std::filesystem::directory_iterator(this->folder)->path(), std::ios::binary);
  const std::string eds((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(eds.find("01-02-1980"), std::string::npos);
  const std::string clockDate =
      PaddedDecimal(now.Month) + "-" + PaddedDecimal(now.Day) + "-" + PaddedDecimal(now.Year, 4);
  EXPECT_EQ(eds.find(clockDate), std::string::npos);
}

}  // namespace
}  // namespace fieldset
