/*
 * Checks two text grids built from a rack. PdoResultGrid lays out one PDO table as a header row
 * plus one row per table entry. DeviceObjectGrid lists the digital or analog object dictionary
 * entries by sub-index. Racks come from the CanopenRack helpers, and GenerateDefaultPdos fills the
 * PDO tables before the grid is read, so these tests also pin the layout the generator produces.
 * Every grid is compared cell by cell, including leading spaces and hex formatting.
 */
#include <gtest/gtest.h>

#include "canopen/CanopenGrids.h"
#include "canopen/CanopenRack.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;
using Row = std::vector<std::string>;

TEST(CanopenGrids, PdoSettingResultShowsThePdosInUse) {
  // Node 5 makes the transmit COB-IDs 185, 285, 385 and 485 in hex, each base plus the node ID.
  SharedState state = EmptyRack(4, 5);
  Place(state, 0, PX07);
  Place(state, 1, PX01);
  Place(state, 2, PX03);
  Place(state, 3, SX115);  // 9 digital input bytes: the ninth in PDO 5
  GenerateDefaultPdos(state, Direction::Transmit);
  GenerateDefaultPdos(state, Direction::Receive);

  const TextGrid transmit = PdoResultGrid(state, Direction::Transmit);
  // The grid has 17 rows, the header plus one per table entry, and 13 columns, five settings then
  // eight mapping positions.
  ASSERT_EQ(transmit.size(), 17u);
  for (const Row& row : transmit) ASSERT_EQ(row.size(), 13u);
  EXPECT_EQ(transmit[0],
            (Row{"PDO NO.", "COB-ID (Hex)", "Transmission Type", "Inhibit Time", "Event Timer", "Mapping 0",
                 "Mapping 1", "Mapping 2", "Mapping 3", "Mapping 4", "Mapping 5", "Mapping 6", "Mapping 7"}));
  // PDO 1 carries the first eight digital input bytes in slot order: PX07's two, PX03's four, then
  // the first two of SX115.
  EXPECT_EQ(transmit[1], (Row{"1", "185", "255", "0", "0", "s 0c00~07", "s 0c08~15", "s 2c00~07", "s 2c08~15",
                              "s 2c16~23", "s 2c24~31", "s 3c00~07", "s 3c08~15"}));
  // Each analog channel fills two positions, so PDO 2 holds only PX01 channels 0 to 3.
  EXPECT_EQ(transmit[2], (Row{"2", "285", "255", "0", "0", "s 1c 0", "s 1c 0", "s 1c 1", "s 1c 1", "s 1c 2",
                              "s 1c 2", "s 1c 3", "s 1c 3"}));
  // PDO 4 lies within the count, so its empty positions show as s--c--, while rows past the count
  // are fully blank.
  EXPECT_EQ(transmit[4], (Row{"4", "485", "255", "0", "0", "s--c--", "s--c--", "s--c--", "s--c--", "s--c--",
                              "s--c--", "s--c--", "s--c--"}));
  // SX115's last two bytes spill into PDO 5, whose COB-ID has bit 31 set, and the transmit count
  // becomes 5.
  EXPECT_EQ(transmit[5], (Row{"5", "80000000", "255", "0", "0", "s 3c16~23", "s 3c24~31", "s--c--", "s--c--",
                              "s--c--", "s--c--", "s--c--", "s--c--"}));
  for (std::size_t r = 6; r < 17; ++r)
    EXPECT_EQ(transmit[r], Row(13)) << "row " << r << " is beyond the count";

  // Receive COB-IDs use the 0x200 to 0x500 bases. With no outputs in this rack the receive count
  // stays at the four predefined PDOs, so row 5 is blank.
  const TextGrid receive = PdoResultGrid(state, Direction::Receive);
  EXPECT_EQ(receive[1][1], "205");
  EXPECT_EQ(receive[4][1], "505");
  EXPECT_EQ(receive[5], Row(13));

  // The transmission type cell is TransTypeText looked up by the record's TransTypeIndex. The
  // generator leaves index 1, which is why 255 showed above.
  state.Canopen.TransTypeText = {"0", "255"};
  state.Settings.TxPdoTable[0].TransTypeIndex = 0;
  EXPECT_EQ(PdoResultGrid(state, Direction::Transmit)[1][2], "0");
}

// PX05 (16 DO, 16 DI), PX16 (4 DO, 4 DI), PX02 -10..10 V, SX112 4..20 mA,
// SX109 (10 AI), PX03 (32 DI).
SharedState ObjectRack() {
  // Slot order fixes the order of every object list. PX05 and PX16 give digital outputs and
  // inputs, PX02 and SX112 analog outputs, SX109 analog inputs, and PX03 further digital inputs.
  SharedState state = EmptyRack(8, 1);
  Place(state, 0, PX05);
  Place(state, 1, PX16);
  Place(state, 2, PX02);
  // Ranges are set after Place because SetRangeAll loops over the slot's ChannelCount. PX02 gets a
  // voltage range and SX112 a current range, which picks the V or mA suffix in the analog tab.
  SetRangeAll(state, 2, 0x00, -10, 20, false);
  Place(state, 3, SX112);
  SetRangeAll(state, 3, 0x01, 4, 16, true);
  Place(state, 4, SX109);
  Place(state, 5, PX03);
  PrepareErrorSettings(state);
  return state;
}

TEST(CanopenGrids, DeviceObjectsDigitalTab) {
  SharedState state = ObjectRack();
  // Error mode and value are indexed by byte within the slot, so index 1 is PX05's second output
  // byte, shown at sub-index 2.
  state.Rack.SlotTable[0].ErrorMode[1] = 1;
  state.Rack.SlotTable[0].DoErrorValue[1] = 0xA5;
  const TextGrid grid = DeviceObjectGrid(state, DeviceObjectTab::Digital);
  // Sub-index 0 holds the byte counts, 7 inputs (2+1+4) and 3 outputs (2+1), with a leading space.
  // Channel numbers inside a label are hex, so PX03's third byte reads 10~17. Shorter columns are
  // padded with empty cells.
  const TextGrid expected = {
      {"Index", "0x6000", "0x6200", "0x6206", "0x6207"},
      {"Description", "Read DI", "Write DO", "DO Err Mode", "DO Err Value"},
      {"Sub-Index 0", " 7", " 3", " 3", " 3"},
      {"Sub-Index 1", "PX05_DI 0~ DI 7", "PX05_DO 0~ DO 7", "FF", "0"},
      {"Sub-Index 2", "PX05_DI 8~ DI F", "PX05_DO 8~ DO F", "1", "A5"},
      {"Sub-Index 3", "PX16_DI 0~ DI 3", "PX16_DO 0~ DO 3", "FF", "0"},  // a byte of 4 channels
      {"Sub-Index 4", "PX03_DI 0~ DI 7", "", "", ""},
      {"Sub-Index 5", "PX03_DI 8~ DI F", "", "", ""},
      {"Sub-Index 6", "PX03_DI 10~ DI 17", "", "", ""},
      {"Sub-Index 7", "PX03_DI 18~ DI 1F", "", "", ""},
  };
  EXPECT_EQ(grid, expected);
}

TEST(CanopenGrids, DeviceObjectsAnalogTab) {
  SharedState state = ObjectRack();
  state.Rack.SlotTable[2].AoErrorValue[1] = -2.5f;  // shown rounded down, as 32-bit hex
  state.Rack.SlotTable[2].ErrorMode[1] = 0;
  state.Rack.SlotTable[3].AoErrorValue[0] = 12.5f;
  // -2.5 becomes -3 and prints as FFFFFFFD, and 12.5 becomes 12 and prints as C. Sub-index labels
  // are hex (A for 10), while the sub-index 0 counts stay decimal.
  const TextGrid grid = DeviceObjectGrid(state, DeviceObjectTab::Analog);
  const TextGrid expected = {
      {"Index", "0x6401", "0x6411", "0x6443", "0x6444"},
      {"Description", "Read AI", "Write AO", "AO Err Mode", "AO Err Value"},
      {"Sub-Index 0", " 10", " 6", " 6", " 6"},
      {"Sub-Index 1", "SX109_AI  0", "PX02_AO  0", "1", "0 V"},
      {"Sub-Index 2", "SX109_AI  1", "PX02_AO  1", "0", "FFFFFFFD V"},
      {"Sub-Index 3", "SX109_AI  2", "PX02_AO  2", "1", "0 V"},
      {"Sub-Index 4", "SX109_AI  3", "PX02_AO  3", "1", "0 V"},
      {"Sub-Index 5", "SX109_AI  4", "SX112_AO  0", "1", "C mA"},
      {"Sub-Index 6", "SX109_AI  5", "SX112_AO  1", "1", "4 mA"},
      {"Sub-Index 7", "SX109_AI  6", "", "", ""},
      {"Sub-Index 8", "SX109_AI  7", "", "", ""},
      {"Sub-Index 9", "SX109_AI  8", "", "", ""},
      {"Sub-Index A", "SX109_AI  9", "", "", ""},
  };
  EXPECT_EQ(grid, expected);
}

TEST(CanopenGrids, DeviceObjectsOfAnEmptyRack) {
  const SharedState state = EmptyRack(2, 1);
  const TextGrid grid = DeviceObjectGrid(state, DeviceObjectTab::Digital);
  // An empty rack still yields the Index, Description and Sub-Index 0 rows, with every count zero.
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[2], (Row{"Sub-Index 0", " 0", " 0", " 0", " 0"}));
}

}  // namespace
}  // namespace fieldset
