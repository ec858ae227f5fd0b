/*
 * Tests the engine that turns two controller configurations into the lines of a change list. Each
 * test builds a rack state with BaseRack, changes a copy, and compares what IncomingConfiguration
 * would store from each through DescribeChanges, expecting exact line texts in order. The list
 * builders used at write time (ChangesBeforeFinish, ChangesBeforeRestore, ChangesBeforeReset) get
 * a ControllerReads from ReadOf, which puts images at the EEPROM addresses a read would find them.
 * Connected copies images into the state and marks them usable and the rack known. Other tests
 * cover word-level differences, stored-module decoding, grouping order and range text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "canopen/CanopenParameters.h"
#include "canopen/OutputErrors.h"
#include "changes/ConfigurationChanges.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetRack.h"
#include "link/Block0Image.h"
#include "modules/ChannelRanges.h"

namespace fieldset {
namespace {

using testing::PutModule;
using testing::Rack;

// 0 PX04 (32 DO), 1 PX01 (8 AI), 2 PX02 (4 AO), 3 PX03 (32 DI), 4 SX105
// (8 AI, one shared range), 5 empty, 6 PX17 (8 DO), 7 empty.
SharedState BaseRack(Application app) {
  // Slots 5 and 7 stay empty, and later cases depend on these indexes: ModuleAdded fills slot 5,
  // and the error cases name slots 0, 2 and 6.
  SharedState state = Rack({{0, "PX04"}, {1, "PX01"}, {2, "PX02"}, {3, "PX03"}, {4, "SX105"}, {6, "PX17"}});
  LoadBaudRateText(state, app);
  // Node 3 and baud code 2 are the before values the cases compare against: code 2 reads "50 Kbps"
  // under CANopen and "500 Kbps" under DeviceNet, as the two Baud cases expect.
  state.Rack.NodeId = 3;
  state.Rack.BaudCode = 2;
  state.Eeprom.Block1Size = 28;
  // A vector of 16 zeros sets range position 0 on slots 1, 2 and 4, which is the "-10~10 V" before
  // value in every range case.
  for (int slot : {1, 2, 4}) {
    const std::vector<int> first(16, 0);
    SetChannelRanges(state, slot, first);
  }
  // Each application starts from its own defaults: CANopen gets default error settings and
  // parameters, DeviceNet gets default assemblies in both directions.
  if (app == Application::CANopen) {
    PrepareErrorSettings(state);  // defaults: no stored configuration yet
    LoadCanopenParameters(state);
  } else {
    GenerateDefaultAssemblies(state, Direction::Receive);
    GenerateDefaultAssemblies(state, Direction::Transmit);
  }
  return state;
}

// The configuration a write from this state would store, so a test can diff two states by their
// stored form.
ControllerConfiguration Written(const SharedState& state, Application app) {
  return IncomingConfiguration(state, app);
}

// Setting the heartbeat flag and clearing guard time and life factor leaves heartbeat as the only
// error control. From the base rack this gives two lines (error control, then heartbeat), as the
// HeartbeatChosen case expects.
void SetHeartbeat(SharedState& s, std::uint32_t ms) {
  s.Settings.UserDefinedFlags |= HeartbeatFlag;
  s.Canopen.HeartbeatTime = ms;
  s.Canopen.GuardTime = 0;
  s.Canopen.LifeTimeFactor = 0;
}

// Rebuilds the slot's full position list from its current RangeIndex and replaces one channel,
// because SetChannelRanges takes every channel of the slot. channel must be below ChannelCount.
// For example, SetRange(s, 1, 3, 4) keeps the other PX01 channels and sets CH 3 to "-20~20 mA".
void SetRange(SharedState& s, int slot, int channel, int position) {
  const SlotRecord& r = s.Rack.SlotTable[static_cast<std::size_t>(slot)];
  std::vector<int> positions;
  positions.reserve(static_cast<std::size_t>(r.ChannelCount));
  for (int ch = 0; ch < r.ChannelCount; ++ch) positions.push_back(r.RangeIndex[static_cast<std::size_t>(ch)]);
  positions[static_cast<std::size_t>(channel)] = position;
  SetChannelRanges(s, slot, positions);
}

// One assembly of the given entries (an analog channel or counter fills its
// byte positions with the same entry).
void PutAssembly(SharedState& s, Side side, std::size_t k, const std::vector<std::uint32_t>& units) {
  // The record is reset first, so mapping left over from an earlier fill can't survive. Each entry
  // is repeated once per byte position of its width, and MapCount ends as the total number of
  // positions, not the number of entries.
  PdoRecord& r = AssemblyTable(s, side)[k];
  r = PdoRecord{};
  r.CobId = static_cast<std::uint32_t>(k + 1);
  std::size_t p = 0;
  for (std::uint32_t entry : units)
    for (int w = 0; w < UnitWidth(static_cast<std::uint8_t>(EntryKind(entry))); ++w) r.Mapping[p++] = entry;
  r.MapCount = static_cast<std::uint8_t>(p);
}

// Marks outputs user-defined and makes `count` assemblies, where assembly k maps DO byte k of slot
// 0. So assembly 3 (k = 2) is "slot 0 DO 16~23", the text the OutputAssemblyRemoved case expects.
void UserOutputs(SharedState& s, int count) {
  s.DeviceNet.NextUserDefinedFlags |= UserDefinedBit(Side::Output);
  s.Settings.RxPdoCount = static_cast<std::uint8_t>(count);
  for (int k = 0; k < count; ++k)
    PutAssembly(s, Side::Output, static_cast<std::size_t>(k),
                {MappingEntry(DoByte, 0, static_cast<std::uint8_t>(k))});
}

// One parameter row: `before` is applied to the base rack, `after` to a copy of that, and `lines`
// are the texts DescribeChanges must give, in order.
struct SingleChange {
  const char* name;
  Application app;
  std::function<void(SharedState&)> before;
  std::function<void(SharedState&)> after;
  std::vector<std::string> lines;
};

// The before step for cases where the base rack already is the stored state.
void Nothing(SharedState&) {}

// The separator placed between a before value and an after value in change texts.
const char* const kArrow = "\xE2\x86\x92";

// Builds a change text in the form the engine uses, "setting: before <separator> after".
std::string Line(const std::string& setting, const std::string& before, const std::string& after) {
  return setting + ": " + before + " " + kArrow + " " + after;
}

std::vector<SingleChange> SingleChanges() {
  // Short names keep the case table readable.
  const auto co = Application::CANopen;
  const auto dn = Application::DeviceNet;
  return {
      {"AnalogInputRange",
       co,
       Nothing,
       [](SharedState& s) { SetRange(s, 1, 3, 4); },
       {Line("Slot 1 (PX01) CH 3", "-10~10 V", "-20~20 mA")}},
      {"Heartbeat time",
       co,
       [](SharedState& s) { SetHeartbeat(s, 0); },
       [](SharedState& s) { SetHeartbeat(s, 1000); },
       {Line("Heartbeat", "0", "1000 ms")}},
      {"HeartbeatChosen",
       co,
       Nothing,
       [](SharedState& s) { SetHeartbeat(s, 1000); },
       {Line("Error control", "node guarding", "heartbeat"), Line("Heartbeat", "0", "1000 ms")}},
      {"GuardTime",
       co,
       Nothing,
       [](SharedState& s) { s.Canopen.GuardTime = 100; },
       {Line("Guard time", "0", "100 ms")}},
      {"LifeTimeFactor",
       co,
       Nothing,
       [](SharedState& s) { s.Canopen.LifeTimeFactor = 3; },
       {Line("Life time factor", "0", "3")}},
      {"SyncWindow",
       co,
       Nothing,
       [](SharedState& s) { s.Canopen.SyncWindowLength = 5000; },
       {Line("SYNC window", "0", "5000 \xC2\xB5s")}},
      {"TimeStamp",
       co,
       Nothing,
       [](SharedState& s) { s.Settings.UserDefinedFlags |= TimeStampFlag; },
       {Line("Time stamp", "none", "used")}},
      {"DigitalErrorMode",
       co,
       [](SharedState& s) { s.Rack.SlotTable[6].ErrorMode[0] = 0; },
       [](SharedState& s) { s.Rack.SlotTable[6].ErrorMode[0] = 0xFF; },
       {Line("Output error mode, slot 6 byte 0", "hold", "0xFF")}},
      {"DigitalErrorValue",
       co,
       Nothing,
       [](SharedState& s) { s.Rack.SlotTable[0].DoErrorValue[3] = 0x0F; },
       {Line("Output error value, slot 0 byte 3", "0x00", "0x0F")}},
      {"AnalogErrorMode",
       co,
       Nothing,
       [](SharedState& s) { s.Rack.SlotTable[2].ErrorMode[1] = 0; },
       {Line("Output error mode, slot 2 CH 1", "error value", "hold")}},
      {"AnalogErrorValue",
       co,
       Nothing,
       [](SharedState& s) { s.Rack.SlotTable[2].AoErrorValue[1] = 5; },
       {Line("Output error value, slot 2 CH 1", "0 V", "5 V")}},
      {"ModuleAdded", co, Nothing, [](SharedState& s) { PutModule(s, 5, "PX06"); }, {Line("Slot 5", "empty", "PX06")}},
      {"Baud", co, Nothing, [](SharedState& s) { s.Rack.BaudCode = 5; }, {Line("Baud", "50 Kbps", "500 Kbps")}},

      {"AnalogOutputRange",
       dn,
       Nothing,
       [](SharedState& s) { SetRange(s, 2, 0, 1); },
       {Line("Slot 2 (PX02) CH 0", "-10~10 V", "0~20 mA")}},
      {"SerialModuleRange",
       dn,
       Nothing,
       [](SharedState& s) { SetRange(s, 4, 7, 3); },
       {Line("Slot 4 (SX105) CH 7", "-10~10 V", "-500~500 mV")}},
      {"OutputAssemblyAdded",
       dn,
       [](SharedState& s) { UserOutputs(s, 2); },
       [](SharedState& s) {
         // The third assembly is first filled as slot 0 DO 16~23 and then overwritten, so the
         // added line lists the DO byte and AO channel from the second call.
         UserOutputs(s, 3);
         PutAssembly(s, Side::Output, 2, {MappingEntry(DoByte, 0, 0), MappingEntry(AoChannel, 2, 0)});
       },
       {"Output assembly 3: added (slot 0 DO 00~07, slot 2 AO 0)"}},
      {"OutputAssemblyRemoved",
       dn,
       [](SharedState& s) { UserOutputs(s, 3); },
       [](SharedState& s) { UserOutputs(s, 2); },
       {"Output assembly 3: removed (slot 0 DO 16~23)"}},
      {"OutputAssemblyChanged",
       dn,
       [](SharedState& s) { UserOutputs(s, 1); },
       [](SharedState& s) {
         // The assembly count stays at 1, so only the mapping of assembly 1 differs: slot 6 DO is
         // appended to what was there.
         UserOutputs(s, 1);
         PutAssembly(s, Side::Output, 0, {MappingEntry(DoByte, 0, 0), MappingEntry(DoByte, 6, 0)});
       },
       {Line("Output assembly 1", "slot 0 DO 00~07", "slot 0 DO 00~07, slot 6 DO 00~07")}},
      {"InputsUserDefined",
       dn,
       Nothing,
       [](SharedState& s) { s.DeviceNet.NextUserDefinedFlags |= UserDefinedBit(Side::Input); },
       {Line("Input assemblies", "default", "user-defined")}},
      {"DefaultConnection",
       dn,
       Nothing,
       [](SharedState& s) { s.DeviceNet.DefaultConnection = 2; },
       {Line("Default connection", "Poll", "COS")}},
      {"PollProduced",
       dn,
       Nothing,
       [](SharedState& s) { s.DeviceNet.ProducedChoice[0] = 1; },
       {Line("Poll produced", "None", "input assembly 1")}},
      {"StrobeProducedApplicationData",
       dn,
       Nothing,
       [](SharedState& s) {
         // After the input assemblies: DI of slot 3 is the first application object.
         s.DeviceNet.ProducedChoice[1] = static_cast<std::uint8_t>(s.Settings.TxPdoCount + 1);
       },
       {Line("Strobe produced", "None", "slot 3 DI data")}},
      {"PollConsumed",
       dn,
       Nothing,
       [](SharedState& s) { s.DeviceNet.ConsumedChoice[0] = 1; },
       {Line("Poll consumed", "None", "output assembly 1")}},
      {"BaudDeviceNet",
       dn,
       Nothing,
       [](SharedState& s) { s.Rack.BaudCode = 0; },
       {Line("Baud", "500 Kbps", "125 Kbps")}},
  };
}

// Parameterized over SingleChanges(); it needs no fixture state.
class SingleChangeTest : public ::testing::TestWithParam<SingleChange> {};

// The after state is a copy of the prepared before state, so the diff holds only what `after` adds
// on top of the base rack.
TEST_P(SingleChangeTest, GivesItsLine) {
  const SingleChange& change = GetParam();
  SharedState before = BaseRack(change.app);
  change.before(before);
  SharedState after = before;
  change.after(after);
  std::vector<std::string> texts;
  for (const ChangeLine& line : DescribeChanges(Written(before, change.app), Written(after, change.app)))
    texts.push_back(line.Text);
  EXPECT_EQ(texts, change.lines);
}

// Checks that a change undone leaves no lines. The assert guards against a case whose `after` step
// changes nothing, which would make the later empty checks pass for the wrong reason.
TEST_P(SingleChangeTest, BackAndForthGivesNoLine) {
  const SingleChange& change = GetParam();
  SharedState before = BaseRack(change.app);
  change.before(before);
  const ControllerConfiguration stored = Written(before, change.app);
  SharedState state = before;
  change.after(state);
  // The write in between changes what the controller holds.
  ASSERT_FALSE(DescribeChanges(stored, Written(state, change.app)).empty());
  // Comparing with a configuration rebuilt from the untouched before state must give nothing:
  // building the configuration twice from one state gives equal results.
  EXPECT_TRUE(DescribeChanges(stored, Written(before, change.app)).empty());
  EXPECT_TRUE(DescribeChanges(stored, stored).empty());
}

// Test names take an application prefix, and spaces are removed from the case name, so "Heartbeat
// time" becomes "CANopen_Heartbeattime".
INSTANTIATE_TEST_SUITE_P(
    BothApplications, SingleChangeTest, ::testing::ValuesIn(SingleChanges()), [](const auto& info) {
      std::string name = info.param.name;
      std::erase(name, ' ');
      return std::string(info.param.app == Application::CANopen ? "CANopen_" : "DeviceNet_") + name;
    });

// The state as Connect leaves it after reading `images` and keeping them.
SharedState Connected(SharedState state, const ConfigurationImages& images) {
  // Block 2 goes into both Block2Image and Block2ImageCopy, and validity is marked Usable.
  // StoredConfiguration(state) then reads these images back as the stored side.
  state.Eeprom.Block0Image = images.Block0;
  state.Eeprom.Block1Image = images.Block1;
  state.Eeprom.Block2Image = images.Block2;
  state.Eeprom.Block2ImageCopy = images.Block2;
  state.Eeprom.Validity = ImageValidity::Usable;
  state.Rack.RackKnown = true;
  return state;
}

// What a write's own read finds in a controller holding `images`, with the
// state's rack and node.
ControllerReads ReadOf(const SharedState& state, ConfigurationImages images) {
  // The identity is built from the state, so the write's rack check sees the same rack and node as
  // the test state.
  ControllerReads reads;
  ControllerIdentity who;
  who.App = state.Session.SelectedApplication;
  who.NodeId = state.Rack.NodeId;
  who.SlotCount = state.Rack.SlotCount;
  who.Models = RackModelNames(state);
  reads.Identity = who;
  // Block 0 is cut to at most 54 words and placed at address 40 of block 0. Blocks 1 and 2 start
  // at address 0. So the 60-word erased image in the next test reaches the reads as 54 words.
  images.Block0.resize(std::min<std::size_t>(images.Block0.size(), 54));
  reads.Words.Apply({{0, 40, images.Block0}, {1, 0, images.Block1}, {2, 0, images.Block2}});
  return reads;
}

TEST(ConfigurationChanges, ErasedOrNeverWrittenControllerHasNoStoredConfiguration) {
  // Both an all-zero and an all-ones EEPROM must count as holding nothing.
  for (std::uint32_t cell : {0u, 0xFFFFFFFFu}) {
    SharedState state = BaseRack(Application::CANopen);
    const ConfigurationImages erased{std::vector<std::uint32_t>(60, cell),
                                     std::vector<std::uint32_t>(7, cell), std::vector<std::uint32_t>(3, cell),
                                     true};
    state = Connected(state, erased);
    // Validity is set to NotUsed after Connected, so the state's stored side is also empty, not
    // only the read.
    state.Eeprom.Validity = ImageValidity::NotUsed;
    EXPECT_FALSE(StoredConfiguration(state).Stored) << cell;
    const auto lines = ChangesBeforeFinish(state, Application::CANopen, ReadOf(state, erased));
    ASSERT_GT(lines.size(), 3u) << cell;
    EXPECT_EQ(lines[0].Text, "no stored configuration");
    EXPECT_EQ(lines[0].Group, ChangeGroup::Whole);
    // Then each setting the write stores, against "none", grouped as a normal list.
    EXPECT_EQ(lines[1].Text, "Application: none \xE2\x86\x92 CANopen");
    EXPECT_EQ(lines[1].Group, ChangeGroup::Controller);
    EXPECT_EQ(lines[1].Before, "none");
    for (std::size_t i = 2; i < lines.size(); ++i) {
      // Group order never falls back, and no line lands in the word group, because every word
      // differs from an erased side and a decoded setting accounts for it.
      EXPECT_GE(static_cast<int>(lines[i].Group), static_cast<int>(lines[i - 1].Group)) << lines[i].Text;
      EXPECT_NE(lines[i].Group, ChangeGroup::Words)
          << "an erased side explains every word: " << lines[i].Text;
    }
  }
}

// Every word the write leaves is compared with the word the controller
// holds: a difference no decoded setting explains is listed word by word,
// so it never passes as "no changes"; one a setting explains, the date of
// the write and an erase are not.
TEST(ConfigurationChanges, WordsNoSettingExplainsAreListedAsWords) {
  for (Application app : {Application::CANopen, Application::DeviceNet}) {
    SCOPED_TRACE(app == Application::CANopen ? "CANopen" : "DeviceNet");
    SharedState state = BaseRack(app);
    state.Session.SelectedApplication = app;
    // The two image sets differ only in their date stamp, plus two reserved words changed in
    // `held`.
    const ConfigurationImages written = IncomingImages(state, app, {2026, 1, 2, 3, 4, 5});
    const Block0Layout layout = Block0LayoutFor(state.Rack.SlotCount, app);
    ConfigurationImages held = IncomingImages(state, app, {2025, 6, 7, 8, 9, 10});
    // Two reserved words of block 0 that another program's write left.
    const std::size_t reserved = static_cast<std::size_t>(layout.ReservedWords);
    held.Block0[reserved] = 0x00010002;
    held.Block0[reserved + 1] = 0xFFFFFFFF;
    const auto lines = ChangesBeforeFinish(state, app, ReadOf(state, held));
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& l : lines) texts.push_back(l.Text);
    char expected0[96];
    std::snprintf(expected0, sizeof expected0, "Block 0, address %zu: 0x00010002 \u2192 0x%08X",
                  40 + 4 * reserved, written.Block0[reserved]);
    char expected1[96];
    std::snprintf(expected1, sizeof expected1, "Block 0, address %zu: 0xFFFFFFFF \u2192 0x%08X",
                  44 + 4 * reserved, written.Block0[reserved + 1]);
    // Only the two reserved words are listed; the differing date stamp adds no line.
    EXPECT_EQ(texts, (std::vector<std::string>{expected0, expected1}));
    EXPECT_EQ(lines[0].Group, ChangeGroup::Words);

    // Only the date differs: nothing changes.
    EXPECT_TRUE(WordChanges(IncomingImages(state, app, {2025, 6, 7, 8, 9, 10}), written, RackModelNames(state)).empty());
    // A setting explains its own word.
    SharedState other = state;
    // The range change alters image words, but WordChanges must leave them out because a decoded
    // setting accounts for them.
    SetRange(other, 1, 0, 2);
    EXPECT_TRUE(WordChanges(IncomingImages(other, app, {}), written, RackModelNames(state)).empty());
  }
}

TEST(ConfigurationChanges, AnImageWithoutTheMarkerIsNoStoredConfiguration) {
  SharedState state = BaseRack(Application::DeviceNet);
  ConfigurationImages images = IncomingImages(state, Application::DeviceNet, {});
  // Replaces the upper 16 bits of the first word and keeps the lower 16, so the decode reports
  // Stored false for an image that is otherwise intact.
  images.Block0[0] = (435u << 16) | (images.Block0[0] & 0xFFFF);
  EXPECT_FALSE(DecodeConfiguration(images, RackModelNames(state)).Stored);
}

// For either application, a reset is described by one line whatever the controller holds.
TEST(ConfigurationChanges, ResetErasesTheWholeConfiguration) {
  for (Application app : {Application::CANopen, Application::DeviceNet}) {
    SharedState state = BaseRack(app);
    state.Session.SelectedApplication = app;
    const auto lines = ChangesBeforeReset(ReadOf(state, IncomingImages(state, app, {})));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, "the whole configuration is erased");
  }
  // Nothing to erase: nothing changes.
  EXPECT_TRUE(DescribeChanges(ErasedConfiguration(), ErasedConfiguration()).empty());
}

TEST(ConfigurationChanges, FinishPreviewComparesTheImagesReadWithTheOnesToBeWrittenAndChangesNothing) {
  SharedState state = BaseRack(Application::CANopen);
  // The controller and the state start equal. Only the heartbeat set afterwards differs, so the
  // list has the error-control line and then the heartbeat line.
  state = Connected(state, IncomingImages(state, Application::CANopen, {}));
  SetHeartbeat(state, 250);
  const SharedState untouched = state;
  const auto lines = ChangesBeforeFinish(state, Application::CANopen, ReadOf(state, StoredImages(state)));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].Text, Line("Heartbeat", "0", "250 ms"));
  EXPECT_EQ(lines[1].Setting, "Heartbeat");
  // The Before field keeps its unit ("0 ms") while the line text shows a bare "0".
  EXPECT_EQ(lines[1].Before, "0 ms");
  EXPECT_EQ(lines[1].After, "250 ms");
  // Building the preview must not change the kept images, the flags or the output error bytes.
  EXPECT_EQ(state.Eeprom.Block1Image, untouched.Eeprom.Block1Image);
  EXPECT_EQ(state.Eeprom.Block2Image, untouched.Eeprom.Block2Image);
  EXPECT_EQ(state.Eeprom.Block0Image, untouched.Eeprom.Block0Image);
  EXPECT_EQ(state.Settings.UserDefinedFlags, untouched.Settings.UserDefinedFlags);
  EXPECT_EQ(state.Canopen.OutputErrorBytes, untouched.Canopen.OutputErrorBytes);
}

TEST(ConfigurationChanges, AStoredModuleSinceReplacedIsDecodedAsStored) {
  // The controller holds a rack with SX105 in slot 4; an SX106 (same code
  // and type) is found there now: the stored side keeps its own ranges.
  SharedState stored = BaseRack(Application::DeviceNet);
  // Position 3 on SX105 CH 0 is "-500~500 mV", as in the SerialModuleRange case.
  SetRange(stored, 4, 0, 3);
  const ConfigurationImages images = IncomingImages(stored, Application::DeviceNet, {});
  const ControllerConfiguration held = DecodeConfiguration(images, RackModelNames(stored));
  // The decode gives one entry per slot, and an empty slot has an empty module name.
  ASSERT_EQ(held.Slots.size(), 8u);
  EXPECT_EQ(held.Slots[4].Module, "SX105");
  EXPECT_EQ(held.Slots[4].Ranges.at(0), "-500~500 mV");
  EXPECT_EQ(held.Slots[5].Module, "");
  // Without the rack's names a serial module is the catalogue's first of its code.
  EXPECT_EQ(DecodeConfiguration(images, {}).Slots[4].Module, "SX103");
}

TEST(ConfigurationChanges, ApplicationChangeListsBothSidesSettings) {
  // A switch of application lists the application first and then settings from both sides against
  // "none", since neither side has the other's settings.
  SharedState state = BaseRack(Application::CANopen);
  const ControllerConfiguration canopen = Written(state, Application::CANopen);
  SharedState dn = BaseRack(Application::DeviceNet);
  const auto lines = DescribeChanges(canopen, Written(dn, Application::DeviceNet));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].Text, Line("Application", "CANopen", "DeviceNet"));
  const auto has = [&lines](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const ChangeLine& l) { return l.Text == text; });
  };
  EXPECT_TRUE(has(Line("Error control", "node guarding", "none")));
  EXPECT_TRUE(has(Line("Default connection", "none", "Poll")));
}

TEST(ConfigurationChanges, SettingsConnectDidNotReadAreShownAsNotRead) {
  SharedState state = BaseRack(Application::CANopen);
  state = Connected(state, IncomingImages(state, Application::CANopen, {}));
  // With the kept images marked NotUsed, the stored side is unknown, and its settings show as "not
  // read" rather than as defaults.
  state.Eeprom.Validity = ImageValidity::NotUsed;  // the person did not keep the stored configuration
  const auto lines =
      DescribeChanges(StoredConfiguration(state), IncomingConfiguration(state, Application::CANopen));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].Text, Line("Error control", "not read", "node guarding"));
}

TEST(ConfigurationChanges, LinesAreGroupedBySlotThenSettingInAStableOrder) {
  const auto app = Application::CANopen;
  SharedState before = BaseRack(app);
  // The changes are made in jumbled order so the test shows the engine sorts them: controller
  // settings first, then slots in ascending order, then SYNC window, then output error values by
  // slot.
  SharedState after = before;
  after.Rack.SlotTable[6].DoErrorValue[0] = 0x01;
  after.Rack.SlotTable[0].DoErrorValue[0] = 0x02;
  after.Canopen.SyncWindowLength = 7;
  SetRange(after, 4, 0, 1);
  SetRange(after, 1, 0, 2);
  after.Rack.BaudCode = 3;
  const auto lines = DescribeChanges(Written(before, app), Written(after, app));
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const auto& l : lines) texts.push_back(l.Text);
  std::vector<std::string> expected = {Line("Baud", "50 Kbps", "125 Kbps"),
                                       Line("Slot 1 (PX01) CH 0", "-10~10 V", "-2.5~2.5 V")};
  expected.push_back(Line("Slot 4 (SX105) CH 0", "-10~10 V", "-5~5 V"));
  expected.push_back(Line("SYNC window", "0", "7 \xC2\xB5s"));
  expected.push_back(Line("Output error value, slot 0 byte 0", "0x00", "0x02"));
  expected.push_back(Line("Output error value, slot 6 byte 0", "0x00", "0x01"));
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(lines[1].Group, ChangeGroup::Slot);
  EXPECT_EQ(lines[1].Slot, 1);
  // ChangeListText puts each line on its own row, so the first text is followed by a newline.
  EXPECT_EQ(ChangeListText(lines).substr(0, texts[0].size() + 1), texts[0] + "\n");
  // The same inputs give an equal list again, so the order never depends on anything but the
  // inputs.
  EXPECT_EQ(DescribeChanges(Written(before, app), Written(after, app)), lines);
}

// Ten filler words fill block 0 below address 40 (10 × 4 bytes), so the image starts where ReadOf
// puts it. Blocks 1 and 2 start at address 0.
EepromBackup BackupOf(const ConfigurationImages& images, int nodeId, const std::vector<std::string>& slots) {
  EepromBackup backup;
  backup.NodeId = nodeId;
  backup.Slots = slots;
  std::vector<std::uint32_t> block0(10, 0x0102);  // firmware words below address 40
  block0.insert(block0.end(), images.Block0.begin(), images.Block0.end());
  backup.Blocks = {{0, 0, block0}, {1, 0, images.Block1}, {2, 0, images.Block2}};
  return backup;
}

TEST(ConfigurationChanges, RestoreComparesTheControllerWithTheBackup) {
  SharedState state = BaseRack(Application::CANopen);
  state = Connected(state, IncomingImages(state, Application::CANopen, {}));
  // The backup carries node 5, heartbeat 1000 and AO error value -5 against a controller with node
  // 3 and defaults, so exactly those settings and error control are listed.
  SharedState older = state;
  SetHeartbeat(older, 1000);
  older.Rack.SlotTable[2].AoErrorValue[0] = -5;
  const EepromBackup backup =
      BackupOf(IncomingImages(older, Application::CANopen, {}), 5, RackModelNames(older));
  std::vector<std::string> texts;
  for (const auto& l : ChangesBeforeRestore(backup, ReadOf(state, StoredImages(state)))) texts.push_back(l.Text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                Line("Node ID", "3", "5"), Line("Error control", "node guarding", "heartbeat"),
                Line("Heartbeat", "0", "1000 ms"), Line("Output error value, slot 2 CH 0", "0 V", "-5 V")}));

  // The same backup read as one run over the whole EEPROM.
  EepromBackup whole = backup;
  // Padding to 64 and then 128 words ends each 256-byte block, so a single run from block 0 covers
  // blocks 0, 1 and 2. It must decode equal to the three separate runs.
  std::vector<std::uint32_t> words = backup.Blocks[0].Words;
  words.resize(64, 0);
  words.insert(words.end(), backup.Blocks[1].Words.begin(), backup.Blocks[1].Words.end());
  words.resize(128, 0);
  words.insert(words.end(), backup.Blocks[2].Words.begin(), backup.Blocks[2].Words.end());
  whole.Blocks = {{0, 0, words}};
  EXPECT_EQ(BackupConfiguration(whole), BackupConfiguration(backup));
}

TEST(ConfigurationChanges, RestoreOfAnErasedBackupErasesTheConfiguration) {
  SharedState state = BaseRack(Application::DeviceNet);
  state = Connected(state, IncomingImages(state, Application::DeviceNet, {}));
  // A block 0 of 53 all-ones words with empty blocks 1 and 2 stands for an erased controller in
  // the backup.
  ConfigurationImages erased{std::vector<std::uint32_t>(53, 0xFFFFFFFF), {}, {}, true};
  const auto lines =
      ChangesBeforeRestore(BackupOf(erased, 3, RackModelNames(state)), ReadOf(state, StoredImages(state)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Text, "the whole configuration is erased");
}

// An input text and the short range words it must become.
struct RangeText {
  const char* item;
  const char* words;
};

TEST(ConfigurationChanges, RangeWordsAsTheEngineerWritesThem) {
  // RangeWords drops a leading "N:" index, padding and plus signs, and joins the two ends with
  // "~". For example, " 3: -  1.25   V   ~  +  1.25    V" becomes "-1.25~1.25 V". A sensor name
  // stays in front, and a space is added before the number when none was there.
  const RangeText cases[] = {
      {" 1: -  0.00mA  ~  +20.00mA", "0~20 mA"},
      {" 0: -10.00   V   ~  +10.00   V", "-10~10 V"},
      {" 3: -  1.25   V   ~  +  1.25    V", "-1.25~1.25 V"},
      {"   4.00mA  ~  +20.00 mA", "4~20 mA"},
      {" -500.00mV  ~  +500.00mV", "-500~500 mV"},
      {" Pt100 -100\xE2\x84\x83 ~ +100\xE2\x84\x83 ", "Pt100 -100~100\xE2\x84\x83"},
      {" Pt100 (3916)-200\xE2\x84\x83 ~ +600\xE2\x84\x83", "Pt100 (3916) -200~600\xE2\x84\x83"},
      {" Pt1000 -200\xE2\x84\x83 ~ -600\xE2\x84\x83", "Pt1000 -200~-600\xE2\x84\x83"},
      {" R Type    0\xE2\x84\x83 ~ +1768\xE2\x84\x83", "R Type 0~1768\xE2\x84\x83"},
      {" 50: Counter Mode", "Counter Mode"},
      {" 0: Dir/Pulse Counting", "Dir/Pulse Counting"},
  };
  // The input text is streamed on failure so the failing row is clear.
  for (const auto& c : cases) EXPECT_EQ(RangeWords(c.item), c.words) << c.item;
}

}  // namespace
}  // namespace fieldset
