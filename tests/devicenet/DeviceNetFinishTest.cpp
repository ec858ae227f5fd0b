// The DeviceNet finish against the in-process controller: the EEPROM write,
// the EDS file, and what a later Connect finds of it.

#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "devicenet/AssemblyEditor.h"
#include "devicenet/ConnectionSettings.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "devicenet/UserAssemblies.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "support/EdsRules.h"
#include "support/EmulatorLink.h"
#include "support/FaultSweep.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;
using testing::SixteenEach;

// Fixed clock so the EDS file's date is reproducible.
const LocalDateTime kNow{2026, 3, 14, 9, 26, 53};
// Status shown when the EDS file was produced.
const char* kEdsOk = "Produce .EDS file is OK";

// Outputs: 16 digital outputs (slot 0), 4 analog outputs (slot 2).
// Inputs: 32 digital inputs (slot 1), 8 analog inputs (slot 3).
sim::EmulatorConfig Controller() {
  auto config = FastConfig(4, {"PX12", "PX03", "PX02", "PX01"});
  config.application = sim::Application::DeviceNet;
  config.nodeId = 23;
  return config;
}

struct FinishFixture : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  // Emulated link to the controller; tests replace its emulator to vary how the controller
  // behaves.
  EmulatorLink link{Controller()};
  std::filesystem::path folder;

  void SetUp() override {
    folder = testing::FreshTestFolder("fieldset-dn-finish");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Connect as the main window does, then "Build EDS File" with DeviceNet.
  void ConnectTo(SharedState& target) {
    LoadBaudRateText(target, Application::DeviceNet);
    target.Session.SelectedApplication = Application::DeviceNet;
    // The console works on the link part of target, not of the fixture's state.
    Console console(target.Link, link);
    ASSERT_EQ(Connect(target, console, person, 1), OperationResult::Done) << person.LastStatus();
    ASSERT_EQ(ChooseConfigurationRoad(target), ConfigurationRoad::DeviceNet);
  }

  // Online unless offline is asked; port, folder, clock and texts are fixed.
  FinishRequest Request(bool offline = false) {
    return {.Online = !offline,
            .PortNumber = 1,
            .EdsFolder = folder,
            .Now = kNow,
            .Description = "Line 4 dosing rack",
            .Author = "Commissioning"};
  }

  FinishResult Finish(bool offline = false) {
    // A new console over the fixture's state and link for each finish.
    Console console(state.Link, link);
    return FinishDeviceNet(state, console, person, Request(offline));
  }

  // The name follows the state's node id, so it is taken after Connect.
  std::filesystem::path EdsFile() const { return folder / DeviceNetEdsFileName(state); }
  std::size_t EdsFilesWritten() const {
    // Counts entries in the folder; zero means no file was left behind.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  // The default assemblies and connection choices, as Next and the
  // connection window leave them.
  void DefaultConfiguration() {
    AssemblyEditor editor(state, false);
    editor.Open();
    editor.Next();
    ConnectionSettings connections(state);
    connections.Open();
    // Poll produces input item 1; the result is not checked here.
    connections.SelectProduced(ConnectionPoll, 1);
  }
};

const char* EndName(sim::EditorEnd end) {
  // Parameter names used as test suffixes.
  return end == sim::EditorEnd::Close ? "Close" : end == sim::EditorEnd::Next ? "Next" : "Wrap";
}

// The controller's long editor closes, goes on or wraps round after the last
// long of a block; the longest image crosses five block edges.
struct FinishAcrossBlocks : FinishFixture, ::testing::WithParamInterface<sim::EditorEnd> {
  // Controller configured with this instance's editor end.
  sim::EmulatorConfig Ending() const {
    auto config = Controller();
    config.editorEnd = GetParam();
    return config;
  }
  void SetUp() override {
    FinishFixture::SetUp();
    // Replaces the emulator before anything is sent, so Connect meets the chosen editor end.
    link.Replace(Ending());
  }
  // Sixteen hand-made assemblies each way: 327 words of block 2.
  void LongestConfiguration() {
    AssemblyEditor editor(state, false);
    editor.Open();
    SixteenEach(editor);
    editor.Next();
    ConnectionSettings connections(state);
    connections.Open();
    connections.SelectProduced(ConnectionPoll, 3);
  }
};

// Each test runs once per editor end: Close, Next and Wrap.
INSTANTIATE_TEST_SUITE_P(EditorEnds, FinishAcrossBlocks,
                         ::testing::Values(sim::EditorEnd::Close, sim::EditorEnd::Next, sim::EditorEnd::Wrap),
                         [](const auto& info) { return std::string(EndName(info.param)); });

TEST_P(FinishAcrossBlocks, LongestImageIsStoredAndComesBackAtTheNextConnect) {
  ConnectTo(state);
  AssemblyEditor editor(state, false);
  editor.Open();
  SixteenEach(editor);
  // SixteenEach leaves sixteen output and sixteen input assemblies.
  ASSERT_EQ(state.Settings.RxPdoCount, 16);
  ASSERT_EQ(state.Settings.TxPdoCount, 16);
  editor.Next();
  ConnectionSettings connections(state);
  connections.Open();
  ASSERT_FALSE(connections.SelectProduced(ConnectionPoll, 3));
  ASSERT_FALSE(connections.SelectProduced(ConnectionCosCyclic, 17));  // INPUT  17(DI,App.02)
  connections.SelectConsumed(ConnectionPoll, 5);
  connections.SelectDefault(2);
  // Copies of the tables as built, to compare after the next Connect.
  const PdoTable outputs = state.Settings.RxPdoTable;
  const PdoTable inputs = state.Settings.TxPdoTable;
  // Emptied so later checks see only what the finish sent and showed.
  person.messages.clear();
  link.writes.clear();

  ASSERT_EQ(Finish(), FinishResult::Done) << person.LastStatus();
  EXPECT_TRUE(person.messages.empty());
  EXPECT_EQ(person.LastStatus(), kEdsOk);
  EXPECT_FALSE(state.Operation.Busy);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
  // Both sides were hand-made; the flags must read 3 after the finish.
  EXPECT_EQ(state.Settings.UserDefinedFlags, 3);
  // 327 words at 4 bytes give 1308; at 64 words per block they fill block 2 and run into block 7.
  EXPECT_EQ(state.Eeprom.Block2Size, 1308);  // 327 words, blocks 2 to 7
  EXPECT_TRUE(std::filesystem::exists(EdsFile())) << EdsFile();

  const std::vector<std::string> lines = link.SentLines();
  // The write starts once the controller is named and what it replaces is
  // read: the marker goes in as 0 first.
  const std::vector<std::string> start{"use eeprom", "block 0", "el 40", "0"};
  EXPECT_NE(std::search(lines.begin(), lines.end(), start.begin(), start.end()), lines.end());
  // The session ends with exit and leaves the controller at its top level.
  EXPECT_EQ(lines.back(), "exit");
  EXPECT_EQ(link.emulator->Level(), sim::ConsoleLevel::Top);
  // Block 0 holds its image as longs from address 40, 4 bytes apart.
  for (std::size_t i = 0; i < state.Eeprom.Block0Image.size(); ++i)
    EXPECT_EQ(link.emulator->ReadLong(0, 40 + 4 * static_cast<int>(i)), state.Eeprom.Block0Image[i])
        << "block 0 word " << i;
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_EQ(link.emulator->ReadLong(1, 4 * static_cast<int>(i)), state.Eeprom.Block1Image[i]) << "block 1 word " << i;
  ASSERT_EQ(state.Eeprom.Block2ImageCopy.size(), 327u);
  // Word i sits in block 2 + i / 64 at address 4 * (i % 64): word 300 is in block 6 at address
  // 176.
  for (std::size_t i = 0; i < 327; ++i)
    EXPECT_EQ(link.emulator->ReadLong(2 + static_cast<int>(i / 64), 4 * static_cast<int>(i % 64)),
              state.Eeprom.Block2ImageCopy[i])
        << "block-2 chain word " << i;

  // A new run of the program: Connect, "Build EDS File", the editor, Next, the connection window.
  SharedState again;
  // A fresh state connecting to the same emulator, as a new run of the program would.
  ConnectTo(again);
  EXPECT_EQ(again.Eeprom.Validity, ImageValidity::Usable);
  AssemblyEditor reopened(again, false);
  // The restored tables must open without messages.
  EXPECT_TRUE(reopened.Open().Messages.empty());
  EXPECT_EQ(reopened.Mode(Side::Output), AssemblyMode::UserDefined);
  EXPECT_EQ(reopened.Mode(Side::Input), AssemblyMode::UserDefined);
  ASSERT_EQ(again.Settings.RxPdoCount, 16);
  ASSERT_EQ(again.Settings.TxPdoCount, 16);
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(again.Settings.RxPdoTable[k].MapCount, outputs[k].MapCount) << "output " << k;
    EXPECT_EQ(again.Settings.RxPdoTable[k].Mapping, outputs[k].Mapping) << "output " << k;
    EXPECT_EQ(again.Settings.TxPdoTable[k].MapCount, inputs[k].MapCount) << "input " << k;
    EXPECT_EQ(again.Settings.TxPdoTable[k].Mapping, inputs[k].Mapping) << "input " << k;
  }
  reopened.Next();
  ConnectionSettings restored(again);
  EXPECT_TRUE(restored.Open().empty());
  const ConnectionControls& c = restored.Controls();
  // Poll 3, strobe unused, COS/cyclic 17, as selected before the finish.
  EXPECT_EQ(c.ProducedShown, (std::array<int, ConnectionKinds>{3, 0, 17}));
  EXPECT_EQ(c.ConsumedShown[ConnectionPoll], 5);
  EXPECT_EQ(c.DefaultOption, 2);
}

TEST_P(FinishAcrossBlocks, FailureAtAnyLineOfACrossingIsATimeoutAndClaimsNothing) {
  ConnectTo(state);
  LongestConfiguration();
  // The state before any finish, restored for every swept run.
  const SharedState prepared = state;
  // The EEPROM as it was before the clean finish; every swept run starts from it.
  const auto erased = testing::WithEepromOf(*link.emulator, Ending());
  link.writes.clear();
  // A clean finish records the lines the write sends; its file is then removed.
  ASSERT_EQ(Finish(), FinishResult::Done) << person.LastStatus();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The crossings of the write: the store at address 252, the "." that
  // closes an editor still open after it, "block N" and "el 0" (lines
  // counted from 1, as the controller counts them).
  const std::vector<std::string> lines = link.SentLines();
  // A typed value line starts with a digit or a minus sign.
  const auto typed = [](const std::string& line) {
    return !line.empty() && (std::isdigit(static_cast<unsigned char>(line.front())) || line.front() == '-');
  };
  std::vector<std::size_t> crossingLines;
  std::size_t crossings = 0;
  // k starts at 2 so lines[k - 2] exists; only switches to block 3 or higher that are followed by
  // "el 0" count.
  for (std::size_t k = 2; k + 1 < lines.size(); ++k) {
    if (lines[k].rfind("block ", 0) != 0 || std::stoi(lines[k].substr(6)) < 3 || lines[k + 1] != "el 0") continue;
    // An editor still open is closed with "." after the last value; otherwise the line before
    // "block" must itself be that value.
    const bool closed = lines[k - 1] == "." && typed(lines[k - 2]);
    if (!closed && !typed(lines[k - 1])) continue;
    ++crossings;
    for (std::size_t line = closed ? k - 1 : k; line <= k + 2; ++line) crossingLines.push_back(line);
  }
  ASSERT_EQ(crossings, 5u);  // blocks 3 to 7

  for (const testing::FaultKind kind : testing::kFaultKinds) {
    for (const std::size_t line : crossingLines) {
      SCOPED_TRACE(std::string(testing::FaultName(kind)) + " at line " + std::to_string(line) + " \"" +
                   lines[line - 1] + "\"");
      // Each run starts from the erased EEPROM with the fault at this line.
      link.emulator = testing::WithEepromOf(*erased, testing::WithFault(Ending(), kind, line));
      state = prepared;
      person.messages.clear();
      EXPECT_EQ(Finish(), FinishResult::Failed);
      EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"Timeout"});
      EXPECT_EQ(person.LastStatus(), "Timeout");
      EXPECT_EQ(EdsFilesWritten(), 0u);
      EXPECT_FALSE(state.Operation.Busy);
      // No swept run may leave the image marked usable.
      EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
      // The image marker goes in last: the controller holds no configuration.
      EXPECT_NE(link.emulator->ReadLong(0, 40) >> 16, 436u);
    }
  }
}

TEST_F(FinishFixture, SilenceDuringTheWriteIsATimeoutAndWritesNoFile) {
  // Erased EEPROM: the configuration read is not valid, and stays so.
  ConnectTo(state);
  DefaultConfiguration();
  // Silence from the first line, or partway through the write.
  for (const std::size_t silentFrom : {1u, 20u, 40u}) {
    SCOPED_TRACE(silentFrom);
    auto config = Controller();
    config.silentAfter = silentFrom;  // counted from the first line of the finish
    // A new erased controller each round, falling silent from that line.
    link.Replace(config);
    person.messages.clear();

    EXPECT_EQ(Finish(), FinishResult::Failed);
    EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"Timeout"});
    EXPECT_EQ(person.LastStatus(), "Timeout");
    EXPECT_FALSE(std::filesystem::exists(EdsFile()));
    EXPECT_EQ(EdsFilesWritten(), 0u);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(state.Operation.Busy);
    // The state's image stays unusable, as read at Connect.
    EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
  }
}

TEST_F(FinishFixture, UnwritableFolderIsReportedAndNeverCalledProduced) {
  ConnectTo(state);
  DefaultConfiguration();
  // A subfolder that does not exist, so the file cannot be written.
  folder /= "no such folder";
  // Online runs first; the EEPROM checks after the loop rely on that run.
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    person.messages.clear();
    person.statuses.clear();
    // Both modes report a file failure, although online the EEPROM write went through.
    EXPECT_EQ(Finish(offline), FinishResult::FileFailed);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_NE(person.messages[0].text.find("no such folder"), std::string::npos) << person.messages[0].text;
    // The status tells whether the EEPROM was written besides the failed file.
    EXPECT_EQ(person.LastStatus(), offline ? EdsFailedStatus : EepromWrittenEdsFailedStatus);
    EXPECT_EQ(person.messages[0].statusShown, person.LastStatus());  // before the message box opens
    // No status along the way may claim the file was produced.
    for (const auto& status : person.statuses) EXPECT_NE(status, kEdsOk);
    EXPECT_FALSE(state.Operation.Busy);
    EXPECT_FALSE(link.IsOpen());
  }
  // Online the EEPROM was written all the same.
  EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_EQ(link.emulator->ReadLong(0, 40) >> 16, 436u);
}

TEST_F(FinishFixture, OfflineWritesOnlyTheFile) {
  ConnectTo(state);
  DefaultConfiguration();
  state.Settings.UserDefinedFlags = 2;
  state.DeviceNet.NextUserDefinedFlags = 0;
  // Opens so far; offline must not open the port again.
  const int opens = link.opens;
  link.writes.clear();
  ASSERT_EQ(Finish(true), FinishResult::Done);
  EXPECT_EQ(person.LastStatus(), kEdsOk);
  EXPECT_EQ(link.opens, opens);
  EXPECT_TRUE(link.writes.empty());
  // The flags stay as they were, although the next value differs.
  EXPECT_EQ(state.Settings.UserDefinedFlags, 2);
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
  std::ifstream file(EdsFile(), std::ios::binary);
  std::string first;
  std::getline(file, first);
  // The first line ends in "\r" because getline splits only on "\n" and the file uses CRLF.
  EXPECT_EQ(first, "$ ORVANT-DNS Electronic Data Sheet\r");
}

struct PortCase {
  const char* name;
  std::uint8_t port;
  PortOpenResult open;
  FinishResult result;
  const char* message;
  // nullptr means no status may be shown at all; an empty string means the status is set to empty
  // text.
  const char* status;  // nullptr: left alone
};

class FinishPort : public FinishFixture, public ::testing::WithParamInterface<PortCase> {};

TEST_P(FinishPort, OpenFailureEndsTheFinishBeforeAnythingIsSent) {
  const PortCase& c = GetParam();
  ConnectTo(state);
  DefaultConfiguration();
  person.statuses.clear();
  // The emulated port open returns the case's result.
  link.openResult = c.open;
  link.writes.clear();
  Console console(state.Link, link);
  FinishRequest request = Request();
  // Port 0 is the case where the PC has no port, as the last case's message shows.
  request.PortNumber = c.port;
  EXPECT_EQ(FinishDeviceNet(state, console, person, request), c.result);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, c.message);
  if (c.status) {
    EXPECT_EQ(person.LastStatus(), c.status);
  } else {
    EXPECT_TRUE(person.statuses.empty());
  }
  // Nothing may be sent when the open fails.
  EXPECT_TRUE(link.writes.empty());
  EXPECT_FALSE(state.Operation.Busy);
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_EQ(EdsFilesWritten(), 0u);
}

// A port in use or failing otherwise gives Failed with a status; a missing port or none at all
// gives NotStarted and shows no status.
INSTANTIATE_TEST_SUITE_P(
    Ports, FinishPort,
    ::testing::Values(
        PortCase{"InUse",
                 3,
                 {PortOpenResult::Status::InUse, "", {}},
                 FinishResult::Failed,
                 "COM 3 has been occupied",
                 "COM 3 has been occupied"},
        PortCase{"OtherError",
                 3,
                 {PortOpenResult::Status::OtherError, "Permission denied", {}},
                 FinishResult::Failed,
                 "Permission denied",
                 ""},
        PortCase{"Missing",
                 3,
                 {PortOpenResult::Status::NotFound, "", {}},
                 FinishResult::NotStarted,
                 "Can't open COM 3!",
                 nullptr},
        PortCase{"NoPortAtAll",
                 0,
                 {},
                 FinishResult::NotStarted,
                 "No COM port was found on this PC. Attach the controller's cable and restart the program.",
                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The format chosen reaches the file in both finishes; the report comes back.
TEST_F(FinishFixture, StrictFormatReachesTheFile) {
  for (const bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    // Connect again each round so both modes start from the same state.
    ConnectTo(state);
    DefaultConfiguration();
    EdsWriteReport report;
    FinishRequest request = Request(offline);
    // A description with non-ASCII UTF-8 bytes, which the strict format must turn into plain text.
    request.Description =
        "Gr\xC3\xBC\xC3\x9F"
        "e";
    request.Format = EdsFormat::Strict;
    // The finish fills the report; TextChanged records that the description was rewritten.
    request.EdsReport = &report;
    Console console(state.Link, link);
    ASSERT_EQ(FinishDeviceNet(state, console, person, request), FinishResult::Done) << person.LastStatus();
    const std::string text = testing::FileText(EdsFile());
    // The strict file must pass the EDS rules checker with nothing reported.
    EXPECT_TRUE(testing::CheckOdvaEds(text).empty()) << testing::Describe(testing::CheckOdvaEds(text));
    // The rewritten description stands on its own comment line.
    EXPECT_NE(text.find("\r\n$Grusse\r\n"), std::string::npos);
    EXPECT_TRUE(report.TextChanged);
  }
}

TEST_F(FinishFixture, SecondStartWhileBusyDoesNothing) {
  ConnectTo(state);
  DefaultConfiguration();
  // An operation is already running.
  state.Operation.Busy = true;
  link.writes.clear();
  EXPECT_EQ(Finish(), FinishResult::NotStarted);
  // The rejected call leaves Busy set for the running operation.
  EXPECT_TRUE(state.Operation.Busy);
  EXPECT_TRUE(link.writes.empty());
  EXPECT_TRUE(person.messages.empty());
}

}  // namespace
}  // namespace fieldset
