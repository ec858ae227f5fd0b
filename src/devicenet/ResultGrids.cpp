/*
 * Builds the text grids of the two DeviceNet result windows from the shared state. Each grid has
 * ViewRows rows, with headings in row 0 and data from row 1. The assembly tab helpers number the
 * tabs from 1, and the output tab exists only when the output side has blocks. The record grid is
 * shared by both sides, while each side's raw mappings go to its own grid.
 */
#include "devicenet/ResultGrids.h"

#include <algorithm>

#include "base/NumberText.h"
#include "devicenet/ApplicationObject.h"
#include "devicenet/DisplayForms.h"

namespace fieldset {

namespace {

// Every row is created with the full column count, so callers may index any cell without checking.
TextGrid EmptyGrid(std::size_t columns) {
  return TextGrid(ViewRows, std::vector<std::string>(columns));
}

bool HasOutputs(const SharedState& state) {
  return SideBlockCount(state, Side::Output) > 0;
}
bool HasInputs(const SharedState& state) {
  return SideBlockCount(state, Side::Input) > 0;
}

}  // namespace

TextGrid ApplicationObjectGrid(const SharedState& state) {
  TextGrid grid = EmptyGrid(AppObjColumns);
  grid[0][0] = "Instance No.";
  const auto& labels = ApplicationAttributeLabels();
  std::copy(labels.begin(), labels.end(), grid[0].begin() + 1);
  // The slot count is capped at MaxSlots; slot s fills row s + 1 because row 0 holds the headings.
  const int slots = std::min<int>(state.Rack.SlotCount, MaxSlots);
  for (int s = 0; s < slots; ++s) {
    auto& row = grid[static_cast<std::size_t>(s) + 1];
    row[0] = std::to_string(s + 1);
    const auto values = ApplicationObjectAttributes(state, s);
    std::copy(values.begin(), values.end(), row.begin() + 1);
  }
  return grid;
}

std::vector<AssemblyTab> AssemblyViewTabs(const SharedState& state) {
  std::vector<AssemblyTab> tabs;
  // Output comes before input, so the tab numbers depend on which sides have blocks.
  if (HasOutputs(state)) tabs.push_back({"Output Instance", "R", Side::Output});
  if (HasInputs(state)) tabs.push_back({"Input Instance", "T", Side::Input});
  return tabs;
}

int AssemblyTabOf(const SharedState& state, Side side) {
  // Input is tab 2 only when an output tab precedes it. With inputs alone, the input tab is tab 1.
  return side == Side::Input && HasOutputs(state) ? 2 : 1;
}

Side AssemblySideOfTab(const SharedState& state, int tab) {
  return tab == 1 && HasOutputs(state) ? Side::Output : Side::Input;
}

int InitialAssemblyTab(const SharedState& state, bool editorShowsOutput) {
  if (editorShowsOutput) return 1;
  return HasOutputs(state) ? 2 : 1;
}

// Only the raw grid of the requested side is filled; the other raw grid stays empty.
AssemblyGrids AssemblyViewGrids(const SharedState& state, Side side) {
  AssemblyGrids grids{EmptyGrid(AssemblyColumns), EmptyGrid(AssemblyColumns), EmptyGrid(AssemblyColumns)};
  auto& heading = grids.Records[0];
  heading[0] = "IO NO.";
  heading[1] = "Ins.ID (Hex)";
  heading[2] = "-------";
  heading[3] = "-------";
  heading[4] = "Ins. Length";
  for (std::size_t p = 0; p < PdoPositions; ++p) heading[5 + p] = "Mapping " + std::to_string(p);

  const PdoTable& table = AssemblyTable(state, side);
  TextGrid& raw = side == Side::Output ? grids.OutputRaw : grids.InputRaw;
  // The row count is capped at PdoTableSize even if the state reports more assemblies.
  const std::size_t count = std::min<std::size_t>(AssemblyCount(state, side), PdoTableSize);
  for (std::size_t k = 0; k < count; ++k) {
    const PdoRecord& record = table[k];
    auto& row = grids.Records[k + 1];
    row[0] = std::to_string(k + 1);
    row[1] = NumberToHexText(static_cast<std::uint32_t>(InstanceId(state, side, static_cast<int>(k))));
    row[2] = "-------";
    row[3] = "-------";
    row[4] = std::to_string(record.MapCount);
    for (std::size_t p = 0; p < PdoPositions; ++p) {
      // Slot "1" and channel "3" show as "s01 c03".
      row[5 + p] = "s" + TwoDigitText(record.MapSlot[p]) + " c" + TwoDigitText(record.MapChannel[p]);
      raw[k + 1][5 + p] = RawMappingText(record.Mapping[p]);
    }
  }
  return grids;
}

std::array<std::optional<std::string>, AssemblyColumns> AssemblyRowRewrite(const SharedState& state,
                                                                           Side side, int position) {
  std::array<std::optional<std::string>, AssemblyColumns> cells;
  // A position outside the table gives all-empty cells, so the window rewrites nothing.
  if (position < 0 || position >= static_cast<int>(PdoTableSize)) return cells;
  const PdoRecord& record = AssemblyTable(state, side)[static_cast<std::size_t>(position)];
  cells[0] = std::to_string(position + 1);
  cells[1] = NumberToHexText(static_cast<std::uint32_t>(InstanceId(state, side, position)));
  for (std::size_t p = 0; p < PdoPositions; ++p) {
    cells[5 + p] = "s" + record.MapSlot[p] + "c" + record.MapChannel[p];
  }
  return cells;
}

}  // namespace fieldset
