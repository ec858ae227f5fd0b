// Settings the person chose earlier (a rack file opened or written, a
// finish) are what the configuration windows show when they open again, so
// "Open Rack…" fills them in and "Save Rack As…" saves what they show; they
// belong to their application layer only, and an analog error value a new
// range no longer holds never reaches the controller.

#include <gtest/gtest.h>

#include "canopen/CanopenLoad.h"
#include "canopen/CanopenParameters.h"
#include "devicenet/AssemblyEditor.h"
#include "devicenet/ConnectionSettings.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "modules/ChannelRanges.h"
#include "rack/RackApply.h"
#include "rack/RackCapture.h"
#include "rack/RackRacks.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using testing::CanopenRack;
using testing::DeviceNetRack;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

SharedState Opened(const RackFile& rack, ScriptedOperator& person) {
  SharedState state;
  ResetAtStartup(state);
  const RackApplyResult applied = ApplyRackFile(state, rack, RackTarget::Offline, person);
  EXPECT_TRUE(applied.Applied()) << applied.message;
  return state;
}

// What the windows do from "Build EDS File" to the moment the person could
// press Finish, without touching a control; returns what they show.
CanopenParameterView OpenCanopenWindow(SharedState& state) {
  EXPECT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::Canopen);
  return LoadCanopenConfiguration(state).view;
}

std::vector<UserMessage> OpenDeviceNetWindows(SharedState& state, ConnectionSettings& settings,
                                              AssemblyEditor& editor) {
  EXPECT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::DeviceNet);
  std::vector<UserMessage> messages = editor.Open().Messages;
  editor.Next();
  for (const UserMessage& m : settings.Open()) messages.push_back(m);
  return messages;
}

TEST(HeldSettings, TheCanopenWindowOpensWithTheRackFilesSettings) {
  for (const bool heartbeat : {true, false}) {
    SCOPED_TRACE(heartbeat ? "heartbeat" : "node guarding");
    ScriptedOperator person;
    const RackFile rack = CanopenRack(heartbeat);
    SharedState state = Opened(rack, person);
    const CanopenParameterView view = OpenCanopenWindow(state);
    EXPECT_EQ(view.Heartbeat, heartbeat);
    EXPECT_TRUE(view.TimeStamp);
    EXPECT_EQ(view.HeartbeatText, heartbeat ? "1500" : "0");
    EXPECT_EQ(view.GuardTimeText, heartbeat ? "0" : "250");
    EXPECT_EQ(view.LifeFactorText, heartbeat ? "0" : "3");
    EXPECT_EQ(view.SyncWindowText, "5000");
    // Texts, output error settings and everything else as the file gave them.
    EXPECT_EQ(CaptureRackFile(state), rack);
  }
}

// Only the chosen protocol's times are kept, in the EEPROM and in a rack
// file; a time typed for the other protocol before switching starts at 0,
// as it would after the file is opened again.
TEST(HeldSettings, TheOtherProtocolsTimesStartAtZero) {
  ScriptedOperator person;
  for (const bool heartbeat : {true, false}) {
    SCOPED_TRACE(heartbeat ? "heartbeat" : "node guarding");
    SharedState state = Opened(CanopenRack(heartbeat), person);
    state.Canopen.HeartbeatTime = 700;
    state.Canopen.GuardTime = 300;
    state.Canopen.LifeTimeFactor = 5;
    const CanopenParameterView view = OpenCanopenWindow(state);
    EXPECT_EQ(view.HeartbeatText, heartbeat ? "700" : "0");
    EXPECT_EQ(view.GuardTimeText, heartbeat ? "0" : "300");
    EXPECT_EQ(view.LifeFactorText, heartbeat ? "0" : "5");
    EXPECT_EQ(state.Canopen.HeartbeatTime, heartbeat ? 700u : 0u);
    EXPECT_EQ(state.Canopen.GuardTime, heartbeat ? 0u : 300u);
  }
}

TEST(HeldSettings, ASyncWindowWithAFractionShowsAsEntered) {
  SharedState state;
  state.Canopen.SyncWindowLength = 2500.5;
  EXPECT_EQ(ParameterViewOf(state).SyncWindowText, "2500.5");
  state.Canopen.SyncWindowLength = 4294967295.0;
  EXPECT_EQ(ParameterViewOf(state).SyncWindowText, "4294967295");
}

TEST(HeldSettings, TheDeviceNetWindowsOpenWithTheRackFilesSettings) {
  for (const bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline editor" : "online editor");
    ScriptedOperator person;
    const RackFile rack = DeviceNetRack();
    SharedState state = Opened(rack, person);
    AssemblyEditor editor(state, offline);
    ConnectionSettings settings(state);
    // No "default value" warning: the choices are the file's.
    EXPECT_EQ(OpenDeviceNetWindows(state, settings, editor), std::vector<UserMessage>{});
    EXPECT_EQ(editor.Mode(Side::Output), AssemblyMode::UserDefined);
    EXPECT_EQ(editor.Mode(Side::Input), AssemblyMode::UserDefined);
    EXPECT_EQ(settings.Controls().ProducedShown, (std::array<int, 3>{2, 3, 1}));
    EXPECT_EQ(settings.Controls().ConsumedShown[0], 2);
    EXPECT_EQ(settings.Controls().DefaultOption, 3);
    EXPECT_EQ(CaptureRackFile(state), rack);
  }
}

// Without settings held the windows start as before: stored settings or
// defaults, empty EDS texts; assemblies edited since the choices were made
// make the connection choices start over.
TEST(HeldSettings, WithoutHeldSettingsTheWindowsStartFromTheDefaults) {
  ScriptedOperator person;
  SharedState canopen = Opened(CanopenRack(true), person);
  canopen.Settings.SettingsHeld = false;
  const CanopenParameterView view = OpenCanopenWindow(canopen);
  EXPECT_FALSE(view.Heartbeat);
  EXPECT_EQ(view.SyncWindowText, "0");
  EXPECT_EQ(canopen.Settings.EdsDescription, "");
  EXPECT_EQ(canopen.Rack.SlotTable[2].ErrorMode[0], 255);  // the default of a digital output byte

  SharedState devicenet = Opened(DeviceNetRack(), person);
  devicenet.Settings.SettingsHeld = false;
  AssemblyEditor editor(devicenet, false);
  ConnectionSettings settings(devicenet);
  const auto messages = OpenDeviceNetWindows(devicenet, settings, editor);
  EXPECT_EQ(editor.Mode(Side::Input), AssemblyMode::Default);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().Text, "The Connection Path setting is default value!");
  EXPECT_EQ(devicenet.Settings.EdsDescription, "");

  SharedState edited = Opened(DeviceNetRack(), person);
  AssemblyEditor again(edited, false);
  ASSERT_EQ(ChooseConfigurationRoad(edited), ConfigurationRoad::DeviceNet);
  again.Open();
  again.ClickMode(Side::Input, AssemblyMode::Default);  // the held input assemblies give way
  again.Next();
  ConnectionSettings fresh(edited);
  EXPECT_EQ(fresh.Open().back().Text, "The Connection Path setting is default value!");
  EXPECT_EQ(edited.DeviceNet.ProducedChoice[0], 0);
}

// The settings held for one layer say nothing about the other: the other
// layer's windows start from its own defaults.
TEST(HeldSettings, ChangingTheApplicationLayerLetsThemGo) {
  ScriptedOperator person;
  SharedState state = Opened(CanopenRack(true), person);
  ASSERT_TRUE(state.Settings.SettingsHeld);
  LoadBaudRateText(state, Application::DeviceNet);
  EXPECT_EQ(ChooseConfigurationRoad(state), ConfigurationRoad::DeviceNet);
  EXPECT_FALSE(state.Settings.SettingsHeld);
  AssemblyEditor editor(state, true);
  editor.Open();
  EXPECT_EQ(editor.Mode(Side::Output), AssemblyMode::Default);
}

// After Open Rack the person may not change ranges (offline), but after a
// Write Rack to Controller they may: an error value the new range does not
// hold starts again at the channel's default, its mode stays.
TEST(HeldSettings, AnErrorValueANewRangeDoesNotHoldStartsOver) {
  ScriptedOperator person;
  SharedState state = Opened(CanopenRack(true), person);
  // Slot 0 (PX02): -7.5 V (mode 0), 12.5 mA (mode 1), 20 mA, 3.25 V.
  SetChannelRanges(state, 0, std::vector<int>{1, 0, 1, 0});  // 0..20 mA, -10..10 V, 0..20 mA, -10..10 V
  // "Save Rack As…" saves what the window will show, a file that opens again.
  const RackFile saved = CaptureRackFile(state);
  EXPECT_EQ(saved.canopen.outputErrors.at(0),
            (std::vector<RackOutputError>{{0, 0}, {1, 0}, {1, 20}, {0, 3.25}}));
  SharedState reopened;
  ResetAtStartup(reopened);
  EXPECT_TRUE(ApplyRackFile(reopened, saved, RackTarget::Offline, person).Applied());
  OpenCanopenWindow(state);
  const SlotRecord& px02 = state.Rack.SlotTable[0];
  EXPECT_EQ(px02.AoErrorValue[0], 0.0f);
  EXPECT_EQ(px02.ErrorMode[0], 0);
  EXPECT_EQ(px02.AoErrorValue[1], 0.0f);
  EXPECT_EQ(px02.ErrorMode[1], 1);
  EXPECT_EQ(px02.AoErrorValue[2], 20.0f);  // still in its range
  EXPECT_EQ(px02.AoErrorValue[3], 3.25f);
}

// Writing a rack to a controller takes what the file does not name from the
// controller's stored configuration, never from a rack written before.
TEST(HeldSettings, AWriteDoesNotTakeOverAnEarlierFilesSettings) {
  ScriptedOperator person;
  auto config = FastConfig(8, {"PX02", "SX112", "PX04", "PX05", "SX101", "PX23", "SX113", "SX132"});
  config.nodeId = 9;
  EmulatorLink controller(config);
  SharedState state;
  ResetAtStartup(state);
  LoadBaudRateText(state, Application::CANopen);
  Console console(state.Link, controller);
  ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done);
  ASSERT_TRUE(ApplyRackFile(state, CanopenRack(true), RackTarget::Controller, person).Applied());
  ASSERT_EQ(state.Rack.SlotTable[2].ErrorMode[0], 15);
  RackFile second = CanopenRack(true);
  second.canopen.outputErrors.erase(2);
  ASSERT_TRUE(ApplyRackFile(state, second, RackTarget::Controller, person).Applied());
  EXPECT_EQ(state.Rack.SlotTable[2].ErrorMode[0], 255);  // the erased controller's default
  EXPECT_TRUE(state.Settings.SettingsHeld);
}

}  // namespace
}  // namespace fieldset
