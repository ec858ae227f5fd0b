/*
 * Tests the DeviceNet connection pages. They cover the produced and consumed choice lists built
 * from assemblies and module application data, the decoding of a list item into a class, instance
 * and attribute path, and the 8-byte strobe limit. They also check how ConnectionSettings restores
 * stored choices on Open, and how DeviceNetFinish builds the 7-word block 1 image and the block
 * sizes from the same state. In that image the top byte of each path word is the chosen list
 * position, which is what Open reads back. Each test starts from its own SharedState, so no test
 * depends on another.
 */
#include <gtest/gtest.h>

#include <functional>

#include "devicenet/AssemblySection.h"
#include "devicenet/ConnectionSettings.h"
#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetFinish.h"
#include "devicenet/DeviceNetRack.h"

namespace fieldset {
namespace {

using Strings = std::vector<std::string>;

// Inputs: 8 analog (slot 0), 32 digital (slot 1), 8 counters (slot 2);
// outputs: 8 digital (slots 3 and 5). Default assemblies on both sides.
SharedState DefaultRack() {
  // Slots 0–3 and 5 are filled and slot 4 stays empty, so the two output modules become App.04 and
  // App.06 (slot plus one).
  SharedState state = testing::Rack({{0, "PX01"}, {1, "PX03"}, {2, "PX23"}, {3, "PX17"}, {5, "PX17"}});
  GenerateDefaultAssemblies(state, Direction::Receive);
  GenerateDefaultAssemblies(state, Direction::Transmit);
  return state;
}

TEST(ConnectionLists, ConsumedListNamesAssembliesThenApplicationData) {
  // Two output modules in slots 0 and 2; their application data is named App.01 and App.03, the
  // slot plus one.
  SharedState state = testing::Rack({{0, "PX17"}, {2, "PX17"}});
  // Two output assemblies are counted, but they are offered only while the first one holds at
  // least one mapping entry.
  state.Settings.RxPdoCount = 2;
  state.Settings.RxPdoTable[0].MapCount = 1;
  // Order: None, one item per counted output assembly, then one item per output module; the OUTPUT
  // number runs on across both groups.
  EXPECT_EQ(ConsumedConnectionList(state), (Strings{"None", "OUTPUT 01(Assembly)", "OUTPUT 02(Assembly)",
                                                    "OUTPUT 03(DO,App.01)", "OUTPUT 04(DO,App.03)"}));
  // Without entries in the first assembly no assembly is offered.
  state.Settings.RxPdoTable[0].MapCount = 0;
  // The module items move up and are renumbered from 01.
  EXPECT_EQ(ConsumedConnectionList(state), (Strings{"None", "OUTPUT 01(DO,App.01)", "OUTPUT 02(DO,App.03)"}));
}

TEST(ConnectionLists, ProducedListEndsWithAnalogAndCounterData) {
  SharedState state = DefaultRack();
  // Seven input assemblies plus None and three input modules give the list length 1 + 7 + 3 = 11.
  ASSERT_EQ(state.Settings.TxPdoCount, 7);
  const Strings list = ProducedConnectionList(state);
  // One module item per input module in slots 0, 1 and 2 follows the assemblies.
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[0], "None");
  EXPECT_EQ(list[1], "INPUT  01(Assembly)");
  EXPECT_EQ(list[7], "INPUT  07(Assembly)");
  // Digital input data comes ahead of analog, so slot 1 (App.02) precedes slot 0 (App.01); counter
  // data is listed as AI.
  EXPECT_EQ(list[8], "INPUT  08(DI,App.02)");
  EXPECT_EQ(list[9], "INPUT  09(AI,App.01)");
  EXPECT_EQ(list[10], "INPUT  10(AI,App.03)");  // the counter module
  const Strings consumed = ConsumedConnectionList(state);
  // The consumed list offers one output assembly, followed by the application data of both output
  // modules.
  EXPECT_EQ(consumed,
            (Strings{"None", "OUTPUT 01(Assembly)", "OUTPUT 02(DO,App.04)", "OUTPUT 03(DO,App.06)"}));
}

TEST(ConnectionLists, GetDNSInfoDecodesTheItemText) {
  struct Case {
    int position;
    const char* text;
    bool outputRecordBeyondCountUsed;
    ConnectionPath path;
  };
  // Assembly items give class 4, attribute 3 and an instance; module items give class 0x64, the
  // App number as instance, and an attribute by data kind: 0x14 DO, 0x15 AO, 0x16 DI, 0x17 AI.
  // Input instances follow the outputs: with three counted outputs INPUT 02 is 3 + 2 = 5, or 6
  // when the output record just past the count holds entries. "None" and an empty text both give
  // instance 0.
  const std::vector<Case> cases = {
      {2, "INPUT  02(Assembly)", false, {4, 5, 3}},
      {2, "INPUT  02(Assembly)", true, {4, 6, 3}},
      {1, "OUTPUT 01(Assembly)", true, {4, 1, 3}},
      {3, "OUTPUT 03(DO,App.01)", false, {0x64, 1, 0x14}},
      {4, "OUTPUT 04(AO,App.03)", false, {0x64, 3, 0x15}},
      {5, "INPUT  05(DI,App.08)", false, {0x64, 8, 0x16}},
      {6, "INPUT  06(AI,App.02)", false, {0x64, 2, 0x17}},
      {0, "None", false, {4, 0, 3}},
      {3, "", false, {4, 0, 3}},
  };
  for (const Case& c : cases) {
    SharedState state;
    state.Settings.RxPdoCount = 3;
    // Record 3 lies just past RxPdoCount; whether it holds entries is the only difference between
    // the first two cases.
    state.Settings.RxPdoTable[3].MapCount = c.outputRecordBeyondCountUsed ? 2 : 0;
    const ConnectionPath path = GetDNSInfo(state, c.position, c.text);
    EXPECT_EQ(path, c.path) << c.position << " \"" << c.text << "\" gives class " << int(path.Class)
                            << " instance " << int(path.Instance) << " attribute " << int(path.Attribute);
  }
  // One byte each for position, class, instance and attribute, highest first: 2, 4, 5, 3 give
  // 0x02040503.
  EXPECT_EQ(ConnectionPathWord(2, {4, 5, 3}), 0x02040503u);
}

TEST(ConnectionLists, StrobeCarriesAtMostEightBytes) {
  // Slot 0 gives 4 DI bytes, slot 1 analog channels, slot 2 two counters, slot 3 eight counters;
  // the hand-made 72-channel module in slot 4 gives 9 bytes, one past the limit.
  SharedState state = testing::Rack({{0, "PX03"}, {1, "PX01"}, {2, "SX132"}, {3, "PX23"}});
  testing::PutHandModule(state, 4, {.Name = "DI72", .ModuleType = 0, .DiChannels = 72});
  struct Case {
    const char* text;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"INPUT  01(Assembly)", false},  {"INPUT  02(DI,App.01)", false},  // 4 bytes
      {"INPUT  03(AI,App.02)", true},                                    // any analog input data
      {"INPUT  04(AI,App.03)", false},                                   // two counters: 8 bytes
      {"INPUT  05(AI,App.04)", true},                                    // eight counters: 32 bytes
      {"INPUT  06(DI,App.05)", true},                                    // 9 bytes
  };
  for (const Case& c : cases) {
    // Two counters make exactly 8 bytes and pass, so the limit is inclusive.
    const std::optional<UserMessage> refusal = StrobeLengthRefusal(state, 2, c.text);
    EXPECT_EQ(refusal.has_value(), c.refused) << c.text;
    if (refusal) {
      // Every refusal carries the same text and title.
      EXPECT_EQ(*refusal, (UserMessage{"Error! The selected data length > 8 bytes", "Error"}));
    }
  }
}

TEST(ConnectionSettings, RefusedStrobeChoiceKeepsThePreviousOne) {
  SharedState state = DefaultRack();
  ConnectionSettings settings(state);
  // Open fills the lists and controls from state before any selection is made.
  settings.Open();
  const int analog = 9;  // "INPUT  09(AI,App.01)"
  EXPECT_FALSE(settings.SelectProduced(ConnectionStrobe, 1).has_value());
  // The refused choice returns the message and leaves both the stored choice and the shown control
  // at the last accepted value, here 1.
  const std::optional<UserMessage> refusal = settings.SelectProduced(ConnectionStrobe, analog);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->Title, "Error");
  EXPECT_EQ(state.DeviceNet.ProducedChoice[ConnectionStrobe], 1);
  EXPECT_EQ(settings.Controls().ProducedShown[ConnectionStrobe], 1);
  // Poll has no such limit.
  EXPECT_FALSE(settings.SelectProduced(ConnectionPoll, analog).has_value());
  // An accepted choice is written straight into the shared state.
  EXPECT_EQ(state.DeviceNet.ProducedChoice[ConnectionPoll], analog);
}

// Builds the seven words Open reads back: the default connection sits in bits 16 and up, and each
// produced and consumed choice sits in the top byte, the position byte of a path word. The last
// word equals the constant that DeviceNetBlock1Image writes at the end.
std::vector<std::uint32_t> StoredBlock1(std::uint32_t defaultConnection,
                                        std::array<std::uint32_t, 3> produced, std::uint32_t consumed) {
  return {defaultConnection << 16,
          produced[0] << 24,
          produced[1] << 24,
          produced[2] << 24,
          consumed << 24,
          0,
          0x002B0100};
}

TEST(ConnectionSettings, OpeningRestoresOrFallsBackToDefaults) {
  const UserMessage kDefaults{"The Connection Path setting is default value!", "Warning"};
  const UserMessage kNewSetting{"This is a new Setting for KDN-X ", ""};
  const UserMessage kEepromError{"EEPROM ERROR,We show the default value.", ""};
  // Each case gives the expected messages, the choices left in state, and whether the produced and
  // consumed controls end up enabled.
  struct Case {
    const char* name;
    std::function<void(SharedState&)> setup;
    std::vector<UserMessage> messages;
    int defaultConnection;
    std::array<int, 3> produced;
    int consumed;
    bool producedEnabled;
    bool consumedEnabled;
  };
  // valid(block1) returns a setup that marks the image usable and stores block1; the other setups
  // call it and then spoil one condition.
  const auto valid = [](const std::vector<std::uint32_t>& block1) {
    return [block1](SharedState& s) {
      s.Eeprom.Validity = ImageValidity::Usable;
      s.Eeprom.Block1Image = block1;
    };
  };
  // A restore needs a usable image, unedited assemblies, the click count of 2 set in the loop and
  // every choice inside its list; otherwise all choices fall back to 0. DefaultRack's produced
  // list has 11 items and its consumed list 4, so a stored 11 or 4 is one past the end and gives
  // the EEPROM message. A stored default connection of 4 gives the new-setting message. An empty
  // block 1 restores nothing yet shows no message.
  const std::vector<Case> cases = {
      {"restored", valid(StoredBlock1(3, {2, 8, 1}, 2)), {}, 3, {2, 8, 1}, 2, true, true},
      {"not valid", [](SharedState&) {}, {kDefaults}, 0, {0, 0, 0}, 0, true, true},
      {"assemblies edited",
       [&](SharedState& s) {
         valid(StoredBlock1(3, {2, 8, 1}, 2))(s);
         s.DeviceNet.AssembliesEdited = 1;
       },
       {kDefaults},
       0,
       {0, 0, 0},
       0,
       true,
       true},
      {"modes clicked after opening",
       [&](SharedState& s) {
         valid(StoredBlock1(3, {2, 8, 1}, 2))(s);
         // 3 differs from the 2 set before setup, which is enough to refuse the stored image.
         s.DeviceNet.ModeClickCount = 3;
       },
       {kDefaults},
       0,
       {0, 0, 0},
       0,
       true,
       true},
      {"default connection above 3", valid(StoredBlock1(4, {2, 8, 1}, 2)), {kNewSetting}, 0, {0, 0, 0}, 0, true, true},
      // A stored image that failed its checks holds no connection worth
      // restoring, however plausible its block 1 looks.
      {"image damaged",
       [&](SharedState& s) {
         valid(StoredBlock1(1, {2, 8, 1}, 2))(s);
         s.Eeprom.Validity = ImageValidity::Damaged;
       },
       {kDefaults},
       0,
       {0, 0, 0},
       0,
       true,
       true},
      {"produced choice beyond the list",
       valid(StoredBlock1(1, {2, 11, 1}, 2)),
       {kEepromError},
       0,
       {0, 0, 0},
       0,
       true,
       true},
      {"consumed choice beyond the list",
       valid(StoredBlock1(1, {2, 1, 1}, 4)),
       {kEepromError},
       0,
       {0, 0, 0},
       0,
       true,
       true},
      {"stored block 1 missing", valid({}), {}, 0, {0, 0, 0}, 0, true, true},
      {"restored without input assemblies",
       [&](SharedState& s) {
         // Produced list: None, DI of slot 1, AI of slot 0, counters of slot 2.
         valid(StoredBlock1(2, {2, 0, 3}, 1))(s);
         // The stored choices are still restored; only the produced controls are disabled.
         ClearAssemblies(s, Direction::Transmit);
       },
       {},
       2,
       {2, 0, 3},
       1,
       false,
       true},
      {"defaults without any assembly",
       [](SharedState& s) {
         ClearAssemblies(s, Direction::Receive);
         ClearAssemblies(s, Direction::Transmit);
         // With no assembly on either side, Open reports defaults yet leaves these produced
         // choices as they are.
         s.DeviceNet.ProducedChoice = {1, 2, 3, 0};
       },
       {kDefaults},
       0,
       {1, 2, 3},
       0,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedState state = DefaultRack();
    // Set before setup so that only cases that change it see a different count.
    state.DeviceNet.ModeClickCount = 2;
    c.setup(state);
    ConnectionSettings settings(state);
    // Open returns the messages and writes the outcome into state.DeviceNet.
    EXPECT_EQ(settings.Open(), c.messages);
    EXPECT_EQ(state.DeviceNet.DefaultConnection, c.defaultConnection);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(state.DeviceNet.ProducedChoice[j], c.produced[j]) << "kind " << j;
    EXPECT_EQ(state.DeviceNet.ConsumedChoice[0], c.consumed);
    // Back and Next again: the same stored image gives the same answer.
    EXPECT_EQ(ConnectionSettings(state).Open(), c.messages);
    const ConnectionControls& controls = settings.Controls();
    EXPECT_EQ(controls.DefaultOption, c.defaultConnection);
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(controls.ProducedEnabled[j], c.producedEnabled) << "kind " << j;
      // Shown values are checked only for enabled controls.
      if (c.producedEnabled) {
        EXPECT_EQ(controls.ProducedShown[j], c.produced[j]) << "kind " << j;
      }
    }
    EXPECT_EQ(controls.ConsumedEnabled[0], c.consumedEnabled);
    if (c.consumedEnabled) {
      EXPECT_EQ(controls.ConsumedShown[0], c.consumed);
    }
  }
}

TEST(DeviceNetFinish, Block1HoldsTheChosenPaths) {
  SharedState state = DefaultRack();
  state.Settings.RxPdoCount = 3;  // three output assemblies ahead of the inputs
  // Record 3 is empty, so INPUT 02 becomes instance 3 + 2 = 5.
  state.Settings.RxPdoTable[3].MapCount = 0;
  state.DeviceNet.DefaultConnection = 2;
  state.DeviceNet.ProducedChoice = {2, 8, 0, 0};
  state.DeviceNet.ConsumedChoice = {1, 0, 0, 0};
  // Word order: default connection, three produced paths, two consumed paths, then a fixed last
  // word; each path word is ConnectionPathWord(position, path).
  const std::vector<std::uint32_t> words = DeviceNetBlock1Image(state);
  ASSERT_EQ(words.size(), 7u);
  EXPECT_EQ(words[0], 0x00020000u);
  EXPECT_EQ(words[1], 0x02040503u);  // INPUT  02(Assembly): sequence number 5
  EXPECT_EQ(words[2], 0x08640216u);  // INPUT  08(DI,App.02)
  // A choice of 0 still encodes the None path, not a zero word.
  EXPECT_EQ(words[3], 0x00040003u);  // None
  EXPECT_EQ(words[4], 0x01040103u);  // OUTPUT 01(Assembly)
  // ConsumedChoice[1] is 0 and likewise becomes the None path.
  EXPECT_EQ(words[5], 0x00040003u);
  EXPECT_EQ(words[6], 0x002B0100u);  // COS/Cyclic acknowledge handler
}

TEST(DeviceNetFinish, ImagesTakeTheEditorModes) {
  SharedState state = DefaultRack();
  state.Settings.UserDefinedFlags = 1;
  state.DeviceNet.NextUserDefinedFlags = 2;
  // Copies the pending user-defined flags into the settings and rebuilds both block images and
  // their sizes.
  PrepareDeviceNetImages(state);
  EXPECT_EQ(state.Settings.UserDefinedFlags, 2);
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);  // only a successful write makes it valid
  // 7 words of 4 bytes.
  EXPECT_EQ(state.Eeprom.Block1Size, 28);
  EXPECT_EQ(state.Eeprom.Block1Image.size(), 7u);
  EXPECT_EQ(state.Eeprom.Block2Size, 12 + 40 * 7);
  EXPECT_EQ(state.Eeprom.Block2Size, AssemblySectionLength(2, state.Settings.RxPdoCount, state.Settings.TxPdoCount));
  // 73 words of 4 bytes are 292 bytes, the same as Block2Size.
  ASSERT_EQ(state.Eeprom.Block2ImageCopy.size(), 3u + 70u);
  EXPECT_EQ(state.Eeprom.Block2ImageCopy[0], 0x02000000u);
  EXPECT_EQ(state.Eeprom.Block2ImageCopy[2], 0x01070000u);
}

}  // namespace
}  // namespace fieldset
