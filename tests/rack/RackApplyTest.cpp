// What a rack file may not ask of a rack: each refusal names the JSON path
// of the field and leaves the state as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "link/Connect.h"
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
using Outcome = RackApplyResult::Outcome;

// One table case: a valid rack from base, an edit that breaks a single field, the outcome
// expected, and the text the result's message must begin with; a prefix is enough, as in "the
// produced list has".
struct Refusal {
  const char* name;
  // A plain no-argument function pointer, so DeviceNetRack fits as it is, while CanopenRack, which
  // takes the heartbeat flag, needs the Canopen wrapper below.
  RackFile (*base)();
  std::function<void(RackFile&)> edit;
  Outcome outcome;
  const char* message;
};

// Fixes the flag to true (heartbeat) so the CANopen rack fits the base pointer type.
RackFile Canopen() {
  return CanopenRack(true);
}

// Each message is the JSON path of the broken field, then the reason; map keys appear as ".N" and
// vector indices as "[N]".
std::vector<Refusal> Refusals() {
  return {
      {"RangePastTheList", Canopen,
       [](RackFile& r) {
         // Index 1 means the second channel of slot 1, and the message's 3 items mean a valid
         // choice is 0 to 2, so 3 is one past the end.
         r.ranges[1] = {1, 3};
       },
       Outcome::BadRack, "$.ranges.1[1]: the list has 3 items"},
      {"RangeOfAModuleWithout", Canopen, [](RackFile& r) { r.ranges[2] = {0}; }, Outcome::BadRack,
       "$.ranges.2: the module of slot 2 has no range list"},
      {"HeartbeatTooLong", Canopen, [](RackFile& r) { r.canopen.heartbeatTime = 65536; }, Outcome::BadRack,
       "$.canopen.heartbeatTime: Consumer Heartbeat Time is overflow"},
      {"LifeFactorTooLarge", Canopen,
       [](RackFile& r) {
         // Node guarding is chosen so the life factor is a time the rack keeps and is checked.
         r.canopen.heartbeat = false;
         // One past 255, the largest value a byte holds.
         r.canopen.lifeTimeFactor = 256;
       },
       Outcome::BadRack, "$.canopen.lifeTimeFactor: Life factor is overflow"},
      // An analog output holds its last value (0) or drives its error value (1).
      {"AnalogModeBeyondTheTwo", Canopen, [](RackFile& r) { r.canopen.outputErrors[1][0].mode = 2; },
       Outcome::BadRack, "$.canopen.outputErrors.1[0].mode: must be from 0 to 1"},
      {"OutputErrorsOfAnInputModule", Canopen,
       [](RackFile& r) {
         // Slot 4 of this rack holds an input module, so any output error list is refused, even a
         // well-formed one.
         r.canopen.outputErrors[4] = {{1, 0}};
       },
       Outcome::BadRack, "$.canopen.outputErrors.4: the module of slot 4 has no outputs"},
      {"MoreOutputBytesThanTheModuleHas", Canopen,
       [](RackFile& r) {
         // Adds one entry to slot 3, whose module has 2 digital output bytes, making 3.
         r.canopen.outputErrors[3].push_back({0, 0});
       },
       Outcome::BadRack, "$.canopen.outputErrors.3: the module has 2 digital output bytes"},
      {"DigitalValueBeyondAByte", Canopen, [](RackFile& r) { r.canopen.outputErrors[2][1].value = 256; },
       Outcome::BadRack, "$.canopen.outputErrors.2[1].value: must be a bit pattern from 0 to 255"},
      {"DigitalValueNotWhole", Canopen, [](RackFile& r) { r.canopen.outputErrors[7][0].value = 1.5; },
       Outcome::BadRack, "$.canopen.outputErrors.7[0].value: must be a bit pattern from 0 to 255"},
      // 0 mA on a 4..20 mA channel would give a negative output code, which
      // lowers the mode half of the controller's word.
      {"AnalogValueBelowTheRange", Canopen, [](RackFile& r) { r.canopen.outputErrors[1][0].value = 0; },
       Outcome::BadRack, "$.canopen.outputErrors.1[0].value: must be from 4 to 20 mA"},
      {"AnalogValueAboveTheRange", Canopen, [](RackFile& r) { r.canopen.outputErrors[6][1].value = 5.01; },
       Outcome::BadRack, "$.canopen.outputErrors.6[1].value: must be from -5 to 5 V"},
      {"UnitASlotDoesNotHave", DeviceNetRack,
       [](RackFile& r) {
         (*r.devicenet.outputs)[1][0] = {3, 4};
       },
       Outcome::BadRack, "$.devicenet.outputs[1][0].unit: the module has 4 units"},
      {"OutputsOfAnInputSlot", DeviceNetRack,
       [](RackFile& r) {
         (*r.devicenet.outputs)[0][2] = {1, 0};
       },
       Outcome::BadRack, "$.devicenet.outputs[0][2].slot: slot 1 has no such data"},
      {"ProducedPastTheList", DeviceNetRack, [](RackFile& r) { r.devicenet.produced[2] = 40; },
       Outcome::BadRack, "$.devicenet.produced[2]: the produced list has"},
  };
}

// The DeviceNet rack is applied first, so a refused file, mostly CANopen here, would leave visible
// changes if any part of it got through. The quiet operator's messages are not checked.
SharedState SomeState() {
  SharedState state;
  ResetAtStartup(state);
  ScriptedOperator quiet;
  EXPECT_TRUE(ApplyRackFile(state, DeviceNetRack(), RackTarget::Offline, quiet).Applied());
  return state;
}

// For each case, the state is captured before the apply. That capture must equal the capture after
// a refusal.
TEST(RackApply, RefusesNamingTheFieldAndChangesNothing) {
  for (const Refusal& r : Refusals()) {
    SCOPED_TRACE(r.name);
    RackFile rack = r.base();
    r.edit(rack);
    SharedState state = SomeState();
    const RackFile before = CaptureRackFile(state);
    ScriptedOperator person;
    const RackApplyResult result = ApplyRackFile(state, rack, RackTarget::Offline, person);
    EXPECT_EQ(result.outcome, r.outcome);
    // rfind with position 0 finds the expected text only at the start, so 0 means the message
    // begins with it. The full message is printed on failure.
    EXPECT_EQ(result.message.rfind(r.message, 0), 0u) << result.message;
    EXPECT_EQ(CaptureRackFile(state), before);
  }
}

// A file written from a controller's scan may name a module the offline list
// leaves out; the rack is built all the same.
TEST(RackApply, BuildsModulesTheOfflineListLeavesOut) {
  // Built by hand with no ResetAtStartup: two slots, and a range list only for slot 0, with index
  // 1 on all eight channels. Both must survive a capture unchanged.
  RackFile rack;
  rack.application = Application::CANopen;
  rack.slotCount = 2;
  rack.nodeId = 3;
  rack.modules = {"SX108", "SX117"};
  rack.ranges = {{0, {1, 1, 1, 1, 1, 1, 1, 1}}};
  SharedState state;
  ScriptedOperator person;
  ASSERT_TRUE(ApplyRackFile(state, rack, RackTarget::Offline, person).Applied());
  EXPECT_EQ(CaptureRackFile(state).modules, rack.modules);
  EXPECT_EQ(CaptureRackFile(state).ranges, rack.ranges);
}

// On a controller the file's modules must be the ones found, slot for slot.
TEST(RackApply, OnAControllerTheModulesMustMatch) {
  // Slot 2 is empty ("-"). The cases show that a capture or comparison calls it "None".
  auto config = FastConfig(4, {"PX04", "PX02", "-", "PX05"});
  config.nodeId = 5;
  EmulatorLink controller(config);
  const struct {
    std::vector<std::string> slots;
    const char* difference;
  } cases[] = {
      {{"PX04", "PX02", "None", "PX05"}, ""},
      {{"PX04", "PX02", "SX110", "PX05"}, ""},  // the catalogue never identifies it: an empty slot
      {{"PX04", "SX113", "None", "PX05"}, "Slot 1 holds PX02, the rack file names SX113"},
      {{"PX04", "PX02", "PX01", "PX05"}, "Slot 2 holds None, the rack file names PX01"},
      {{"PX04", "PX02"}, "The rack has 4 slots, the rack file 2"},
  };
  // Every case starts from a new state and a new connection to the same emulator, so an earlier
  // apply cannot affect a later one.
  for (const auto& c : cases) {
    SharedState state;
    ResetAtStartup(state);
    LoadBaudRateText(state, Application::CANopen);
    ScriptedOperator person;
    Console console(state.Link, controller);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done);
    RackFile rack;
    // The slot count follows the list length, so the last case claims 2 slots against the
    // controller's 4.
    rack.slotCount = static_cast<int>(c.slots.size());
    rack.modules = c.slots;
    rack.nodeId = 5;
    // The difference text is empty when the modules match. The apply must succeed exactly when it
    // is empty.
    EXPECT_EQ(RackModuleDifference(state, rack), c.difference);
    const RackApplyResult applied = ApplyRackFile(state, rack, RackTarget::Controller, person);
    EXPECT_EQ(applied.Applied(), std::string(c.difference).empty()) << applied.message;
    // A refusal repeats the difference as its message, uses Refused rather than BadRack, and
    // leaves no settings held.
    if (!applied.Applied()) {
      EXPECT_EQ(applied.outcome, Outcome::Refused);
      EXPECT_EQ(applied.message, c.difference);
      EXPECT_FALSE(state.Settings.SettingsHeld);
    }
  }
}

// A rack file chooses the connection paths itself: the connection window's
// warning that they stay at their defaults is given only when the file's
// paths are the defaults, offline and on a controller whose stored settings
// cannot be used (erased, or with assemblies the file defines anew).
TEST(RackApply, TheDefaultPathWarningOnlyWhenThePathsAreTheDefaults) {
  const std::string warning = "The Connection Path setting is default value!";
  // warned is true only where every produced choice and the consumed choice are 0. Assemblies
  // alone do not decide it.
  const struct {
    const char* name;
    std::array<int, 3> produced;
    int consumed;
    bool userAssemblies;
    bool warned;
  } cases[] = {
      {"every path chosen", {2, 3, 1}, 2, true, false},
      {"only the consumed path", {0, 0, 0}, 1, true, false},
      {"only a produced path, default assemblies", {0, 0, 1}, 0, false, false},
      {"no path chosen", {0, 0, 0}, 0, true, true},
      {"no path chosen, default assemblies", {0, 0, 0}, 0, false, true},
  };
  // Each case runs offline and again on a connected controller, and must give the same warning
  // count both times.
  for (const RackTarget target : {RackTarget::Offline, RackTarget::Controller}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (target == RackTarget::Offline ? ", offline" : ", on a controller"));
      RackFile rack = DeviceNetRack();
      rack.devicenet.produced = c.produced;
      rack.devicenet.consumed = c.consumed;
      // Without its output and input assemblies the file leaves them at their defaults.
      if (!c.userAssemblies) {
        rack.devicenet.outputs.reset();
        rack.devicenet.inputs.reset();
      }
      SharedState state;
      ResetAtStartup(state);
      ScriptedOperator person;
      // The emulator is built for both targets but is connected only for the controller target.
      EmulatorLink controller(
          FastConfig(8, {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "-"}));
      if (target == RackTarget::Controller) {
        Console console(state.Link, controller);
        ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done);
        // Connecting may give its own messages. Clearing them means the count below covers only
        // the apply.
        person.messages.clear();
      }
      ASSERT_TRUE(ApplyRackFile(state, rack, target, person).Applied());
      const auto texts = person.MessageTexts();
      // The warning is given once or not at all, never repeated.
      EXPECT_EQ(std::count(texts.begin(), texts.end(), warning), c.warned ? 1 : 0);
      // The file's path choices reach the state whether or not the warning was given.
      EXPECT_EQ(state.DeviceNet.ProducedChoice[2], c.produced[2]);
      EXPECT_EQ(state.DeviceNet.ConsumedChoice[0], c.consumed);
    }
  }
}

}  // namespace
}  // namespace fieldset
