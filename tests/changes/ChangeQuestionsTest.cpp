// The change list each write to the controller puts to the person, asked
// inside the operations (both finishes, Restore EEPROM, Reset EEPROM) once
// the reads are done: "Write" goes on exactly as the write did without the
// question, "Cancel" sends nothing more, takes no backup and leaves the
// EEPROM and the state as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "canopen/CanopenFinish.h"
#include "canopen/CanopenParameters.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"
#include "changes/ChangeQuestions.h"
#include "devicenet/AssemblyEditor.h"
#include "devicenet/ConnectionSettings.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "link/RestoreOperation.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

using Eeprom = std::map<std::pair<int, int>, std::uint32_t>;  // (block, address) -> long

Eeprom Snapshot(const sim::ControllerEmulator& emulator) {
  Eeprom all;
  for (int block = 0; block < 16; ++block)
    for (int address = 0; address < 256; address += 4)
      all[{block, address}] = emulator.ReadLong(block, address);
  return all;
}

// What the write changes in the state it would otherwise leave alone.
struct StoredState {
  std::vector<std::uint32_t> block0, block1, block2;
  int configValid = 0;
  bool rackKnown = false;
  std::uint8_t userDefinedFlags = 0;
  friend bool operator==(const StoredState&, const StoredState&) = default;
};

StoredState Stored(const SharedState& state) {
  return {state.Eeprom.Block0Image,     state.Eeprom.Block1Image,
          state.Eeprom.Block2ImageCopy, (state.Eeprom.Validity == ImageValidity::Usable ? 1 : 0),
          state.Rack.RackKnown,         state.Settings.UserDefinedFlags};
}

enum class Question { None, Write, Cancel };

struct WriteRun {
  int result = -1;  // the operation's result, as an int of its own enum
  std::string sentByWrite;
  std::string sentAfterQuestion;
  Eeprom before, after;
  StoredState stateBefore, stateAfter;
  int backupsTaken = 0;
  std::vector<std::vector<std::string>> lists;
  std::string status;
  bool busy = false;
  bool open = false;
};

class ChangeQuestionRig {
 public:
  explicit ChangeQuestionRig(sim::Application app) {
    auto config = FastConfig(4, {"PX05", "SX105", "PX02", "-"});
    config.nodeId = 5;
    config.application = app;
    link = std::make_unique<EmulatorLink>(config);
    application = app == sim::Application::Canopen ? Application::CANopen : Application::DeviceNet;
  }

  void Connect() {
    LoadBaudRateText(state, application);
    state.Session.SelectedApplication = application;
    Console console(state.Link, *link);
    ASSERT_EQ(fieldset::Connect(state, console, person, 1), OperationResult::Done) << person.LastStatus();
  }

  // The CANopen window as it opens, then its Finish with this heartbeat.
  FinishResult CanopenFinish(const char* heartbeat, const DescribeChangesFunction& describe = nullptr) {
    EXPECT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::Canopen);
    GenerateDefaultPdos(state, Direction::Receive);
    GenerateDefaultPdos(state, Direction::Transmit);
    LoadCanopenParameters(state);
    PrepareErrorSettings(state);
    CanopenParameterInput input;
    input.Heartbeat = true;
    input.HeartbeatText = heartbeat;
    input.GuardTimeText = "0";
    input.LifeFactorText = "0";
    input.SyncWindowText = "0";
    const CanopenParameterCheck check = ValidateCanopenParameters(input);
    EXPECT_TRUE(check.Ok()) << check.Message;
    ApplyCanopenParameters(state, check);
    Console console(state.Link, *link);
    return FinishPDO(state, console, person, Request(describe));
  }

  // The editor's Next and the connection window with this default connection, then its Finish.
  FinishResult DeviceNetFinish(int defaultConnection, const DescribeChangesFunction& describe = nullptr) {
    EXPECT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::DeviceNet);
    AssemblyEditor editor(state, false);
    editor.Open();
    editor.Next();
    ConnectionSettings connections(state);
    connections.Open();
    connections.SelectDefault(defaultConnection);
    Console console(state.Link, *link);
    return FinishDeviceNet(state, console, person, Request(describe));
  }

  FinishRequest Request(const DescribeChangesFunction& describe) {
    FinishRequest request{.Online = true, .PortNumber = 1, .EdsFolder = {}, .Now = kNow};
    request.EdsFolder = testing::FreshTestFolder("fieldset-change-questions");
    request.SaveBackup = CountingSaver();
    request.DescribeChanges = describe;
    return request;
  }

  SaveBackupFunction CountingSaver() {
    return [this](const EepromBackup&) {
      ++backupsTaken;
      return BackupSaveResult{true, "/backups/b.json", {}};
    };
  }

  // The whole EEPROM as fieldset-cli backup takes it, for the rack connected.
  EepromBackup Backup() {
    EepromBackup backup = BackupHeader(state, kNow);
    for (int block = 0; block < 8; ++block) {
      EepromRun run{block, 0, {}};
      for (int address = 0; address < 256; address += 4)
        run.Words.push_back(link->emulator->ReadLong(block, address));
      backup.Blocks.push_back(run);
    }
    return backup;
  }

  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;
  Application application;
  int backupsTaken = 0;
  EepromBackup backup;  // Restore EEPROM's
};

struct WriteCase {
  const char* name;
  sim::Application app;
  // What the person did before: a configuration stored and read back (the
  // restore's backup taken of it first), so that the write changes it.
  std::function<void(ChangeQuestionRig&)> before;
  // The write, with the question's list or none; its result as an int.
  std::function<int(ChangeQuestionRig&, const DescribeChangesFunction&)> write;
  // The list the windows hand to the write.
  std::function<DescribeChangesFunction(ChangeQuestionRig&)> list;
  // What the person sees.
  std::vector<std::string> lines;
  int cancelled;
};

void StoreHeartbeat(ChangeQuestionRig& r, const char* heartbeat) {
  r.Connect();
  ASSERT_EQ(r.CanopenFinish(heartbeat), FinishResult::Done) << r.person.LastStatus();
  r.Connect();
}

const WriteCase kWrites[] = {
    {"CANopen finish",
     sim::Application::Canopen,
     [](ChangeQuestionRig& r) { StoreHeartbeat(r, "0"); },
     [](ChangeQuestionRig& r, const DescribeChangesFunction& d) { return int(r.CanopenFinish("1000", d)); },
     [](ChangeQuestionRig&) { return FinishChangeList(Application::CANopen); },
     // The first write to an erased controller sized block 1 as a + 12; a
     // write over a kept configuration keeps that size, so no word changes
     // that no setting explains.
     {"Heartbeat: 0 \u2192 1000 ms"},
     int(FinishResult::Cancelled)},
    {"DeviceNet finish",
     sim::Application::DeviceNet,
     [](ChangeQuestionRig& r) {
       r.Connect();
       ASSERT_EQ(r.DeviceNetFinish(0), FinishResult::Done) << r.person.LastStatus();
       r.Connect();
     },
     [](ChangeQuestionRig& r, const DescribeChangesFunction& d) { return int(r.DeviceNetFinish(2, d)); },
     [](ChangeQuestionRig&) { return FinishChangeList(Application::DeviceNet); },
     {"Default connection: Poll \u2192 COS"},
     int(FinishResult::Cancelled)},
    {"Restore EEPROM",
     sim::Application::Canopen,
     [](ChangeQuestionRig& r) {
       StoreHeartbeat(r, "0");
       r.backup = r.Backup();
       StoreHeartbeat(r, "1000");
     },
     [](ChangeQuestionRig& r, const DescribeChangesFunction& d) {
       Console console(r.state.Link, *r.link);
       RestoreRequest request;
       request.PortNumber = 1;
       request.DescribeChanges = d;
       request.SaveBackup = r.CountingSaver();
       request.Now = kNow;
       return int(RestoreEeprom(r.state, console, r.person, r.backup, request).Result);
     },
     [](ChangeQuestionRig& r) { return RestoreChangeList(r.backup); },
     {"Heartbeat: 1000 \u2192 0 ms"},
     int(OperationResult::Cancelled)},
    {"Reset EEPROM",
     sim::Application::Canopen,
     [](ChangeQuestionRig& r) { StoreHeartbeat(r, "1000"); },
     [](ChangeQuestionRig& r, const DescribeChangesFunction& d) {
       Console console(r.state.Link, *r.link);
       return int(ResetEeprom(r.state, console, r.person, 1, r.CountingSaver(), kNow, d));
     },
     [](ChangeQuestionRig&) { return ResetChangeList(); },
     {"the whole configuration is erased"},
     int(OperationResult::Cancelled)},
};

WriteRun RunWrite(const WriteCase& c, Question question) {
  ChangeQuestionRig r(c.app);
  c.before(r);
  WriteRun run;
  if (::testing::Test::HasFatalFailure()) return run;
  run.before = Snapshot(*r.link->emulator);
  run.stateBefore = Stored(r.state);
  r.backupsTaken = 0;
  r.person = {};
  r.person.answers = {true};  // Reset EEPROM's own question
  r.person.changeAnswers = {question == Question::Write ? testing::kWrite : testing::kCancel};
  std::size_t sentAtQuestion = 0;
  r.person.atChangeList = [&](const std::vector<std::string>&) { sentAtQuestion = r.link->Sent().size(); };
  r.link->writes.clear();
  run.result = c.write(r, question == Question::None ? nullptr : c.list(r));
  run.sentByWrite = r.link->Sent();
  if (!r.person.changeLists.empty()) run.sentAfterQuestion = r.link->Sent().substr(sentAtQuestion);
  run.after = Snapshot(*r.link->emulator);
  run.stateAfter = Stored(r.state);
  run.backupsTaken = r.backupsTaken;
  run.lists = r.person.changeLists;
  run.status = r.person.LastStatus();
  run.busy = r.state.Operation.Busy;
  run.open = r.link->IsOpen();
  return run;
}

TEST(ChangeQuestion, WriteGoesOnExactlyAsTheWriteWithoutTheQuestion) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    const WriteRun plain = RunWrite(c, Question::None);
    const WriteRun written = RunWrite(c, Question::Write);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(plain.lists.empty());
    EXPECT_EQ(written.lists, std::vector<std::vector<std::string>>{c.lines});
    EXPECT_NE(written.result, c.cancelled);
    EXPECT_EQ(written.result, plain.result);
    EXPECT_EQ(written.sentByWrite, plain.sentByWrite);  // line for line
    EXPECT_EQ(written.after, plain.after);
    EXPECT_NE(written.after, written.before);
    EXPECT_EQ(written.backupsTaken, plain.backupsTaken);
    EXPECT_EQ(written.status, plain.status);
  }
}

TEST(ChangeQuestion, CancelSendsNothingAfterTheReadsAndLeavesEverythingAsItWas) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    const WriteRun cancelled = RunWrite(c, Question::Cancel);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(cancelled.lists, std::vector<std::vector<std::string>>{c.lines});
    EXPECT_EQ(cancelled.result, c.cancelled);
    EXPECT_EQ(cancelled.sentAfterQuestion, "");
    EXPECT_EQ(cancelled.after, cancelled.before);
    EXPECT_EQ(cancelled.stateAfter, cancelled.stateBefore);
    EXPECT_EQ(cancelled.backupsTaken, 0);
    EXPECT_EQ(cancelled.status, WriteCancelledStatus);
    EXPECT_FALSE(cancelled.busy);
    EXPECT_FALSE(cancelled.open);
  }
}

// A list that has nothing to say is still put to the person: the write may
// be a mistake all the same (another controller than meant).
TEST(ChangeQuestion, AnUnchangedConfigurationIsStillAskedAbout) {
  ChangeQuestionRig r(sim::Application::Canopen);
  // Twice: the second write sizes block 1 as every later one does.
  StoreHeartbeat(r, "1000");
  StoreHeartbeat(r, "1000");
  ASSERT_FALSE(HasFatalFailure());
  r.person.changeAnswers = {testing::kCancel};
  EXPECT_EQ(r.CanopenFinish("1000", FinishChangeList(Application::CANopen)), FinishResult::Cancelled);
  EXPECT_EQ(r.person.changeLists, std::vector<std::vector<std::string>>{{}});
}

}  // namespace
}  // namespace fieldset

namespace fieldset {
namespace {

// The list is made from what the controller holds when the write starts,
// not from what Connect read: a controller erased from elsewhere since is
// listed as it is, with the note that it changed.
TEST(ChangeQuestion, TheListIsReadWhenTheWriteStartsAndSaysTheControllerChanged) {
  ChangeQuestionRig r(sim::Application::Canopen);
  StoreHeartbeat(r, "1000");
  ASSERT_FALSE(HasFatalFailure());
  // Another program erases the stored configuration.
  for (int address = 40; address < 120; address += 4) r.link->emulator->WriteLong(0, address, 0);
  r.person.changeAnswers = {testing::kCancel};
  EXPECT_EQ(r.CanopenFinish("1000", FinishChangeList(Application::CANopen)), FinishResult::Cancelled);
  ASSERT_EQ(r.person.changeLists.size(), 1u);
  const std::vector<std::string>& lines = r.person.changeLists[0];
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "The controller changed since Connect: the stored configuration");
  EXPECT_EQ(lines[1], "no stored configuration");
  // What the write stores follows, as against an erased controller.
  EXPECT_EQ(lines[2], "Application: none \xE2\x86\x92 CANopen");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Heartbeat: none \xE2\x86\x92 1000 ms"), lines.end());
}

// A rack that is not the one Connect read is refused before anything is
// asked or written: the configuration was made for other modules.
TEST(ChangeQuestion, ARackOtherThanConnectReadIsRefused) {
  ChangeQuestionRig r(sim::Application::Canopen);
  StoreHeartbeat(r, "1000");
  ASSERT_FALSE(HasFatalFailure());
  auto other = FastConfig(4, {"PX05", "SX101", "PX02", "-"});
  other.nodeId = 5;
  other.application = sim::Application::Canopen;
  r.link->Replace(other);
  const Eeprom before = Snapshot(*r.link->emulator);
  r.person.changeAnswers = {testing::kWrite};
  r.backupsTaken = 0;
  EXPECT_EQ(r.CanopenFinish("2000", FinishChangeList(Application::CANopen)), FinishResult::Failed);
  EXPECT_TRUE(r.person.changeLists.empty());
  EXPECT_EQ(r.person.MessageTexts(), (std::vector<std::string>{
                                         "The rack differs from the one Connect read in slot 1: Connect read "
                                         "SX105, the controller has SX101. Nothing was written; Connect again."}));
  EXPECT_EQ(Snapshot(*r.link->emulator), before);
  EXPECT_EQ(r.backupsTaken, 0);
  EXPECT_FALSE(r.state.Operation.Busy);
  EXPECT_FALSE(r.link->IsOpen());
}

// A write cut part-way keeps "Timeout" and says beside it what it left
// behind and which backup puts it back; that backup, restored, gives the
// EEPROM back byte for byte.
TEST(ChangeQuestion, AWriteCutPartWayNamesTheBackupThatPutsItBack) {
  for (const std::size_t cut : {20u, 45u, 70u}) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " lines of the write");
    ChangeQuestionRig r(sim::Application::Canopen);
    StoreHeartbeat(r, "1000");
    ASSERT_FALSE(HasFatalFailure());
    const Eeprom before = Snapshot(*r.link->emulator);
    // The line goes when the write has sent `cut` lines (the controller,
    // the same EEPROM, counts lines afresh from the question on).
    r.person.changeAnswers = {testing::kWrite};
    r.person.atChangeList = [&](const std::vector<std::string>&) {
      auto config = r.link->emulator->Config();
      config.hangupAfter = cut;
      r.link->Replace(config);
    };
    std::vector<EepromBackup> kept;
    FinishRequest request = r.Request(FinishChangeList(Application::CANopen));
    request.SaveBackup = [&](const EepromBackup& backup) {
      kept.push_back(backup);
      return BackupSaveResult{true, "/backups/eeprom-backup-node5.json", {}};
    };
    Console console(r.state.Link, *r.link);
    // A finish that changes the output error settings too, so the write is long.
    r.state.Rack.SlotTable[0].ErrorMode[0] = 0x0F;
    EXPECT_EQ(FinishPDO(r.state, console, r.person, request), FinishResult::Failed);
    ASSERT_EQ(r.person.messages.size(), 1u);
    EXPECT_EQ(r.person.messages[0].text, "Timeout");
    const std::string& detail = r.person.messages[0].detail;
    EXPECT_NE(detail.find("may now start without its stored configuration"), std::string::npos) << detail;
    EXPECT_NE(detail.find("/backups/eeprom-backup-node5.json"), std::string::npos) << detail;
    EXPECT_NE(detail.find("Hardware > Restore EEPROM"), std::string::npos) << detail;
    EXPECT_NE(detail.find("fieldset-cli restore /backups/eeprom-backup-node5.json --port"), std::string::npos);
    ASSERT_EQ(kept.size(), 1u);

    // The line is back: the backup restores what was there.
    auto config = r.link->emulator->Config();
    config.hangupAfter = 0;
    r.link->Replace(config);
    ASSERT_NE(Snapshot(*r.link->emulator), before);
    ScriptedOperator person;
    RestoreRequest restore;
    restore.PortNumber = 1;
    Console again(r.state.Link, *r.link);
    const RestoreResult restored = RestoreEeprom(r.state, again, person, kept[0], restore);
    ASSERT_EQ(restored.Result, OperationResult::Done) << person.LastStatus();
    EXPECT_EQ(Snapshot(*r.link->emulator), before);
  }
}

}  // namespace
}  // namespace fieldset
