/*
 * Checks how ApplyChannelRanges turns a slot's RangeIndex values into range codes and engineering
 * limits, how FindRangeFamily describes each model's list, how ShowChannelRanges builds the range
 * panel, how SetChannelRanges stores panel choices and how LinkedRowPositions copies one row's
 * choice to the rows tied to it. Every case builds a one-slot SharedState with StateWith, writes
 * raw values into SlotTable[0], calls the function under test and reads the slot back.
 * RangesAreListIndices decides what ApplyChannelRanges reads: left as StateWith gives it,
 * RangeIndex holds stored codes; set true, RangeIndex already holds list positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/Catalogue.h"
#include "modules/ChannelRanges.h"
#include "modules/RangeFamilies.h"

namespace fieldset {
namespace {

// Puts a module in slot 0 the way a scan would; SX110 is not in the
// catalogue, so it is built by hand like an analog input module.
SharedState StateWith(const std::string& model) {
  // Only slot 0 is filled, and SlotCount 1 limits the rack to that slot.
  SharedState state;
  state.Rack.SlotCount = 1;
  // SX110's record is written field by field, with eight channels all counted as analog inputs,
  // since no identify call is used for it.
  if (model == "SX110") {
    SlotRecord& r = state.Rack.SlotTable[0];
    r.ModelName = "SX110";
    r.ModuleType = 2;
    r.ModuleCode = 19;
    r.ChannelCount = 8;
    r.AiChannels = 8;
  } else if (model.rfind("PX", 0) == 0) {
    // rfind at position 0 is a prefix test, so every name starting with PX goes through parallel
    // identification by its id code; any other name goes to serial identification unchanged.
    IdentifyParallelModule(state, 0, ParallelIdCodeOf(model));
  } else {
    IdentifySerialModule(state, 0, model);
  }
  return state;
}

// One parameter row: stored goes into RangeIndex channel by channel before the call, and positions
// and codes are the expected RangeIndex and RangeCode afterwards.
struct StoredCase {
  const char* model;
  std::vector<int> stored;
  std::vector<int> positions;
  std::vector<int> codes;
};

// Gives gtest a readable parameter in failure output; std::dec after each value keeps the hex flag
// from carrying over into later output.
std::ostream& operator<<(std::ostream& os, const StoredCase& c) {
  os << c.model << " stored";
  for (int v : c.stored) os << " 0x" << std::hex << v << std::dec;
  return os;
}

class StoredCodes : public ::testing::TestWithParam<StoredCase> {};

// The mapping from stored value to position and code is per family and not the identity: on SX102
// stored 0x05 ends as position 5 with code 0x25, and on SX107 stored 0x07 ends as position 0 with
// code 0x00.
TEST_P(StoredCodes, BecomeListPositionsAndModuleCodes) {
  const StoredCase& c = GetParam();
  SharedState state = StateWith(c.model);
  for (std::size_t ch = 0; ch < c.stored.size(); ++ch) state.Rack.SlotTable[0].RangeIndex[ch] = c.stored[ch];
  ApplyChannelRanges(state, 0);
  for (std::size_t ch = 0; ch < c.positions.size(); ++ch) {
    EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[ch], c.positions[ch]) << "channel " << ch;
    EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[ch], c.codes[ch]) << "channel " << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ChannelRanges, StoredCodes,
    ::testing::Values(
        StoredCase{"SX102", {0x2E, 0x80, 0x81, 0x05}, {14, 16, 17, 5}, {0x2E, 0x80, 0x81, 0x25}},
        StoredCase{"SX106", {0x07, 0x0D, 0x1A, 0x0E}, {0, 1, 2, 0}, {0x07, 0x0D, 0x1A, 0x07}},
        StoredCase{"SX109", {0x1A, 0x07, 0x0E, 0x05}, {20, 7, 8, 5}, {0x1A, 0x07, 0x0E, 0x05}},
        StoredCase{"SX110", {0x07, 0x08, 0x0E, 0x19}, {7, 7, 13, 24}, {0x08, 0x08, 0x0E, 0x19}},
        StoredCase{"SX101", {0x20, 0x2A, 0x03}, {0, 10, 3}, {0x20, 0x2A, 0x23}},
        StoredCase{"SX103", {0x08, 0x0D, 0x02}, {0, 5, 2}, {0x08, 0x0D, 0x0A}},
        StoredCase{"SX104", {0x1B, 0x1C}, {0, 1}, {0x1B, 0x1C}},
        StoredCase{"SX107", {0x07, 0x19, 0x05}, {0, 18, 5}, {0x00, 0x19, 0x05}},
        StoredCase{"SX112", {0x02, 0x01}, {2, 1}, {0x02, 0x01}},
        StoredCase{"SX113", {0x33, 0x30}, {3, 0}, {0x33, 0x30}},
        StoredCase{"SX132", {0x51, 0x50}, {1, 0}, {0x51, 0x50}},
        StoredCase{"PX01", {4, 2}, {4, 2}, {0x04, 0x02}},
        StoredCase{"PX23", {3, 2, 0}, {3, 2, 0}, {0x03, 0x02, 0x00}}));

// With RangesAreListIndices set, the item at the given position fills RangeCode, RangeMin,
// RangeSpan and CurrentRange of channel 0. CurrentRange is 1 on the milliamp items among these
// rows (SX109 positions 7 and 20, PX02 position 1) and 0 on the voltage and temperature ones.
TEST(ChannelRanges, EngineeringRangeComesFromTheItemRow) {
  struct Case {
    const char* model;
    int position;
    int code;
    float min, span;
    int current;
  };
  const Case cases[] = {
      {"SX109", 20, 0x1A, 0, 20, 1},      {"SX109", 7, 0x07, 4, 20, 1},   {"SX102", 15, 0x2F, -200, 200, 0},
      {"SX104", 0, 0x1B, -150, 150, 0},   {"SX104", 1, 0x1C, -50, 50, 0}, {"SX106", 0, 0x07, 4, 16, 1},
      {"PX01", 3, 0x03, -1.25f, 2.5f, 0}, {"PX02", 1, 0x01, 0, 20, 1},    {"SX101", 10, 0x2A, -200, 800, 0},
  };
  for (const Case& c : cases) {
    SharedState state = StateWith(c.model);
    state.Rack.RangesAreListIndices = true;
    state.Rack.SlotTable[0].RangeIndex[0] = c.position;
    ApplyChannelRanges(state, 0);
    const SlotRecord& r = state.Rack.SlotTable[0];
    EXPECT_EQ(r.RangeCode[0], c.code) << c.model << " position " << c.position;
    EXPECT_FLOAT_EQ(r.RangeMin[0], c.min) << c.model << " position " << c.position;
    EXPECT_FLOAT_EQ(r.RangeSpan[0], c.span) << c.model << " position " << c.position;
    EXPECT_EQ(r.CurrentRange[0], c.current) << c.model << " position " << c.position;
  }
}

// Position 30 lies past every family's list here, the longest being SX110's 25 items. Where a code
// is expected it equals the family's last item code whenever that code is shown elsewhere in these
// tests: SX101 has 11 items and position 10 carries 0x2A, SX107 has 19 and position 18 carries
// 0x19.
TEST(ChannelRanges, PositionBeyondTheListFollowsTheFamilyRule) {
  struct Case {
    const char* model;
    int expectedCode;  // -1: the fields keep what they held
  };
  const Case cases[] = {
      {"SX101", 0x2A}, {"SX102", -1},   {"SX103", 0x0D}, {"SX106", -1},   {"SX104", -1},
      {"SX107", 0x19}, {"SX109", 0x1A}, {"SX110", -1},   {"SX112", 0x02}, {"SX113", 0x35},
      {"SX132", -1},   {"PX01", 0x04},  {"PX02", 0x01},  {"PX23", 0x03},
  };
  for (const Case& c : cases) {
    SharedState state = StateWith(c.model);
    state.Rack.RangesAreListIndices = true;
    SlotRecord& r = state.Rack.SlotTable[0];
    // 0x77 and 123 are marker values, so a field that is kept can be told apart from one that is
    // rewritten.
    r.RangeIndex[0] = 30;
    r.RangeCode[0] = 0x77;
    r.RangeSpan[0] = 123;
    ApplyChannelRanges(state, 0);
    if (c.expectedCode < 0) {
      EXPECT_EQ(r.RangeCode[0], 0x77) << c.model;
      EXPECT_FLOAT_EQ(r.RangeSpan[0], 123) << c.model;
    } else {
      EXPECT_EQ(r.RangeCode[0], c.expectedCode) << c.model;
    }
    // In every family the position itself stays 30 and is not clamped.
    EXPECT_EQ(r.RangeIndex[0], 30) << c.model;
  }
}

// SX111 has no range family; each of its eight channels gets code 0x40 and a zero span, and the
// write stops there, so channel 8 keeps its zero code.
TEST(ChannelRanges, ModuleWithoutRangeListGetsCode40OnEveryChannel) {
  SharedState state = StateWith("SX111");
  for (int ch = 0; ch < 8; ++ch) state.Rack.SlotTable[0].RangeSpan[ch] = 5;
  ApplyChannelRanges(state, 0);
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[ch], 0x40) << ch;
    EXPECT_FLOAT_EQ(state.Rack.SlotTable[0].RangeSpan[ch], 0) << ch;
  }
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[8], 0);
}

// SX116 is skipped entirely: the stored value is not converted and no code is written.
TEST(ChannelRanges, DigitalModulesAreLeftAlone) {
  SharedState state = StateWith("SX116");
  state.Rack.SlotTable[0].RangeIndex[0] = 0x20;
  ApplyChannelRanges(state, 0);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[0], 0x20);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[0], 0);
}

// Item texts are compared byte for byte, so leading, trailing and inner spaces and the ℃ signs are
// part of each item. Rows is checked apart from the item count: SX109 has 10 rows but 21 items,
// SX104 8 rows but only 2 items.
TEST(ChannelRanges, ItemTextsAreKeptExactly) {
  struct Case {
    const char* model;
    int rows;
    std::size_t items;
    int position;
    const char* text;
  };
  const Case cases[] = {
      {"SX101", 4, 11, 0, " Pt100 -100℃ ~ +100℃ "},
      {"SX101", 4, 11, 10, " Pt1000 -200℃ ~ -600℃"},
      {"SX102", 7, 18, 12, " Cu100  0℃ ~ +200℃"},
      {"SX102", 7, 18, 17, " Pt100 (3916)-200℃ ~ +600℃"},
      {"SX103", 8, 6, 1, " -    5.00    V  ~  +    5.00    V"},
      {"SX105", 8, 6, 5, " -  20.00mA  ~  +  20.00mA"},
      {"SX106", 8, 3, 2, "     0.00mA  ~  +  20.00mA"},
      {"SX104", 8, 2, 0, " - 150.00    V  ~  + 150.00   V"},
      {"SX108", 8, 19, 18, " L2 Type -200℃ ~ +900℃"},
      {"SX109", 10, 21, 7, " +   4.00  mA  ~  +  20.00 mA"},
      {"SX109", 10, 21, 8, " J Type -210℃ ~ +760℃"},
      {"SX109", 10, 21, 20, "    0.00  mA  ~  +  20.00 mA"},
      {"SX110", 8, 25, 7, " -  10.00   V  ~  +  10.00  V"},
      {"SX110", 8, 25, 13, " J Type -210℃ ~ +760℃"},
      {"SX114", 2, 3, 2, "   0.00  V  ~  +10.00 V"},
      {"SX113", 4, 6, 3, " - 10.00  V  ~  +10.00 V "},
      {"SX132", 2, 2, 1, " 51: Frequency Mode"},
      {"PX01", 8, 5, 1, " 1: -  5.00   V   ~  +  5.00    V"},
      {"PX02", 4, 2, 1, " 1: -  0.00mA  ~  +20.00mA"},
      {"PX23", 8, 4, 0, " 0: Dir/Pulse Counting"},
  };
  for (const Case& c : cases) {
    const RangeFamily* family = FindRangeFamily(c.model);
    ASSERT_NE(family, nullptr) << c.model;
    EXPECT_EQ(family->Rows, c.rows) << c.model;
    ASSERT_EQ(family->Items.size(), c.items) << c.model;
    EXPECT_EQ(family->Items[c.position].Text, c.text) << c.model << " position " << c.position;
  }
  // The lookup needs the whole name: SX1, a prefix of every serial model, finds nothing, and
  // SX111, SX115 and PX03 have no family.
  for (const char* none : {"SX111", "SX115", "PX03", "", "SX1"})
    EXPECT_EQ(FindRangeFamily(none), nullptr) << none;
}

// Position 30 is past SX107's 19 items; ApplyChannelRanges still gives the last item's code 0x19,
// while the panel selects item 0 for that row and the stored 18 for the next row.
TEST(ChannelRangesPanel, ShowsOneRowPerChannelAndSelectsItemZeroBeyondTheList) {
  SharedState state = StateWith("SX107");
  state.Rack.RangesAreListIndices = true;
  state.Rack.SlotTable[0].RangeIndex[0] = 30;
  state.Rack.SlotTable[0].RangeIndex[1] = 18;
  ApplyChannelRanges(state, 0);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[0], 0x19);

  const ChannelRangePanel panel = ShowChannelRanges(state, 0);
  EXPECT_TRUE(panel.HasFamily);
  EXPECT_EQ(panel.Rows, 8);
  EXPECT_EQ(panel.Items.size(), 19u);
  ASSERT_EQ(panel.Selected.size(), 8u);
  EXPECT_EQ(panel.Selected[0], 0);
  EXPECT_EQ(panel.Selected[1], 18);
}

// Without a family, for a model with no list or for SX116, the panel reports no family, zero rows
// and an empty selection; otherwise Selected has one entry per family row.
TEST(ChannelRangesPanel, RowCountsAndModulesWithoutList) {
  const std::pair<const char*, int> cases[] = {{"SX109", 10}, {"SX132", 2}, {"PX23", 8}, {"PX02", 4},
                                               {"SX111", 0},  {"PX03", 0},  {"SX116", 0}};
  for (const auto& [model, rows] : cases) {
    const ChannelRangePanel panel = ShowChannelRanges(StateWith(model), 0);
    EXPECT_EQ(panel.HasFamily, rows > 0) << model;
    EXPECT_EQ(panel.Rows, rows) << model;
    EXPECT_EQ(static_cast<int>(panel.Selected.size()), rows) << model;
  }
}

// SetChannelRanges clears RangesAreListIndices and writes the chosen position, that item's code
// and its span to each of SX103's eight channels: position 3 gives code 0x0B and span 1000.
TEST(ChannelRangesSet, StoresThePanelPositionsOnEveryChannel) {
  SharedState state = StateWith("SX103");
  const std::vector<int> chosen(8, 3);
  SetChannelRanges(state, 0, chosen);
  EXPECT_FALSE(state.Rack.RangesAreListIndices);
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[ch], 3) << ch;
    EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[ch], 0x0B) << ch;
    EXPECT_FLOAT_EQ(state.Rack.SlotTable[0].RangeSpan[ch], 1000) << ch;
  }
}

// SX132 has two channels, so only the first two choices are stored; channel 2 keeps RangeIndex 9
// and its zero code.
TEST(ChannelRangesSet, CounterModuleStoresItsTwoChannels) {
  SharedState state = StateWith("SX132");
  state.Rack.SlotTable[0].RangeIndex[2] = 9;
  const std::vector<int> chosen{1, 0, 1};
  SetChannelRanges(state, 0, chosen);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[0], 0x51);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[1], 0x50);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[2], 9);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[2], 0);
}

// Builds total rows; the first positions.size() get the given position with both flags true, one
// of them Visible, and the rest stay default-constructed. positions must not be longer than total.
std::vector<RangeRowState> VisibleRows(std::vector<int> positions, int total = 10) {
  std::vector<RangeRowState> rows(total);
  for (std::size_t r = 0; r < positions.size(); ++r) rows[r] = {positions[r], true, true};
  return rows;
}

// LinkedRowPositions returns one position per row. On SX103, choosing 3 on row 5 sets all eight
// channel rows to 3 while the default rows 8 and 9 stay 0; SX132 links its two rows the same way,
// but only while row 0 is visible.
TEST(ChannelRangesLinkedRows, SharedRangeModulesCopyTheChoiceToEveryRow) {
  SharedState state = StateWith("SX103");
  auto rows = VisibleRows({0, 0, 0, 0, 0, 3, 0, 0});
  EXPECT_EQ(LinkedRowPositions(state.Rack.SlotTable[0], 5, rows), (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 3, 0, 0}));

  SharedState counter = StateWith("SX132");
  rows = VisibleRows({0, 1});
  EXPECT_EQ(LinkedRowPositions(counter.Rack.SlotTable[0], 1, rows), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Nothing is linked while row 0 is hidden.
  rows[0].Visible = false;
  EXPECT_EQ(LinkedRowPositions(counter.Rack.SlotTable[0], 1, rows)[0], 0);
}

// For these models the result equals the input, so no other row takes the clicked row's value.
TEST(ChannelRangesLinkedRows, IndependentModulesChangeOnlyTheClickedRow) {
  for (const char* model : {"SX102", "SX109", "SX110", "SX112", "SX114", "PX01", "PX02"}) {
    SharedState state = StateWith(model);
    const auto rows = VisibleRows({0, 2, 0, 0});
    EXPECT_EQ(LinkedRowPositions(state.Rack.SlotTable[0], 1, rows), (std::vector<int>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0}))
        << model;
  }
}

TEST(ChannelRangesLinkedRows, Px23CountersWorkInPairs) {
  const SlotRecord record = StateWith("PX23").Rack.SlotTable[0];
  // Stores the new position and then replaces the whole vector with the linked result, as a panel
  // click would.
  auto click = [&record](std::vector<int>& positions, int row, int position) {
    positions[row] = position;
    positions = LinkedRowPositions(record, row, VisibleRows(positions, 8));
  };
  std::vector<int> positions{3, 3, 3, 3, 0, 0, 0, 0};
  // Setting row 2 to 0 also sets row 3, and setting row 3 to 2 then also sets row 2.
  click(positions, 2, 0);
  EXPECT_EQ(positions, (std::vector<int>{3, 3, 0, 0, 0, 0, 0, 0}));
  click(positions, 3, 2);
  EXPECT_EQ(positions, (std::vector<int>{3, 3, 2, 2, 0, 0, 0, 0}));
  // Setting row 2 to 3 leaves row 3 at 2, so the partner row is not rewritten for every choice.
  click(positions, 2, 3);
  EXPECT_EQ(positions, (std::vector<int>{3, 3, 3, 2, 0, 0, 0, 0}));
  // Rows 6 and 7 pair the same way: 1 on row 7 also lands on row 6.
  click(positions, 7, 1);
  EXPECT_EQ(positions, (std::vector<int>{3, 3, 3, 2, 0, 0, 1, 1}));

  // The pairs only apply while row 7 is shown.
  auto rows = VisibleRows({0, 0, 0, 0, 0, 0, 0, 0}, 8);
  rows[7].Visible = false;
  rows[0].Position = 1;
  // With row 7 hidden, row 0's new position is not copied to row 1.
  EXPECT_EQ(LinkedRowPositions(record, 0, rows)[1], 0);
}

}  // namespace
}  // namespace fieldset
