/*
 * Checks the text grids and tab choices that the DeviceNet result views are filled from, on racks
 * built with the test rack helpers, without opening any window. The application-object tests cover
 * the configure attribute for each module family and the one-row-per-slot grid. The assembly tests
 * generate the default assemblies for both directions. They then read back the record and
 * raw-mapping grids of each side, the two-digit slot and channel form, the raw mapping text, and
 * the single row rewritten after an add. Each test builds its own SharedState and calls the grid
 * functions directly.
 */
#include <gtest/gtest.h>

#include "devicenet/ApplicationObject.h"
#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetRack.h"
#include "devicenet/DisplayForms.h"
#include "devicenet/ResultGrids.h"

namespace fieldset {
namespace {

using Strings = std::vector<std::string>;

// Each case sets only type, code and channel count on a bare SlotRecord, and the expected text
// shows which families list one range code per channel and which list only the first. The parallel
// 8-channel analog input (130, code 17) gives "7,8,…,14", while the serial analog input with the
// same code 17 gives only "7".
TEST(ApplicationObjects, ConfigureAttributeFollowsTheModuleFamily) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::uint8_t code;
    std::uint8_t channels;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"serial 2-channel analog output (code 26)", 3, 26, 2, "7,8"},
      {"serial 2-channel analog output (code 22)", 3, 22, 2, "7,8"},
      {"serial analog input", 2, 17, 8, "7"},
      {"parallel 8-channel analog input", 130, 17, 8, "7,8,9,10,11,12,13,14"},
      {"parallel 4-channel analog output", 131, 24, 4, "7,8,9,10"},
      {"parallel counter", 130, 80, 8, "7"},
      {"parallel digital input", 128, 40, 32, "7"},
  };
  for (const Case& c : cases) {
    SlotRecord record;
    record.ModuleType = c.type;
    record.ModuleCode = c.code;
    record.ChannelCount = c.channels;
    // Range codes start at 7 and rise by one per index, so the expected text shows exactly which
    // indices were read and in what order.
    for (std::size_t i = 0; i < record.RangeCode.size(); ++i)
      record.RangeCode[i] = static_cast<std::uint8_t>(7 + i);
    EXPECT_EQ(ConfigureAttributeText(record), c.text) << c.name;
  }
}

TEST(ApplicationObjects, GridHasOneRowPerSlot) {
  SharedState state = testing::Rack({{0, "PX05"}, {1, "SX101"}, {2, "PX23"}, {4, "PX02"}});
  const TextGrid grid = ApplicationObjectGrid(state);
  // Row 0 is the header. Rows 1 to 8 are the eight slots of the default rack, filled or not, and
  // the grid still has 17 rows with only four modules.
  ASSERT_EQ(grid.size(), 17u);
  ASSERT_EQ(grid[0].size(), 15u);
  EXPECT_EQ(grid[0][0], "Instance No.");
  EXPECT_EQ(grid[0][1], "Name(Att.1)");
  EXPECT_EQ(grid[0][14], "AI Num.(Att.14)");
  // The instance number is the slot plus one. "*****" fills the cells the module gives no value
  // for.
  EXPECT_EQ(grid[1], (Strings{"1", "PX05", "DO&DI", "0", "32", "4", "*****", "2", "0", "2", "0", "16", "0",
                              "16", "0"}));
  EXPECT_EQ(grid[2][5], "8");  // SX101: 4 analog inputs, 8 bytes
  EXPECT_EQ(grid[3][5], "0");  // counter bytes are not part of the length
  // An empty slot still has its instance.
  EXPECT_EQ(grid[4],
            (Strings{"4", "*****", "*****", "0", "0", "0", "*****", "0", "0", "0", "0", "0", "0", "0", "0"}));
  // Instances run to 8 because Rack gives eight slots when no count is passed. Row 9 comes back as
  // 15 empty cells.
  EXPECT_EQ(grid[8][0], "8");
  EXPECT_EQ(grid[9], Strings(15));
}

// inputTab is the 1-based tab the input side lands on. It is 1 when there is no output tab and 2
// otherwise, even with outputs only, where no input tab exists. Tab 1 counts as the input side
// when there are no tabs or the first key is "T".
TEST(AssemblyView, TabsFollowTheModules) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string_view>> modules;
    Strings captions;
    Strings keys;
    int inputTab;
  };
  const std::vector<Case> cases = {
      {"both directions", {{0, "PX12"}, {1, "PX03"}}, {"Output Instance", "Input Instance"}, {"R", "T"}, 2},
      {"outputs only", {{0, "PX12"}}, {"Output Instance"}, {"R"}, 2},
      {"inputs only", {{0, "PX03"}}, {"Input Instance"}, {"T"}, 1},
      {"no modules", {}, {}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SharedState state = testing::Rack(c.modules);
    Strings captions;
    Strings keys;
    for (const AssemblyTab& tab : AssemblyViewTabs(state)) {
      captions.push_back(tab.Caption);
      keys.push_back(tab.Key);
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(AssemblyTabOf(state, Side::Input), c.inputTab);
    EXPECT_EQ(AssemblySideOfTab(state, 1),
              c.captions.empty() || c.keys[0] == "T" ? Side::Input : Side::Output);
    EXPECT_EQ(InitialAssemblyTab(state, false), c.inputTab);
  }
}

TEST(AssemblyView, DefaultAssembliesInTwoDigitForm) {
  SharedState state = testing::Rack({{0, "PX12"}, {1, "PX03"}});
  // Both directions are generated before the view is read. PX12 yields one output assembly, shown
  // with ID "64" and two eight-channel mappings, so Records[2] is a row of 13 empty cells.
  GenerateDefaultAssemblies(state, Direction::Receive);
  GenerateDefaultAssemblies(state, Direction::Transmit);
  AssemblyGrids grids = AssemblyViewGrids(state, Side::Output);
  EXPECT_EQ(grids.Records[0],
            (Strings{"IO NO.", "Ins.ID (Hex)", "-------", "-------", "Ins. Length", "Mapping 0", "Mapping 1",
                     "Mapping 2", "Mapping 3", "Mapping 4", "Mapping 5", "Mapping 6", "Mapping 7"}));
  EXPECT_EQ(grids.Records[1], (Strings{"1", "64", "-------", "-------", "2", "s00 c00~07", "s00 c08~15",
                                       "s-- c--", "s-- c--", "s-- c--", "s-- c--", "s-- c--", "s-- c--"}));
  EXPECT_EQ(grids.Records[2], Strings(13));
  EXPECT_EQ(grids.OutputRaw[1][5], "00010000");
  EXPECT_EQ(grids.OutputRaw[1][6], "00010001");
  EXPECT_EQ(grids.OutputRaw[1][7], "00000000");
  EXPECT_EQ(grids.InputRaw[1][5], "");

  // With RxPdoCount forced to 2, the first input assembly is shown as "66", so the input IDs
  // follow the two output ones.
  state.Settings.RxPdoCount = 2;
  grids = AssemblyViewGrids(state, Side::Input);
  EXPECT_EQ(grids.Records[1][1], "66");
  EXPECT_EQ(grids.Records[1][5], "s01 c00~07");
  EXPECT_EQ(grids.InputRaw[1][8], "00030103");  // DI byte 3 of slot 1
  EXPECT_EQ(grids.OutputRaw[1][5], "");
}

TEST(AssemblyView, RawEntriesWithHexLettersStayAsTheyAre) {
  // An entry with a hex letter, 0x2030A, keeps its plain five-character form. Entries without one,
  // including zero, are zero-padded to eight digits.
  EXPECT_EQ(RawMappingText(0x2030A), "2030A");
  EXPECT_EQ(RawMappingText(0x10100), "00010100");
  EXPECT_EQ(RawMappingText(0), "00000000");
}

TEST(AssemblyView, TwoDigitForm) {
  // A single digit is padded to two and a leading space is dropped. A three-digit text loses one
  // leading zero ("007" gives "07") but "123" stays. Ranges, dashes and the empty text pass
  // unchanged.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {" 1", "01"},  {"1", "01"},        {"12", "12"}, {"123", "123"},
      {"007", "07"}, {"00~07", "00~07"}, {"--", "--"}, {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(TwoDigitText(text), shown) << "\"" << text << "\"";
}

TEST(AssemblyView, RowAfterAddShowsTheHeldTexts) {
  SharedState state;
  state.Settings.RxPdoCount = 1;
  PdoRecord& record = state.Settings.RxPdoTable[0];
  record.MapCount = 1;
  record.Mapping[0] = 0x10100;
  record.MapSlot[0] = "1";
  record.MapChannel[0] = "00~07";
  // The rewrite gives optional cells. Cells 2 and 4 come back without a value. The mapping cells
  // use MapSlot and MapChannel exactly as held, so "s1c00~07" has no two-digit slot and no space,
  // and an unused mapping reads "s--c--".
  const auto cells = AssemblyRowRewrite(state, Side::Output, 0);
  EXPECT_EQ(cells[0], "1");
  EXPECT_EQ(cells[1], "64");
  EXPECT_FALSE(cells[2].has_value());
  EXPECT_FALSE(cells[4].has_value());
  EXPECT_EQ(cells[5], "s1c00~07");
  EXPECT_EQ(cells[6], "s--c--");
}

}  // namespace
}  // namespace fieldset
