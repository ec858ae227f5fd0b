/*
 * Drives an AssemblyEditor over a SharedState built by testing::Rack. Open fills state.Settings
 * with generated assemblies: RxPdoTable for the output side and TxPdoTable for the input side. The
 * Select* calls then choose the direction, instance, module and unit that Set, Clear, Add, Update
 * and Delete act on. Set and Clear change only a working copy (StagedAssembly); Add and Update
 * write that copy into the table. Controls returns a snapshot of list items, captions, indicator
 * colours and enabled flags, and each action returns an EditorOutcome with messages, a view row to
 * rewrite or a tab to show. An editor built with true only shows: its mode switches and edit
 * buttons are disabled.
 */
#include <gtest/gtest.h>

#include "devicenet/AssemblyEditor.h"
#include "devicenet/AssemblySection.h"
#include "devicenet/DeviceNetRack.h"

namespace fieldset {
namespace {

// Inputs: 8 analog channels (slot 0), 32 digital inputs (slot 1), 8 counters
// (slot 2). Outputs: 16 digital outputs (slot 3), 4 analog outputs (slot 4).
SharedState MixedRack() {
  // Each pair is a slot number and a module name. The channel counts in the comment above come
  // from those modules.
  return testing::Rack({{0, "PX01"}, {1, "PX03"}, {2, "PX23"}, {3, "PX12"}, {4, "PX02"}});
}

// Module list items of the input side of MixedRack.
constexpr int kAnalogIn = 0;
// These index the module list InsMap[0], which on the input side holds "0", "1", "2", so each
// index here equals its slot number.
constexpr int kDigitalIn = 1;
constexpr int kCounter = 2;

// Messages are compared whole, so these texts must match the editor's word for word, with an empty
// second field.
const UserMessage kNoSpace{"This PDO Space is not enough", ""};
const UserMessage kNothingToClear{"NO PDO Mapping object can be deleted", ""};
const UserMessage kEmptyAssembly{"Mapping Objects must be more than one", ""};
const UserMessage kUpdated{"Mapping Objects update OK", ""};

// The module is selected first because the unit list depends on it: for an output module, for
// example, it holds byte ranges such as "00~07".
EditorOutcome SetUnit(AssemblyEditor& editor, int module, int unit) {
  editor.SelectModule(module);
  editor.SelectUnit(unit);
  return editor.Set();
}

// Opens the editor and switches the input side to hand definition (nothing stored).
AssemblyEditor UserDefinedInputs(SharedState& state) {
  // With nothing stored for the inputs, the switch leaves an empty input table and only "New" in
  // the instance list.
  AssemblyEditor editor(state, false);
  editor.Open();
  editor.ClickMode(Side::Input, AssemblyMode::UserDefined);
  return editor;
}

// Open counts as one mode click per side. The output side gets two assemblies: the sixteen digital
// outputs as bytes, then the four analog outputs. The input side gets seven: the thirty-two
// digital inputs fill one, the eight analog channels need two at four per assembly, and the eight
// counters need four at two per assembly.
TEST(AssemblyEditor, OpeningGeneratesBothSidesAndShowsTheInputs) {
  SharedState state = MixedRack();
  AssemblyEditor editor(state, false);
  const EditorOutcome outcome = editor.Open();
  EXPECT_TRUE(outcome.Messages.empty());
  EXPECT_EQ(state.DeviceNet.ModeClickCount, 2u);
  EXPECT_EQ(state.Settings.RxPdoCount, 2);  // DO bytes, then the analog outputs
  EXPECT_EQ(state.Settings.TxPdoCount, 7);  // one digital, two analog, four counter assemblies
  // Selected 1 means the input side is shown after Open. Set, Add and Update stay disabled until a
  // side is switched to hand definition.
  const AssemblyEditorControls c = editor.Controls();
  EXPECT_EQ(c.InsType[0].Items, (std::vector<std::string>{"Output", "Input"}));
  EXPECT_EQ(c.InsType[0].Selected, 1);
  EXPECT_EQ(c.InsType[1].Items.size(), state.Settings.TxPdoCount);  // no "New" in default mode
  EXPECT_EQ(c.InsMap[0].Items, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_FALSE(c.SetEnabled);
  EXPECT_FALSE(c.AddEnabled);
  EXPECT_FALSE(c.UpdateEnabled);
  EXPECT_TRUE(c.OutputModeEnabled);
  EXPECT_TRUE(c.InputModeEnabled);
}

// A caption reads "s<slot>c<channels>". The second output assembly holds four analog channels at
// two positions each, so all eight positions are used and the last one shows channel 3. Hovering
// over an indicator makes its caption visible, and -1 hides it again.
TEST(AssemblyEditor, InstanceSelectionShowsTheWorkingCopy) {
  SharedState state = MixedRack();
  AssemblyEditor editor(state, false);
  editor.Open();
  editor.SelectDirection(0);  // "Output"
  const AssemblyEditorControls c = editor.Controls();
  EXPECT_EQ(c.InsType[1].Items, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(c.Caption[0], "s3c00~07");
  EXPECT_EQ(c.Caption[1], "s3c08~15");
  EXPECT_EQ(c.Caption[2], "");
  EXPECT_EQ(c.IndicatorColour[1], IndicatorInUse);
  EXPECT_EQ(c.IndicatorColour[2], IndicatorFree);
  EXPECT_EQ(c.InsMap[1].Items, (std::vector<std::string>{"00~07", "08~15"}));
  editor.SelectInstance(1);
  EXPECT_EQ(editor.Controls().Caption[7], "s4c3");
  EXPECT_EQ(editor.StagedAssembly().MapCount, 8);
  editor.HoverIndicator(7);
  EXPECT_EQ(editor.Controls().VisibleCaption, 7);
  editor.HoverIndicator(-1);
  EXPECT_EQ(editor.Controls().VisibleCaption, -1);
}

// An assembly has eight positions: a digital byte takes one, an analog channel two and a counter
// four. Trace of the first case: 2+2+1+1+2 = 8. In the fourth case, five positions are used, the
// counter's four do not fit in the three left, and it is left out without a message, unlike the
// kNoSpace of the others.
TEST(AssemblyEditor, SetRefusesUnitsThatDoNotFit) {
  struct Step {
    int module;
    int unit;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int countAfter;
    std::vector<UserMessage> lastMessages;
  };
  const std::vector<Case> cases = {
      {"two analog, three digital, one more analog fill the assembly",
       {{kAnalogIn, 0}, {kAnalogIn, 1}, {kDigitalIn, 0}, {kDigitalIn, 1}, {kAnalogIn, 2}},
       8,
       {}},
      {"a full assembly refuses a digital byte",
       {{kAnalogIn, 0}, {kAnalogIn, 1}, {kDigitalIn, 0}, {kDigitalIn, 1}, {kAnalogIn, 2}, {kDigitalIn, 2}},
       8,
       {kNoSpace}},
      {"an analog channel needs two free positions",
       {{kDigitalIn, 0},
        {kDigitalIn, 1},
        {kDigitalIn, 2},
        {kDigitalIn, 3},
        {kDigitalIn, 0},
        {kDigitalIn, 1},
        {kDigitalIn, 2},
        {kAnalogIn, 0}},
       7,
       {kNoSpace}},
      {"a counter after five positions is passed over silently",
       {{kAnalogIn, 0}, {kAnalogIn, 1}, {kDigitalIn, 0}, {kCounter, 0}},
       5,
       {}},
      {"a counter fits the last four positions",
       {{kDigitalIn, 0}, {kDigitalIn, 1}, {kDigitalIn, 2}, {kDigitalIn, 3}, {kCounter, 5}},
       8,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedState state = MixedRack();
    AssemblyEditor editor = UserDefinedInputs(state);
    EditorOutcome last;
    // Only the outcome of the last step is compared.
    for (const Step& step : c.steps) last = SetUnit(editor, step.module, step.unit);
    EXPECT_EQ(editor.StagedAssembly().MapCount, c.countAfter);
    EXPECT_EQ(last.Messages, c.lastMessages);
  }
}

// Digital unit 2 covers bits 16 to 23. The counter repeats the same entry over positions 1 to 4,
// and position 4 carries the text and caption.
TEST(AssemblyEditor, SetWritesTheListTexts) {
  SharedState state = MixedRack();
  AssemblyEditor editor = UserDefinedInputs(state);
  SetUnit(editor, kDigitalIn, 2);
  SetUnit(editor, kCounter, 6);
  const PdoRecord& staged = editor.StagedAssembly();
  EXPECT_EQ(staged.Mapping[0], MappingEntry(DiByte, 1, 2));
  EXPECT_EQ(staged.MapSlot[0], "1");
  EXPECT_EQ(staged.MapChannel[0], "16~23");
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(staged.Mapping[p], MappingEntry(CounterValue, 2, 6)) << p;
  EXPECT_EQ(staged.MapChannel[4], "6");
  EXPECT_EQ(editor.Controls().Caption[4], "s2c6");
}

// Each Clear removes only the last unit, by its size. After the counter goes, 7-4 leaves 3
// positions. The freed positions get "--" and a zero entry, and once the copy is empty, Clear
// reports that nothing can be deleted.
TEST(AssemblyEditor, ClearRemovesOneUnitByItsSize) {
  SharedState state = MixedRack();
  AssemblyEditor editor = UserDefinedInputs(state);
  SetUnit(editor, kDigitalIn, 0);
  SetUnit(editor, kAnalogIn, 3);
  SetUnit(editor, kCounter, 1);
  ASSERT_EQ(editor.StagedAssembly().MapCount, 7);

  EXPECT_TRUE(editor.Clear().Messages.empty());  // the counter: four positions
  EXPECT_EQ(editor.StagedAssembly().MapCount, 3);
  AssemblyEditorControls c = editor.Controls();
  EXPECT_EQ(c.Caption[3], "--");
  EXPECT_EQ(c.IndicatorColour[3], IndicatorFree);
  EXPECT_EQ(editor.StagedAssembly().MapSlot[6], "--");
  EXPECT_EQ(editor.StagedAssembly().Mapping[6], 0u);

  editor.Clear();  // the analog channel: two
  EXPECT_EQ(editor.StagedAssembly().MapCount, 1);
  editor.Clear();  // the digital byte: one
  EXPECT_EQ(editor.StagedAssembly().MapCount, 0);
  EXPECT_EQ(editor.Controls().Caption[0], "");
  EXPECT_EQ(editor.Clear().Messages, std::vector<UserMessage>{kNothingToClear});

  // Outputs: a digital byte is one position, an analog channel two.
  editor.ClickMode(Side::Output, AssemblyMode::UserDefined);
  // Output module item 0 is slot 3 and item 1 is slot 4. After a byte and a channel, three
  // positions are used; the first Clear takes two and the second takes one.
  editor.SelectDirection(0);
  SetUnit(editor, 0, 1);  // slot 3, byte 1
  SetUnit(editor, 1, 2);  // slot 4, channel 2
  editor.Clear();
  EXPECT_EQ(editor.StagedAssembly().MapCount, 1);
  editor.Clear();
  EXPECT_EQ(editor.StagedAssembly().MapCount, 0);
}

// Assembly k is made of k % 7 + 1 copies of digital byte k % 4, so every
// assembly can be recognised after the table moved.
void ComposeAssembly(AssemblyEditor& editor, int k) {
  // Example: k = 9 gives 9 % 7 + 1 = 3 copies of byte 9 % 4 = 1, so the count and the first entry
  // together identify k.
  for (int i = 0; i < k % 7 + 1; ++i) SetUnit(editor, kDigitalIn, k % 4);
}

void ExpectAssembly(const PdoRecord& record, int k, const std::string& where) {
  EXPECT_EQ(record.MapCount, k % 7 + 1) << where << " should hold assembly " << k;
  EXPECT_EQ(record.Mapping[0], MappingEntry(DiByte, 1, static_cast<std::uint8_t>(k % 4)))
      << where << " should hold assembly " << k;
}

// An empty working copy can't be added. Sixteen adds fill the input table, each reporting the row
// at its own position, and AssembliesEdited is still 1 after all of them. A full table offers no
// "New" and disables Add.
TEST(AssemblyEditor, AddUpdateDeleteKeepTheOrder) {
  SharedState state = MixedRack();
  state.Rack.NodeId = 5;
  AssemblyEditor editor = UserDefinedInputs(state);
  ASSERT_EQ(state.Settings.TxPdoCount, 0);
  ASSERT_EQ(editor.Controls().InsType[1].Items, std::vector<std::string>{"New"});

  EXPECT_EQ(editor.Add().Messages, std::vector<UserMessage>{kEmptyAssembly});
  EXPECT_EQ(state.Settings.TxPdoCount, 0);

  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE("adding assembly " + std::to_string(k));
    ASSERT_TRUE(editor.Controls().AddEnabled);
    ComposeAssembly(editor, k);
    const EditorOutcome outcome = editor.Add();
    EXPECT_TRUE(outcome.Messages.empty());
    ASSERT_TRUE(outcome.RewriteViewRow.has_value());
    EXPECT_EQ(outcome.RewriteViewRow->position, k);
    EXPECT_EQ(state.Settings.TxPdoCount, k + 1);
  }
  EXPECT_EQ(state.DeviceNet.AssembliesEdited, 1);
  AssemblyEditorControls c = editor.Controls();
  ASSERT_EQ(c.InsType[1].Items.size(), 16u);
  EXPECT_EQ(c.InsType[1].Items.back(), "16");  // no "New" with a full table
  EXPECT_EQ(c.InsType[1].Selected, 15);
  EXPECT_FALSE(c.AddEnabled);
  EXPECT_TRUE(c.UpdateEnabled);
  for (int k = 0; k < 16; ++k) ExpectAssembly(state.Settings.TxPdoTable[k], k, "position " + std::to_string(k));

  editor.SelectInstance(2);
  // Deleting position 2 moves every later assembly down by one, empties the last record with "--"
  // texts, and keeps the selection at position 2, which now shows assembly 3.
  const EditorOutcome deleted = editor.Delete();
  EXPECT_EQ(deleted.ShowViewTab, Side::Input);
  EXPECT_EQ(state.Settings.TxPdoCount, 15);
  for (int t = 0; t < 15; ++t) {
    ExpectAssembly(state.Settings.TxPdoTable[t], t < 2 ? t : t + 1, "position " + std::to_string(t));
  }
  EXPECT_EQ(state.Settings.TxPdoTable[15].MapCount, 0);
  EXPECT_EQ(state.Settings.TxPdoTable[15].MapSlot[0], "--");
  EXPECT_EQ(state.Settings.TxPdoTable[2].CobId, 0x385u);  // identifiers stay with their positions
  c = editor.Controls();
  EXPECT_EQ(c.InsType[1].Items.back(), "New");
  EXPECT_EQ(c.InsType[1].Selected, 2);
  ExpectAssembly(editor.StagedAssembly(), 3, "working copy");

  // Update refuses an emptied working copy and stores a changed one.
  editor.SelectInstance(0);
  // Assembly 0 is a single byte, so one Clear empties the working copy. The refused Update leaves
  // the stored assembly as it was. The analog channel then takes positions 0 and 1, so the stored
  // count becomes 2.
  editor.Clear();
  EXPECT_EQ(editor.Update().Messages, std::vector<UserMessage>{kEmptyAssembly});
  ExpectAssembly(state.Settings.TxPdoTable[0], 0, "position 0");
  SetUnit(editor, kAnalogIn, 7);
  const EditorOutcome updated = editor.Update();
  EXPECT_EQ(updated.Messages, std::vector<UserMessage>{kUpdated});
  EXPECT_EQ(state.Settings.TxPdoTable[0].MapCount, 2);
  EXPECT_EQ(state.Settings.TxPdoTable[0].Mapping[1], MappingEntry(AiChannel, 0, 7));
  EXPECT_EQ(state.Settings.TxPdoCount, 15);

  // Deleting the last assembly selects "New" at its place.
  editor.SelectInstance(14);
  editor.Delete();
  EXPECT_EQ(state.Settings.TxPdoCount, 14);
  c = editor.Controls();
  EXPECT_EQ(c.InsType[1].Items[c.InsType[1].Selected], "New");
  EXPECT_EQ(editor.StagedAssembly().MapCount, 0);
}

// In the stored image, word 2 gives counts of 2 outputs and 1 input. Only the input side is
// flagged as hand-defined, so its single record starts right after the three header words: id 77,
// a length word with count 1 in its upper half and 255 in its lower half, then eight entries.
TEST(AssemblyEditor, ModeSwitchesRegenerateRestoreOrClear) {
  SharedState state = MixedRack();
  // One stored input assembly (user-defined); outputs in default mode.
  state.Eeprom.Validity = ImageValidity::Usable;
  state.Eeprom.StoredApplication = 1;
  state.Eeprom.Block2ImageCopy = {0x02000000, 0, 0x02010000, 77, 1 * 65536 + 255, MappingEntry(DiByte, 1, 3), 0, 0, 0,
                                  0,          0, 0,          0};
  AssemblyEditor editor(state, false);
  editor.Open();
  EXPECT_EQ(state.Settings.UserDefinedFlags, 2);
  EXPECT_EQ(editor.Mode(Side::Input), AssemblyMode::UserDefined);
  ASSERT_EQ(state.Settings.TxPdoCount, 1);
  EXPECT_EQ(state.Settings.TxPdoTable[0].CobId, 77u);
  EXPECT_EQ(editor.Controls().InsType[1].Items, (std::vector<std::string>{"1", "New"}));

  // Each switch adds one mode click: 2 after Open, 3 here, and 6 after the three switches below.
  // Default mode rebuilds the seven generated input assemblies, and hand definition restores the
  // stored one instead.
  EditorOutcome outcome = editor.ClickMode(Side::Input, AssemblyMode::Default);
  EXPECT_EQ(outcome.ShowViewTab, Side::Input);
  EXPECT_EQ(state.Settings.TxPdoCount, 7);
  EXPECT_EQ(state.DeviceNet.ModeClickCount, 3u);

  editor.ClickMode(Side::Input, AssemblyMode::UserDefined);  // stored: restored again
  EXPECT_EQ(state.Settings.TxPdoCount, 1);
  EXPECT_EQ(state.Settings.TxPdoTable[0].Mapping[0], MappingEntry(DiByte, 1, 3));

  // The output side has nothing stored, so hand definition leaves it empty, and the view turns to
  // the output direction (Selected 0).
  editor.ClickMode(Side::Output, AssemblyMode::UserDefined);  // nothing stored: emptied
  EXPECT_EQ(state.Settings.RxPdoCount, 0);
  EXPECT_EQ(editor.Controls().InsType[0].Selected, 0);
  EXPECT_EQ(editor.Controls().InsType[1].Items, std::vector<std::string>{"New"});
  editor.ClickMode(Side::Output, AssemblyMode::Default);
  EXPECT_EQ(state.Settings.RxPdoCount, 2);
  EXPECT_EQ(state.DeviceNet.ModeClickCount, 6u);

  editor.ClickMode(Side::Output, AssemblyMode::UserDefined);
  // Next records hand definition for both sides as 3, and closing then goes on to the connection
  // window with the tables kept.
  editor.Next();
  EXPECT_EQ(state.DeviceNet.NextUserDefinedFlags, 3);
  EXPECT_EQ(editor.Close(), AfterEditorClose::ConnectionWindow);
  EXPECT_EQ(state.Settings.TxPdoCount, 1);
}

TEST(AssemblyEditor, ClosingWithoutNextDropsTheAssemblies) {
  SharedState state = MixedRack();
  AssemblyEditor editor(state, false);
  editor.Open();
  // After Next with both sides in default mode, the recorded flags are 0. A second editor closed
  // without Next returns to the main window and empties both tables.
  editor.Next();
  EXPECT_EQ(state.DeviceNet.NextUserDefinedFlags, 0);
  AssemblyEditor again(state, false);
  again.Open();
  EXPECT_EQ(again.Close(), AfterEditorClose::MainWindow);
  EXPECT_EQ(state.Settings.RxPdoCount, 0);
  EXPECT_EQ(state.Settings.TxPdoCount, 0);
}

// A side with no modules has its mode switch disabled. With no modules at all, the assembly view
// and the instance list are disabled too.
TEST(AssemblyEditor, RacksWithOneDirectionOrNone) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string_view>> modules;
    std::vector<std::string> directions;
    bool outputModes;
    bool inputModes;
    bool view;
  };
  const std::vector<Case> cases = {
      {"outputs only", {{0, "PX12"}}, {"Output"}, true, false, true},
      {"inputs only", {{0, "PX03"}}, {"Input"}, false, true, true},
      {"no modules", {}, {}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedState state = testing::Rack(c.modules);
    AssemblyEditor editor(state, false);
    editor.Open();
    const AssemblyEditorControls controls = editor.Controls();
    EXPECT_EQ(controls.InsType[0].Items, c.directions);
    EXPECT_EQ(controls.OutputModeEnabled, c.outputModes);
    EXPECT_EQ(controls.InputModeEnabled, c.inputModes);
    EXPECT_EQ(controls.AssemblyViewEnabled, c.view);
    EXPECT_EQ(controls.InsType[1].Enabled, c.view);
  }
}

TEST(AssemblyEditor, OfflineOnlyShows) {
  SharedState state = MixedRack();
  state.Eeprom.Validity = ImageValidity::Usable;
  state.Eeprom.StoredApplication = 1;
  state.Eeprom.Block2ImageCopy = {0x02000000, 0, 0x00000000};
  // true gives an editor that only shows: every edit control is off while the direction list and
  // view stay usable, and a mode click changes no table.
  AssemblyEditor editor(state, true);
  editor.Open();
  const AssemblyEditorControls c = editor.Controls();
  EXPECT_FALSE(c.OutputModeEnabled);
  EXPECT_FALSE(c.InputModeEnabled);
  EXPECT_FALSE(c.InsMap[0].Enabled);
  EXPECT_FALSE(c.SetEnabled);
  EXPECT_FALSE(c.ClearEnabled);
  EXPECT_FALSE(c.AddEnabled);
  EXPECT_FALSE(c.UpdateEnabled);
  EXPECT_FALSE(c.DeleteEnabled);
  EXPECT_TRUE(c.InsType[0].Enabled);
  EXPECT_TRUE(c.AssemblyViewEnabled);
  const std::uint8_t before = state.Settings.RxPdoCount;
  editor.ClickMode(Side::Output, AssemblyMode::UserDefined);
  EXPECT_EQ(state.Settings.RxPdoCount, before);
}

TEST(AssemblyEditor, GenerationBeyondSixteenIsReported) {
  // Five counter modules give forty counters. At two per assembly they need twenty assemblies, but
  // only sixteen fit, which takes thirty-two counters and leaves eight out.
  SharedState state = testing::Rack({{0, "PX23"}, {1, "PX23"}, {2, "PX23"}, {3, "PX23"}, {4, "PX23"}});
  AssemblyEditor editor(state, false);
  const EditorOutcome outcome = editor.Open();
  ASSERT_EQ(outcome.Messages.size(), 1u);
  EXPECT_EQ(outcome.Messages[0].Text, "Only 16 input assemblies can be defined. Left out: 8 counters.");
  EXPECT_EQ(state.Settings.TxPdoCount, 16);
}

}  // namespace
}  // namespace fieldset
