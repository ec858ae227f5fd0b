// A rack file applied to the shared state and captured again is the same
// record, and a captured rack applied to a fresh state gives the same EDS
// file byte for byte: from a rack file, from what the configuration windows
// left, and from what Connect read of a controller.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenFinish.h"
#include "canopen/CanopenLoad.h"
#include "canopen/CanopenParameters.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "modules/OfflineSetting.h"
#include "rack/RackApply.h"
#include "rack/RackCapture.h"
#include "rack/RackRacks.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using testing::CanopenRack;
using testing::DeviceNetRack;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::FileText;
using testing::ScriptedOperator;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

struct Case {
  const char* name;
  RackFile rack;
};

std::vector<Case> Racks() {
  return {{"CanopenHeartbeat", CanopenRack(true)},
          {"CanopenGuarding", CanopenRack(false)},
          {"DeviceNet", DeviceNetRack()}};
}

class RackRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::TestFolder("fieldset-rack");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // What the offline finish writes for the state: the EDS file's bytes.
  std::string OfflineEds(SharedState& state, const std::string& name) {
    const std::filesystem::path into = folder / name;
    std::filesystem::create_directories(into);
    EmulatorLink unplugged(FastConfig(1, {"-"}));
    Console console(state.Link, unplugged);
    FinishRequest request{false, 1, into, kNow};
    const bool canopen = state.Session.SelectedApplication == Application::CANopen;
    if (canopen) {
      EXPECT_EQ(FinishPDO(state, console, person, request), FinishResult::Done) << person.LastStatus();
    } else {
      request.Description = state.Settings.EdsDescription;
      request.Author = state.Settings.EdsCreatedBy;
      EXPECT_EQ(FinishDeviceNet(state, console, person, request), FinishResult::Done) << person.LastStatus();
    }
    const std::string file = canopen ? CanopenEdsFileName(state.Rack.NodeId) : DeviceNetEdsFileName(state);
    return FileText(into / file);
  }

  SharedState Applied(const RackFile& rack) {
    SharedState state;
    ResetAtStartup(state);
    const RackApplyResult applied = ApplyRackFile(state, rack, RackTarget::Offline, person);
    EXPECT_TRUE(applied.Applied()) << applied.message;
    return state;
  }

  std::filesystem::path folder;
  ScriptedOperator person;
};

TEST_F(RackRoundTrip, ApplyThenCaptureGivesTheRackBack) {
  for (const Case& c : Racks()) {
    SCOPED_TRACE(c.name);
    const SharedState state = Applied(c.rack);
    EXPECT_TRUE(state.Settings.SettingsHeld);
    EXPECT_EQ(CaptureRackFile(state), c.rack);
  }
}

TEST_F(RackRoundTrip, ACapturedRackGivesTheSameEdsFile) {
  for (const Case& c : Racks()) {
    SCOPED_TRACE(c.name);
    SharedState first = Applied(c.rack);
    const std::string eds = OfflineEds(first, std::string(c.name) + "-first");
    ASSERT_FALSE(eds.empty());
    const RackFile captured = CaptureRackFile(first);
    SharedState second = Applied(captured);
    EXPECT_EQ(OfflineEds(second, std::string(c.name) + "-second"), eds);
    EXPECT_EQ(CaptureRackFile(second), captured);
  }
}

// An earlier rack or controller leaves nothing behind: the same file gives
// the same state whatever the state held before.
TEST_F(RackRoundTrip, OfflineApplyStartsFromNothing) {
  SharedState used = Applied(DeviceNetRack());
  used.Eeprom.Validity = ImageValidity::Usable;  // as if a controller's configuration had been read
  used.Link.PortCount = 3;
  used.Link.ConsoleTimeoutMs = 900;
  ASSERT_TRUE(ApplyRackFile(used, CanopenRack(true), RackTarget::Offline, person).Applied());
  EXPECT_EQ(CaptureRackFile(used), CanopenRack(true));
  EXPECT_NE(used.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_EQ(used.Link.PortCount, 3);  // the port list and the time-out are the windows', not the rack's
  EXPECT_EQ(used.Link.ConsoleTimeoutMs, 900u);
  SharedState fresh = Applied(CanopenRack(true));
  EXPECT_EQ(OfflineEds(used, "used"), OfflineEds(fresh, "fresh"));
}

// The settings as the CANopen window leaves them after its Finish, without
// any rack file: what "Save Rack As…" captures then.
TEST_F(RackRoundTrip, CapturesWhatTheWindowsLeft) {
  SharedState state;
  ResetAtStartup(state);
  LoadBaudRateText(state, Application::CANopen);
  ResetForOfflineSetting(state);
  ChooseOfflineSlotCount(state, 2);
  ApplyOfflineChoice(state, 0, "PX02");
  ApplyOfflineChoice(state, 1, "SX105");
  ASSERT_TRUE(SaveOfflineSetting(state, "17", 4).Saved);
  ASSERT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::Canopen);
  LoadCanopenConfiguration(state);
  EXPECT_FALSE(state.Settings.SettingsHeld);  // loading alone: the defaults
  const RackFile defaults = CaptureRackFile(state);
  EXPECT_FALSE(defaults.canopen.timeStamp);
  EXPECT_EQ(defaults.canopen.guardTime, 0);
  EXPECT_EQ(defaults.canopen.outputErrors.at(0), (std::vector<RackOutputError>(4, {1, 0})));
  CanopenParameterInput input{"0", "300", "7", "2500", false, true};
  ApplyCanopenParameters(state, ValidateCanopenParameters(input));
  state.Settings.EdsDescription = "typed in the window";
  const std::string eds = OfflineEds(state, "windows");
  EXPECT_TRUE(state.Settings.SettingsHeld);

  const RackFile captured = CaptureRackFile(state);
  EXPECT_EQ(captured.modules, (std::vector<std::string>{"PX02", "SX105"}));
  EXPECT_EQ(captured.nodeId, 17);
  EXPECT_EQ(captured.baudCode, 4);
  EXPECT_FALSE(captured.canopen.heartbeat);
  EXPECT_EQ(captured.canopen.guardTime, 300);
  EXPECT_EQ(captured.canopen.lifeTimeFactor, 7);
  EXPECT_EQ(captured.canopen.syncWindowLength, 2500);
  EXPECT_TRUE(captured.canopen.timeStamp);
  EXPECT_EQ(captured.canopen.description, "typed in the window");
  SharedState opened = Applied(captured);
  EXPECT_EQ(OfflineEds(opened, "opened"), eds);
}

// What Connect read of a controller that holds the rack's configuration: the
// stored settings, decoded as the configuration windows load them. The EDS
// texts are not kept in the controller; analog error values come back from
// the controller's output codes.
TEST_F(RackRoundTrip, CapturesWhatTheControllerHolds) {
  for (const Case& c : Racks()) {
    SCOPED_TRACE(c.name);
    RackFile rack = c.rack;
    rack.canopen.description = rack.canopen.createdBy = "";
    rack.devicenet.description = rack.devicenet.createdBy = "";
    std::vector<std::string> modules;
    modules.reserve(rack.modules.size());
    for (const std::string& name : rack.modules) modules.push_back(name == "None" ? "-" : name);
    auto config = FastConfig(rack.slotCount, modules);
    config.nodeId = static_cast<int>(rack.nodeId);
    config.baudCode = rack.baudCode;
    config.application =
        rack.application == Application::CANopen ? sim::Application::Canopen : sim::Application::DeviceNet;
    EmulatorLink controller(config);

    SharedState writer;
    ResetAtStartup(writer);
    LoadBaudRateText(writer, rack.application);
    Console console(writer.Link, controller);
    ASSERT_EQ(Connect(writer, console, person, 1), OperationResult::Done) << person.LastStatus();
    ASSERT_TRUE(ApplyRackFile(writer, rack, RackTarget::Controller, person).Applied());
    FinishRequest request{true, 1, folder, kNow};
    ASSERT_EQ(rack.application == Application::CANopen ? FinishPDO(writer, console, person, request)
                                                       : FinishDeviceNet(writer, console, person, request),
              FinishResult::Done)
        << person.LastStatus();

    SharedState reader;
    ResetAtStartup(reader);
    LoadBaudRateText(reader, rack.application);
    Console again(reader.Link, controller);
    ASSERT_EQ(Connect(reader, again, person, 1), OperationResult::Done) << person.LastStatus();
    EXPECT_FALSE(reader.Settings.SettingsHeld);
    const RackFile captured = CaptureRackFile(reader);
    const SharedState before = reader;
    EXPECT_EQ(reader.Eeprom.Block2Image, before.Eeprom.Block2Image);  // capture changes nothing

    RackFile expected = rack;
    // Each analog error value comes back within a step of the output code.
    for (auto& [slot, settings] : expected.canopen.outputErrors) {
      const auto& read = captured.canopen.outputErrors.at(slot);
      ASSERT_EQ(read.size(), settings.size()) << "slot " << slot;
      for (std::size_t i = 0; i < settings.size(); ++i) {
        EXPECT_NEAR(read[i].value, settings[i].value, 0.005) << "slot " << slot << " output " << i;
        settings[i].value = read[i].value;
      }
    }
    EXPECT_EQ(captured, expected);
  }
}

}  // namespace
}  // namespace fieldset
