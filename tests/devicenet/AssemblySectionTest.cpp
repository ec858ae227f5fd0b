/*
 * Tests the stored assembly section: EncodeAssemblySection writes it as 32-bit words,
 * LoadStoredAssemblies reads it back one direction at a time (Receive for outputs and RxPdoTable,
 * Transmit for inputs and TxPdoTable), and AssemblySectionLength gives its size in bytes. As the
 * tests lay it out, three header words come first (flags in the top byte of word 0, the output and
 * input counts in the top two bytes of word 2), then filler words when outputs are stored, then
 * ten-word records for each stored side. A record holds an identifier, a length word with the
 * position count in its upper half and 255 in its lower half, and eight entries. Damaged sections
 * make the load return false but keep every count within 16 and every position count within 8.
 */
#include <gtest/gtest.h>

#include "devicenet/AssemblySection.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/DeviceNetRack.h"

namespace fieldset {
namespace {

// Fills `count` assemblies of a side with distinct hand-made contents.
void FillAssemblies(SharedState& state, Side side, int count) {
  // AssemblyTable and AssemblyCount return references into the state for the chosen side, so the
  // writes here change the state itself.
  PdoTable& table = AssemblyTable(state, side);
  const std::uint8_t byteKind = side == Side::Output ? DoByte : DiByte;
  for (int k = 0; k < count; ++k) {
    PdoRecord& record = table[k];
    // Identifiers and counts differ by k. For example, k = 10 gets count 3 with bytes 0 to 2 of
    // slot 2.
    record.CobId = 0x1000u + static_cast<std::uint32_t>(k);
    record.MapCount = static_cast<std::uint8_t>(k % 8 + 1);
    // Zeroing the unused positions matters because the round trip compares whole Mapping arrays.
    record.Mapping.fill(0);
    for (int p = 0; p < record.MapCount; ++p) {
      record.Mapping[p] =
          MappingEntry(byteKind, static_cast<std::uint8_t>(k % 8), static_cast<std::uint8_t>(p));
    }
  }
  AssemblyCount(state, side) = static_cast<std::uint8_t>(count);
}

TEST(AssemblySection, EncodeThenRestoreGivesTheSameAssemblies) {
  for (int outputs : {0, 1, 4, 16}) {
    for (int inputs : {0, 1, 4, 16}) {
      SCOPED_TRACE("outputs " + std::to_string(outputs) + ", inputs " + std::to_string(inputs));
      SharedState written;
      written.Settings.UserDefinedFlags = 3;
      FillAssemblies(written, Side::Output, outputs);
      FillAssemblies(written, Side::Input, inputs);
      // The size must equal the byte length for the same flags and counts, at four bytes per word.
      const std::vector<std::uint32_t> words = EncodeAssemblySection(written);
      EXPECT_EQ(
          static_cast<std::int32_t>(words.size() * 4),
          AssemblySectionLength(3, static_cast<std::uint8_t>(outputs), static_cast<std::uint8_t>(inputs)));

      SharedState read = testing::Rack({}, 8);
      read.Settings.UserDefinedFlags = 3;
      read.Eeprom.Block2ImageCopy = words;
      EXPECT_TRUE(LoadStoredAssemblies(read, Direction::Receive));
      EXPECT_TRUE(LoadStoredAssemblies(read, Direction::Transmit));
      ASSERT_EQ(read.Settings.RxPdoCount, outputs);
      ASSERT_EQ(read.Settings.TxPdoCount, inputs);
      for (Side side : {Side::Output, Side::Input}) {
        for (int k = 0; k < AssemblyCount(read, side); ++k) {
          const PdoRecord& want = AssemblyTable(written, side)[k];
          const PdoRecord& got = AssemblyTable(read, side)[k];
          EXPECT_EQ(got.CobId, want.CobId) << (side == Side::Output ? "outputs" : "inputs") << " " << k;
          EXPECT_EQ(got.MapCount, want.MapCount) << (side == Side::Output ? "outputs" : "inputs") << " " << k;
          EXPECT_EQ(got.Mapping, want.Mapping) << (side == Side::Output ? "outputs" : "inputs") << " " << k;
          // The event timer comes back as 255 for every record, as the encoded length word carries
          // it.
          EXPECT_EQ(got.EventTimer, 255) << (side == Side::Output ? "outputs" : "inputs") << " " << k;
        }
      }
    }
  }
}

TEST(AssemblySection, LayoutOfTheSection) {
  SharedState state;
  state.Settings.UserDefinedFlags = 1;
  FillAssemblies(state, Side::Output, 5);
  FillAssemblies(state, Side::Input, 2);
  const std::vector<std::uint32_t> words = EncodeAssemblySection(state);
  // Header, two filler words for five outputs, five records; inputs are not stored.
  ASSERT_EQ(words.size(), 3u + 2u + 50u);
  EXPECT_EQ(words[0], 0x01000000u);
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(words[2], 0x05020000u);  // both counts, even for the side not stored
  EXPECT_EQ(words[3], 0u);
  EXPECT_EQ(words[4], 0u);
  EXPECT_EQ(words[5], 0x1000u);
  // Record 0 has one position, so its length word is 1 in the upper half and 255 in the lower.
  EXPECT_EQ(words[6], 1u * 65536 + 255);
  EXPECT_EQ(AssemblySectionLength(1, 5, 2), 12 + 8 + 200);
  // With only inputs flagged, the length has no filler: 12 bytes of header plus two 40-byte
  // records.
  EXPECT_EQ(AssemblySectionLength(2, 5, 2), 12 + 80);
  EXPECT_EQ(AssemblySectionLength(0, 5, 2), 12);
}

TEST(AssemblySection, InputsAfterThreeStoredOutputsStartAtWord34) {
  SharedState state = testing::Rack({{0, "PX03"}});
  state.Settings.UserDefinedFlags = 3;
  state.Eeprom.Block2ImageCopy.assign(60, 0);
  // Three outputs and one input. The output records fill words 4 to 33 after one filler at word 3,
  // so the input record starts at word 34.
  state.Eeprom.Block2ImageCopy[2] = 0x03010000;
  state.Eeprom.Block2ImageCopy[34] = 0xABCD;
  state.Eeprom.Block2ImageCopy[35] = 2 * 65536 + 255;
  state.Eeprom.Block2ImageCopy[36] = MappingEntry(DiByte, 0, 3);
  state.Eeprom.Block2ImageCopy[37] = MappingEntry(DiByte, 0, 2);
  state.Settings.RxPdoCount = 0;
  EXPECT_TRUE(LoadStoredAssemblies(state, Direction::Transmit));
  // Loading the inputs alone still sets the output count from the header.
  EXPECT_EQ(state.Settings.RxPdoCount, 3);  // taken along, for the input instance numbers
  ASSERT_EQ(state.Settings.TxPdoCount, 1);
  const PdoRecord& record = state.Settings.TxPdoTable[0];
  EXPECT_EQ(record.CobId, 0xABCDu);
  EXPECT_EQ(record.MapCount, 2);
  EXPECT_EQ(record.TransTypeIndex, 1);
  // Digital unit 3 covers bits 24 to 31 and unit 2 bits 16 to 23. Slot texts are padded to two
  // characters, and unused positions read "--".
  EXPECT_EQ(record.MapChannel[0], "24~31");
  EXPECT_EQ(record.MapChannel[1], "16~23");
  EXPECT_EQ(record.MapSlot[0], " 0");
  EXPECT_EQ(record.MapSlot[2], "--");
}

TEST(AssemblySection, StoredCountZeroLeavesTheTable) {
  SharedState state;
  state.Settings.UserDefinedFlags = 1;
  state.Eeprom.Block2ImageCopy = {0x01000000, 0, 0x00000000};
  state.Settings.RxPdoCount = 2;
  state.Settings.RxPdoTable[0].MapCount = 3;
  state.Settings.RxPdoTable[0].Mapping[0] = 0x10000;
  const PdoTable before = state.Settings.RxPdoTable;
  // The count becomes 0 but the records are left as they were, unlike a non-zero count, which
  // empties the records past it.
  EXPECT_TRUE(LoadStoredAssemblies(state, Direction::Receive));
  EXPECT_EQ(state.Settings.RxPdoCount, 0);
  EXPECT_EQ(state.Settings.RxPdoTable[0].MapCount, before[0].MapCount);
  EXPECT_EQ(state.Settings.RxPdoTable[0].Mapping, before[0].Mapping);
}

TEST(AssemblySection, NothingIsRestoredForADirectionNotStored) {
  SharedState state;
  state.Settings.UserDefinedFlags = 2;
  state.Eeprom.Block2ImageCopy = {0x02000000, 0, 0x05000000};
  state.Settings.RxPdoCount = 1;
  // The output side is not flagged, so the five outputs in the header are ignored and the existing
  // count stays.
  EXPECT_TRUE(LoadStoredAssemblies(state, Direction::Receive));
  EXPECT_EQ(state.Settings.RxPdoCount, 1);
}

TEST(AssemblySection, RestoredTextsFollowTheEntries) {
  // PX05 (mixed, 16 + 16 channels) in slot 1, a counter module in slot 3;
  // slot 2 is empty, its entries only get their texts.
  SharedState state = testing::Rack({{1, "PX05"}, {3, "PX23"}});
  state.Settings.UserDefinedFlags = 3;
  // Flags 3, with one output and one input. A filler word follows the header, then the output
  // record (id 7, eight positions) and the input record (id 9, five positions).
  state.Eeprom.Block2ImageCopy = {0x03000000,
                                  0,
                                  0x01010000,
                                  0,  // filler
                                  7,
                                  8 * 65536 + 255,
                                  MappingEntry(DoByte, 1, 1),
                                  MappingEntry(AoChannel, 2, 5),
                                  MappingEntry(AoChannel, 2, 5),
                                  MappingEntry(DiByte, 1, 0),  // not an output entry
                                  0,
                                  0,
                                  0,
                                  MappingEntry(AoChannel, 2, 6),  // the last position alone
                                  9,
                                  5 * 65536 + 255,
                                  MappingEntry(CounterValue, 3, 7),
                                  MappingEntry(CounterValue, 3, 7),
                                  MappingEntry(CounterValue, 3, 7),
                                  MappingEntry(CounterValue, 3, 7),
                                  MappingEntry(DiByte, 1, 1),
                                  0,
                                  0,
                                  0};
  EXPECT_TRUE(LoadStoredAssemblies(state, Direction::Receive));
  EXPECT_TRUE(LoadStoredAssemblies(state, Direction::Transmit));
  const PdoRecord& out = state.Settings.RxPdoTable[0];
  // The parallel mixed module counts half its channels per direction.
  EXPECT_EQ(out.MapChannel[0], "08~15");
  // Slot 2 is empty, yet its analog entries still get slot and channel texts. An input entry
  // inside an output record reads "--".
  EXPECT_EQ(out.MapSlot[1], " 2");
  EXPECT_EQ(out.MapChannel[1], " 5");
  EXPECT_EQ(out.MapChannel[2], " 5");
  EXPECT_EQ(out.MapChannel[3], "--");
  EXPECT_EQ(out.MapChannel[7], " 6");
  const PdoRecord& in = state.Settings.TxPdoTable[0];
  EXPECT_EQ(in.CobId, 9u);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(in.MapChannel[p], " 7") << p;
  EXPECT_EQ(in.MapChannel[4], "08~15");
  EXPECT_EQ(in.MapSlot[4], " 1");
  EXPECT_EQ(in.MapChannel[5], "--");
  // Records beyond the count are emptied.
  EXPECT_EQ(state.Settings.TxPdoTable[1].CobId, 0u);
  EXPECT_EQ(state.Settings.TxPdoTable[1].TransTypeIndex, 1);
}

TEST(AssemblySection, DamagedSectionsAreReadWithinTheImage) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> image;
    std::uint8_t flags;
    std::uint8_t outputs;
    std::uint8_t inputs;
  };
  // Counts above 16 (17, 200, 255) are cut to 16. A promised count of four is kept even though the
  // image holds no records. A length word whose upper half exceeds 8 still leaves at most 8
  // positions.
  const std::vector<Case> cases = {
      {"output count 200, three words", {0x01000000, 0, 0xC8000000}, 1, 16, 0},
      {"output count 17, no records", {0x01000000, 0, 0x11000000}, 1, 16, 0},
      {"input count 255 after 200 outputs", {0x03000000, 0, 0xC8FF0000}, 3, 16, 16},
      {"four outputs promised, header only", {0x01000000, 0, 0x04000000}, 1, 4, 0},
      {"empty image", {}, 3, 0, 0},
      {"length word beyond 8 positions", {0x01000000, 0, 0x01000000, 0, 1, 0xFFFF00FF}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedState state;
    state.Settings.UserDefinedFlags = c.flags;
    state.Eeprom.Block2ImageCopy = c.image;
    // Loading the outputs reports false in every case. The inputs are loaded only when their flag
    // bit is set, and their result is not checked.
    EXPECT_FALSE(LoadStoredAssemblies(state, Direction::Receive));
    if (c.flags & 2) LoadStoredAssemblies(state, Direction::Transmit);
    EXPECT_EQ(state.Settings.RxPdoCount, c.outputs);
    EXPECT_EQ(state.Settings.TxPdoCount, c.inputs);
    for (const PdoRecord& record : state.Settings.RxPdoTable) EXPECT_LE(record.MapCount, 8);
  }
}

}  // namespace
}  // namespace fieldset
