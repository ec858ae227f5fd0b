// The CANopen finish against the in-process controller: the EEPROM write,
// the EDS file, failures on the way, and what a later Connect finds of it.

#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/NumberText.h"
#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenFinish.h"
#include "canopen/CanopenParameters.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "link/EepromBackup.h"
#include "link/EepromTransfer.h"
#include "modules/ChannelRanges.h"
#include "support/EdsRules.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using testing::FileText;

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};
const char* kOnlineOk = "Produce .EDS file is OK";
const char* kOfflineOk = "Produce EDS file is OK";

// Slot 0: 32 digital outputs (PX04). Slot 1: 4 analog outputs (PX02).
// Slot 2: 8 analog inputs (SX105). Slot 3: 16 digital outputs and 16 inputs (PX05).
sim::EmulatorConfig Controller() {
  auto config = FastConfig(4, {"PX04", "PX02", "SX105", "PX05"});
  config.nodeId = 5;
  return config;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What the window's entry fields and options hold when "Finish" is pressed.
struct Parameters {
  const char* name;
  CanopenParameterInput input;
  bool heartbeat;
  std::uint32_t heartbeatTime;
  std::uint32_t guardTime;
  std::uint8_t lifeFactor;
  double syncWindow;
  bool timeStamp;
};

std::ostream& operator<<(std::ostream& out, const Parameters& p) {
  return out << p.name;
}

struct CanopenFinish : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  EmulatorLink link{Controller()};
  std::filesystem::path folder;

  void SetUp() override {
    folder = testing::FreshTestFolder("fieldset-co-finish");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Connect as the main window does, "Build EDS File" with CANopen, then
  // what the CANopen window does as it opens.
  void ConnectAndOpen(SharedState& target) {
    LoadBaudRateText(target, Application::CANopen);
    target.Session.SelectedApplication = Application::CANopen;
    Console console(target.Link, link);
    ASSERT_EQ(Connect(target, console, person, 1), OperationResult::Done) << person.LastStatus();
    ASSERT_EQ(ChooseConfigurationRoad(target), ConfigurationRoad::Canopen);
    GenerateDefaultPdos(target, Direction::Receive);
    GenerateDefaultPdos(target, Direction::Transmit);
    LoadCanopenParameters(target);
    PrepareErrorSettings(target);
  }

  // "Finish" after the window accepted its entries.
  FinishResult Finish(const CanopenParameterInput& input, bool online = true) {
    const CanopenParameterCheck check = ValidateCanopenParameters(input);
    EXPECT_TRUE(check.Ok()) << check.Message;
    ApplyCanopenParameters(state, check);
    state.Settings.EdsDescription = "Line 4 dosing rack";
    state.Settings.EdsCreatedBy = "Commissioning";
    Console console(state.Link, link);
    return FinishPDO(state, console, person, {online, 1, folder, kNow});
  }

  // Ranges and output error settings that differ from every default.
  void ChooseSettings() {
    const int outputs[] = {0, 1, 0, 1};  // -10..10 V, 0..20 mA
    SetChannelRanges(state, 1, outputs);
    const int inputs[] = {1, 2, 3, 4, 5, 6, 7, 0};
    SetChannelRanges(state, 2, inputs);
    SlotRecord& digital = state.Rack.SlotTable[0];
    digital.ErrorMode = {0, 1, 255, 0};
    digital.DoErrorValue = {0xA5, 0x0F, 0x00, 0xFF};
    SlotRecord& analog = state.Rack.SlotTable[1];
    analog.ErrorMode = {1, 0, 1, 1};
    analog.AoErrorValue = {5.0f, 12.5f, -2.5f, 4.0f};
    SlotRecord& mixed = state.Rack.SlotTable[3];
    mixed.ErrorMode = {1, 0};
    mixed.DoErrorValue = {0x3C, 0x81};
  }

  std::filesystem::path EdsFile() const { return folder / CanopenEdsFileName(5); }
  std::size_t FilesIn(const std::filesystem::path& dir) const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
};

const CanopenParameterInput kHeartbeatInput{"1000", "0", "0", "2500", true, true};

TEST_F(CanopenFinish, OnlineFinishIsReadBackByTheNextConnect) {
  const Parameters cases[] = {
      {"heartbeat with time stamp", kHeartbeatInput, true, 1000, 0, 0, 2500, true},
      {"guarding, widest window",
       {"0", "300", "3", "4294967295", false, false},
       false,
       0,
       300,
       3,
       4294967295.0,
       false},
  };
  for (const Parameters& c : cases) {
    SCOPED_TRACE(c);
    state = SharedState{};
    link.emulator = std::make_unique<sim::ControllerEmulator>(Controller());
    ConnectAndOpen(state);
    ASSERT_NE(state.Eeprom.Validity, ImageValidity::Usable);  // erased EEPROM
    ChooseSettings();
    link.writes.clear();
    std::map<std::pair<int, int>, std::uint32_t> controllerBefore;
    for (int block = 0; block < 3; ++block)
      for (int address = 0; address < 256; address += 4)
        controllerBefore[{block, address}] = link.emulator->ReadLong(block, address);

    ASSERT_EQ(Finish(c.input), FinishResult::Done) << person.LastStatus();
    EXPECT_EQ(person.LastStatus(), kOnlineOk);
    EXPECT_TRUE(std::filesystem::exists(EdsFile()));
    const std::string eds = FileText(EdsFile());
    EXPECT_TRUE(Contains(eds, "Description=Line 4 dosing rack\r\n"));
    // Online the digital output error settings are described as written.
    EXPECT_TRUE(Contains(eds,
                         "[6207sub1]\r\nParameterName=Number of Outputs 1h to 8h\r\nObjectType=0x7\r\n"
                         "DataType=0x0005\r\nAccessType=rw\r\nDefaultValue=0xA5\r\n"));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(state.Operation.Busy);
    EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
    EXPECT_EQ(state.Eeprom.ConfigYear, 2026);
    EXPECT_TRUE(state.Canopen.OutputErrorBytes.empty());

    // Each editor run is closed by its own "."; the image marker goes
    // in as 0 first; every run is read back before the marker gets its
    // value in a run of its own, which is read back in turn; the console is
    // back at its top level at the end.
    // Before it, the finish names the controller and reads what it will
    // replace, typing no value.
    const std::vector<std::string> all = link.SentLines();
    const std::vector<std::string> start{"use eeprom", "block 0", "el 40", "0"};
    const auto write = std::search(all.begin(), all.end(), start.begin(), start.end());
    ASSERT_NE(write, all.end());
    for (auto line = all.begin(); line != write; ++line)
      EXPECT_FALSE(!line->empty() && (std::isdigit(static_cast<unsigned char>(line->front())) || line->front() == '-'))
          << "typed before the write: " << *line;
    const std::vector<std::string> lines(write, all.end());
    // Only the words the erased EEPROM does not hold already are typed, the
    // marker (as 0 first) among them; every word of the three images is
    // read back with "el A" and "." (nothing typed back, so the read stores
    // nothing); the marker's value goes in last, in a run of its own, and is
    // read back in turn.
    const auto images = ImageRuns(state.Eeprom.Block0Image, state.Eeprom.Block0Size / 4, state.Eeprom.Block1Image,
                                  state.Eeprom.Block1Size / 4, state.Eeprom.Block2Image, 3);
    std::size_t differing = 0;
    std::size_t imageWords = 0;
    for (const EepromRun& run : images) {
      for (std::size_t k = 0; k < run.Words.size(); ++k) {
        const bool marker = run.Block == 0 && k == 0;
        differing +=
            controllerBefore.at({run.Block, run.Address + 4 * static_cast<int>(k)}) != (marker ? 0u : run.Words[k]);
        ++imageWords;
      }
    }
    std::size_t typed = 0;
    std::size_t opened = 0;
    for (const std::string& line : lines) {
      typed += !line.empty() && (std::isdigit(static_cast<unsigned char>(line.front())) || line.front() == '-');
      opened += line.rfind("el ", 0) == 0;
    }
    EXPECT_EQ(typed, differing + 1);
    EXPECT_GE(opened, imageWords + 2);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()),
              (std::vector<std::string>{"block 0", "el 40", TrimSpaces(SignedLongText(state.Eeprom.Block0Image[0])),
                                        ".", "el 40", ".", "exit"}));

    SharedState again;
    ConnectAndOpen(again);
    EXPECT_EQ(again.Eeprom.Validity, ImageValidity::Usable);
    EXPECT_TRUE(person.messages.empty()) << person.messages[0].text;
    const CanopenParameterView view = LoadCanopenParameters(again);
    EXPECT_EQ(view.Heartbeat, c.heartbeat);
    EXPECT_EQ(view.TimeStamp, c.timeStamp);
    EXPECT_EQ(again.Canopen.HeartbeatTime, c.heartbeatTime);
    EXPECT_EQ(again.Canopen.GuardTime, c.guardTime);
    EXPECT_EQ(again.Canopen.LifeTimeFactor, c.lifeFactor);
    EXPECT_EQ(again.Canopen.SyncWindowLength, c.syncWindow);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(again.Rack.SlotTable[s].RangeCode, state.Rack.SlotTable[s].RangeCode) << s;
    // The error settings of the output bytes and channels the modules have.
    const struct {
      int slot;
      int entries;
    } outputs[] = {{0, 4}, {1, 4}, {3, 2}};
    for (const auto& o : outputs) {
      const SlotRecord& written = state.Rack.SlotTable[o.slot];
      const SlotRecord& read = again.Rack.SlotTable[o.slot];
      for (int g = 0; g < o.entries; ++g) {
        SCOPED_TRACE("slot " + std::to_string(o.slot) + " entry " + std::to_string(g));
        EXPECT_EQ(read.ErrorMode[g], written.ErrorMode[g]);
        EXPECT_EQ(read.DoErrorValue[g], written.DoErrorValue[g]);
        EXPECT_FLOAT_EQ(read.AoErrorValue[g], written.AoErrorValue[g]);
      }
    }
  }
}

TEST_F(CanopenFinish, SilenceDuringTheWriteGivesTimeoutAndNoFile) {
  ConnectAndOpen(state);
  // A first finish on a twin controller counts the lines of a whole write.
  std::size_t wholeWrite = 0;
  {
    SharedState twin = state;
    EmulatorLink other{Controller()};
    Console console(twin.Link, other);
    ASSERT_EQ(FinishPDO(twin, console, person, {true, 1, folder / "twin", kNow}), FinishResult::FileFailed);
    wholeWrite = other.emulator->CommandsReceived();
  }
  person.messages.clear();
  // The tail of a whole write: the marker, ".", its read-back "el 40", ".",
  // "exit". Before the marker is sent a lost line is a plain time-out; once
  // it is sent, the controller may hold the whole configuration; once it has
  // read back, the controller holds it.
  constexpr const char* kUnverified = UnverifiedWriteMessage;
  const struct {
    const char* where;
    std::size_t silentFrom;
    const char* message;  // nullptr: the finish succeeded
  } cases[] = {
      {"entering the EEPROM console", 3, "Timeout"},
      {"inside block 0", 10, "Timeout"},
      {"at block 1", 4 + 3 + static_cast<std::size_t>(state.Eeprom.Block0Size) / 4 + 1, "Timeout"},
      {"reading block 1 back", wholeWrite - 7 - 6 - 2, "Timeout"},
      {"opening the editor for the marker", wholeWrite - 5, "Timeout"},
      {"at the marker", wholeWrite - 4, kUnverified},
      {"at the marker's read-back", wholeWrite - 2, kUnverified},
      {"closing the editor after the read-back", wholeWrite - 1, nullptr},
      {"at the last exit", wholeWrite, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // Every case writes into the same erased EEPROM: the write stores only
    // what differs, so its lines depend on what the controller holds.
    auto config = Controller();
    config.silentAfter = c.silentFrom;
    link.emulator = std::make_unique<sim::ControllerEmulator>(config);
    std::filesystem::remove(EdsFile());
    state.Operation.Busy = false;
    state.Eeprom.Validity = ImageValidity::NotUsed;
    person.messages.clear();

    const FinishResult result = Finish(kHeartbeatInput);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(state.Operation.Busy);
    EXPECT_TRUE(state.Canopen.OutputErrorBytes.empty());
    if (!c.message) {
      EXPECT_EQ(result, FinishResult::Done);
      EXPECT_TRUE(person.messages.empty());
      EXPECT_EQ(person.LastStatus(), kOnlineOk);
      EXPECT_TRUE(std::filesystem::exists(EdsFile()));
      EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
      continue;
    }
    EXPECT_EQ(result, FinishResult::Failed);
    EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(person.LastStatus(), c.message);
    EXPECT_FALSE(std::filesystem::exists(EdsFile()));
    // What the EEPROM holds now is unknown: the images in memory do not count as stored.
    EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
  }
}

TEST_F(CanopenFinish, PortThatCannotBeOpenedWritesNothing) {
  ConnectAndOpen(state);
  const struct {
    PortOpenResult::Status status;
    std::string message;
    std::string title;
  } cases[] = {
      {PortOpenResult::Status::NotFound, "Can't open COM 1!", "Warning"},
      {PortOpenResult::Status::InUse, "COM 1 has been occupied", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    person.messages.clear();
    link.openResult.status = c.status;
    const std::size_t before = link.emulator->CommandsReceived();

    Finish(kHeartbeatInput);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, c.message);
    EXPECT_EQ(person.messages[0].title, c.title);
    EXPECT_EQ(link.emulator->CommandsReceived(), before);
    EXPECT_FALSE(std::filesystem::exists(EdsFile()));
    EXPECT_FALSE(state.Operation.Busy);
    EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
  }
}

TEST_F(CanopenFinish, OfflineFinishWritesOnlyTheFile) {
  ConnectAndOpen(state);
  const int opens = link.opens;
  const std::size_t before = link.emulator->CommandsReceived();

  EXPECT_EQ(Finish(kHeartbeatInput, false), FinishResult::Done);
  EXPECT_EQ(person.LastStatus(), kOfflineOk);
  EXPECT_EQ(link.opens, opens);
  EXPECT_EQ(link.emulator->CommandsReceived(), before);
  EXPECT_FALSE(state.Operation.Busy);
  const std::string text = FileText(EdsFile());
  // Offline the digital output error defaults are written, not the settings.
  EXPECT_TRUE(Contains(text,
                       "[6206sub1]\r\nParameterName=Number of Outputs 1h to 8h\r\nObjectType=0x7\r\n"
                       "DataType=0x0005\r\nAccessType=rw\r\nDefaultValue=0xFF\r\n"));
  EXPECT_TRUE(Contains(text, "[1017]\r\nParameterName=Producer Heartbeat Time\r\n"));
}

// The format chosen reaches the file in both finishes; the report comes back.
TEST_F(CanopenFinish, StrictFormatReachesTheFile) {
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    ConnectAndOpen(state);
    const CanopenParameterCheck check = ValidateCanopenParameters(kHeartbeatInput);
    ApplyCanopenParameters(state, check);
    state.Settings.EdsDescription =
        "Stra\xC3\x9F"
        "e 4";
    Console console(state.Link, link);
    EdsWriteReport report;
    FinishRequest request{online, 1, folder, kNow};
    request.Format = EdsFormat::Strict;
    request.EdsReport = &report;
    ASSERT_EQ(FinishPDO(state, console, person, request), FinishResult::Done) << person.LastStatus();
    const std::string text = FileText(EdsFile());
    EXPECT_TRUE(testing::CheckCia306(text).empty()) << testing::Describe(testing::CheckCia306(text));
    EXPECT_TRUE(Contains(text, "\r\nDescription=Strasse 4\r\n"));
    EXPECT_TRUE(report.TextChanged);
  }
}

TEST_F(CanopenFinish, UnwritableFileIsReportedWithItsPathAndReason) {
  ConnectAndOpen(state);
  // A folder that is a plain file: nothing can be created in it.
  const std::filesystem::path blocked = folder / "blocked";
  std::ofstream(blocked) << "not a folder";
  const struct {
    bool online;
    const char* lead;
    const char* status;
  } cases[] = {
      {true, "The configuration was written to the controller, but the EDS file could not be written: ",
       EepromWrittenEdsFailedStatus},
      {false, "", EdsFailedStatus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.online);
    person.messages.clear();
    person.statuses.clear();
    state.Eeprom.Validity = ImageValidity::NotUsed;
    const CanopenParameterCheck check = ValidateCanopenParameters(kHeartbeatInput);
    ApplyCanopenParameters(state, check);
    Console console(state.Link, link);
    EXPECT_EQ(FinishPDO(state, console, person, {c.online, 1, blocked, kNow}), FinishResult::FileFailed);

    ASSERT_EQ(person.messages.size(), 1u);
    const std::string& text = person.messages[0].text;
    EXPECT_EQ(text.rfind(c.lead, 0), 0u) << text;
    EXPECT_TRUE(Contains(text, (blocked / CanopenEdsFileName(5)).string())) << text;
    EXPECT_TRUE(Contains(text, "Not a directory")) << text;
    EXPECT_EQ(person.LastStatus(), c.status);
    EXPECT_EQ(person.messages[0].statusShown, c.status);  // written before the message box opens
    for (const std::string& status : person.statuses) EXPECT_FALSE(Contains(status, "is OK")) << status;
    EXPECT_FALSE(state.Operation.Busy);
    EXPECT_FALSE(link.IsOpen());
    // Online the EEPROM write itself succeeded and counts as stored.
    EXPECT_EQ((state.Eeprom.Validity == ImageValidity::Usable ? 1 : 0), c.online ? 1 : 0);
    EXPECT_TRUE(state.Canopen.OutputErrorBytes.empty());
  }
}

}  // namespace
}  // namespace fieldset
