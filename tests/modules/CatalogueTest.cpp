/*
 * Checks the module catalogue lookups: IdentifyParallelModule takes a two-digit ID code and
 * IdentifySerialModule a model name, and each fills the slot's record and label in SharedState. A
 * known module also appends input and output blocks to the rack's lists and adds to its byte
 * counts, with digital, analog and counter kinds kept apart. A table-driven test pins the fields
 * each key yields, and the single tests cover block order, the eight-entry list limit, unknown
 * keys, out-of-range slots and the reverse lookup from model name to ID code.
 */
#include <gtest/gtest.h>

#include <string>

#include "modules/Catalogue.h"

namespace fieldset {
namespace {

// Keys are matched after surrounding spaces are trimmed (" 2C ", " SX105 ") but case-sensitively,
// so "2c" and "sx101" are unknown. An unknown key yields false, keeps the old label, leaves the
// model name empty, sets code 255 and zeroes every other field.
struct IdentifyCase {
  bool parallel;
  const char* key;
  bool known;
  const char* label;
  const char* model;
  int code;
  int type;
  int channels;
  const char* kind;
  int doBytes, diBytes, aoBytes, aiBytes, counterBytes;
};

// Lets gtest name a failing parameter by its side and key instead of dumping raw bytes.
std::ostream& operator<<(std::ostream& os, const IdentifyCase& c) {
  return os << (c.parallel ? "parallel" : "serial") << " key '" << c.key << "'";
}

class IdentifyModule : public ::testing::TestWithParam<IdentifyCase> {};

TEST_P(IdentifyModule, FillsTheRecordAndLabel) {
  const IdentifyCase& c = GetParam();
  SharedState state;
  // The label is seeded so the unknown-key rows can show that a miss leaves it untouched.
  state.Rack.SlotLabel[2] = "before";
  const bool known =
      c.parallel ? IdentifyParallelModule(state, 2, c.key) : IdentifySerialModule(state, 2, c.key);
  const SlotRecord& r = state.Rack.SlotTable[2];
  EXPECT_EQ(known, c.known);
  EXPECT_EQ(state.Rack.SlotLabel[2], c.label);
  EXPECT_EQ(r.ModelName, c.model);
  EXPECT_EQ(r.ModuleCode, c.code);
  EXPECT_EQ(r.ModuleType, c.type);
  EXPECT_EQ(r.ChannelCount, c.channels);
  EXPECT_EQ(r.KindText, c.kind);
  EXPECT_EQ(r.DoBytes, c.doBytes);
  EXPECT_EQ(r.DiBytes, c.diBytes);
  EXPECT_EQ(r.AoBytes, c.aoBytes);
  EXPECT_EQ(r.AiBytes, c.aiBytes);
  EXPECT_EQ(r.CounterBytes, c.counterBytes);
}

// The label can differ from the model: SX121 is labelled SX121 but recorded as model SX120. Byte
// sizes follow the channel count, for example PX02 has 4 channels and 8 AO bytes, SX105 has 8
// channels and 16 AI bytes, and PX23 has 8 counter channels and 32 counter bytes. SX132 gives both
// 8 counter bytes and 1 DO byte.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, IdentifyModule,
    ::testing::Values(
        IdentifyCase{true, " 2C ", true, "PX03", "PX03", 40, 128, 32, "DI(0x01)", 0, 4, 0, 0, 0},
        IdentifyCase{true, "2c", false, "before", "", 255, 0, 0, "", 0, 0, 0, 0, 0},
        IdentifyCase{true, "48", true, "PX06", "PX06", 48, 128, 8, "DI(0x01)", 0, 1, 0, 0, 0},
        IdentifyCase{true, "10", true, "PX15", "PX15", 60, 129, 6, "DO(0x00)", 1, 0, 0, 0, 0},
        IdentifyCase{true, "1D", true, "PX16", "PX16", 63, 132, 8, "DO&DI", 1, 1, 0, 0, 0},
        IdentifyCase{true, "05", true, "PX02", "PX02", 24, 131, 4, "AO(0x02)", 0, 0, 8, 0, 0},
        IdentifyCase{true, "61", true, "PX23", "PX23", 80, 130, 8, "AI(0x03)", 0, 0, 0, 0, 32},
        IdentifyCase{true, "", false, "before", "", 255, 0, 0, "", 0, 0, 0, 0, 0},
        IdentifyCase{false, "SX121", true, "SX121", "SX120", 53, 0, 16, "DI(0x01)", 0, 2, 0, 0, 0},
        IdentifyCase{false, " SX105 ", true, "SX105", "SX105", 17, 2, 8, "AI(0x03)", 0, 0, 0, 16, 0},
        IdentifyCase{false, "SX109", true, "SX109", "SX109", 18, 2, 10, "AI(0x03)", 0, 0, 0, 20, 0},
        IdentifyCase{false, "SX132", true, "SX132", "SX132", 82, 6, 2, "AI(0x03)", 1, 0, 0, 0, 8},
        IdentifyCase{false, "SX110", false, "before", "", 255, 0, 0, "", 0, 0, 0, 0, 0},
        IdentifyCase{false, "sx101", false, "before", "", 255, 0, 0, "", 0, 0, 0, 0, 0},
        // A parallel ID code is no serial name and the other way round.
        IdentifyCase{false, "03", false, "before", "", 255, 0, 0, "", 0, 0, 0, 0, 0},
        IdentifyCase{true, "SX101", false, "before", "", 255, 0, 0, "", 0, 0, 0, 0, 0}));

void ExpectBlock(const IoBlock& block, int slot, int kind, int channels, int size) {
  EXPECT_EQ(block.Slot, slot);
  EXPECT_EQ(block.Kind, kind);
  EXPECT_EQ(block.Channels, channels);
  EXPECT_EQ(block.Size, size);
}

// PX05 ("2E") adds one digital block of 16 channels and size 2 to each list, and PX01 ("03") adds
// an analog input block of 8 channels. That analog block has size 8, while the rack's AI byte
// count rises by 16.
TEST(Catalogue, MixedAndAnalogModulesFillTheBlockListsInSlotOrder) {
  SharedState state;
  IdentifyParallelModule(state, 0, "2E");  // PX05
  IdentifyParallelModule(state, 1, "03");  // PX01
  ASSERT_EQ(state.Rack.InputBlockCount, 2);
  ExpectBlock(state.Rack.InputBlocks[0], 0, KindDigital, 16, 2);
  ExpectBlock(state.Rack.InputBlocks[1], 1, KindAnalog, 8, 8);
  ASSERT_EQ(state.Rack.OutputBlockCount, 1);
  ExpectBlock(state.Rack.OutputBlocks[0], 0, KindDigital, 16, 2);
  EXPECT_EQ(state.Rack.DiByteCount, 2);
  EXPECT_EQ(state.Rack.DoByteCount, 2);
  EXPECT_EQ(state.Rack.AiByteCount, 16);
}

// SX132 adds a counter input block of 2 channels and size 2 and a digital output block of 2
// channels and size 1. Eight PX23 modules add 8 × 32 = 256 counter bytes and no output block.
TEST(Catalogue, CounterModulesAddCounterBlocks) {
  SharedState state;
  IdentifySerialModule(state, 3, "SX132");
  ASSERT_EQ(state.Rack.InputBlockCount, 1);
  ExpectBlock(state.Rack.InputBlocks[0], 3, KindCounter, 2, 2);
  ASSERT_EQ(state.Rack.OutputBlockCount, 1);
  ExpectBlock(state.Rack.OutputBlocks[0], 3, KindDigital, 2, 1);
  EXPECT_EQ(state.Rack.CounterByteCount, 8);
  EXPECT_EQ(state.Rack.DoByteCount, 1);

  SharedState px;
  for (std::uint8_t s = 0; s < 8; ++s) IdentifyParallelModule(px, s, "61");
  EXPECT_EQ(px.Rack.InputBlockCount, 8);
  ExpectBlock(px.Rack.InputBlocks[7], 7, KindCounter, 8, 8);
  EXPECT_EQ(px.Rack.OutputBlockCount, 0);
  EXPECT_EQ(px.Rack.CounterByteCount, 256);  // does not wrap in the rack summary
}

// An unknown key on slot 1 sets only that slot's ModuleCode to 255. The block lists, byte counts,
// label and per-channel range arrays keep what slot 0 and the test put there, and the next list
// entry still carries FreeBlockSlot.
TEST(Catalogue, UnknownKeyLeavesSummaryLabelAndChannelArraysAlone) {
  SharedState state;
  IdentifyParallelModule(state, 0, "2E");
  state.Rack.SlotTable[1].RangeIndex[3] = 7;
  state.Rack.SlotTable[1].RangeCode[3] = 0x0B;
  state.Rack.SlotLabel[1] = "PX01";
  IdentifySerialModule(state, 1, "SX999");
  EXPECT_EQ(state.Rack.InputBlockCount, 1);
  EXPECT_EQ(state.Rack.OutputBlockCount, 1);
  ExpectBlock(state.Rack.InputBlocks[0], 0, KindDigital, 16, 2);
  EXPECT_EQ(state.Rack.InputBlocks[1].Slot, FreeBlockSlot);
  EXPECT_EQ(state.Rack.DiByteCount, 2);
  EXPECT_EQ(state.Rack.SlotLabel[1], "PX01");
  EXPECT_EQ(state.Rack.SlotTable[1].ModuleCode, 255);
  EXPECT_EQ(state.Rack.SlotTable[1].RangeIndex[3], 7);
  EXPECT_EQ(state.Rack.SlotTable[1].RangeCode[3], 0x0B);
}

// The ninth call hits slot 0 again (9 % 8). Both lists stop at eight entries, entry 7 stays slot
// 7, and entry 0 is not overwritten.
TEST(Catalogue, NinthBlockIsRefusedNotWrittenPastTheList) {
  SharedState state;
  for (int i = 0; i < 9; ++i) IdentifyParallelModule(state, static_cast<std::uint8_t>(i % 8), "2E");
  EXPECT_EQ(state.Rack.InputBlockCount, 8);
  EXPECT_EQ(state.Rack.OutputBlockCount, 8);
  ExpectBlock(state.Rack.InputBlocks[7], 7, KindDigital, 16, 2);
  ExpectBlock(state.Rack.OutputBlocks[0], 0, KindDigital, 16, 2);
}

// Slot 8 is past an eight-slot rack, so the call returns false and adds no block. The record keeps
// ModuleCode 0 rather than the 255 an unknown key leaves.
TEST(Catalogue, SlotBeyondTheRackIsIgnored) {
  SharedState state;
  EXPECT_FALSE(IdentifyParallelModule(state, 8, "03"));
  EXPECT_EQ(state.Rack.InputBlockCount, 0);
  EXPECT_EQ(state.Rack.SlotTable[8].ModuleCode, 0);
}

// Maps a parallel model name back to its upper-case ID code, and gives an empty string for serial
// names, "None" and the empty name. The size checks fix the catalogues at 23 parallel and 31
// serial entries.
TEST(Catalogue, ParallelIdCodeOfModelName) {
  const std::pair<const char*, const char*> cases[] = {
      {"PX01", "03"}, {"PX06", "48"}, {"PX23", "61"}, {"PX03", "2C"}, {"SX101", ""}, {"None", ""}, {"", ""}};
  for (const auto& [model, code] : cases) EXPECT_EQ(ParallelIdCodeOf(model), code) << model;
  EXPECT_EQ(ParallelCatalogue().size(), 23u);
  EXPECT_EQ(SerialCatalogue().size(), 31u);
}

}  // namespace
}  // namespace fieldset
