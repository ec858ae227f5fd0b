#pragma once
// The contents of the two DeviceNet result windows ("Application Object
// Information" and "Assembly Object Information") as grids of texts. The
// windows only copy them into their grid controls.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/SharedState.h"
#include "base/TextGrid.h"
#include "devicenet/AssemblyTypes.h"

namespace fieldset {

// [row][column]; every row has the grid's full column count.

inline constexpr std::size_t ViewRows = 17;
inline constexpr std::size_t AppObjColumns = 15;
inline constexpr std::size_t AssemblyColumns = 13;

// AppObjRecord: headings in row 0, one row per slot.
TextGrid ApplicationObjectGrid(const SharedState& state);

struct AssemblyTab {
  std::string Caption;  // "Output Instance" / "Input Instance"
  std::string Key;      // "R" / "T"
  Side side;
};

// The tabs of AssObjParaTableTag, tab 1 first; none without modules.
std::vector<AssemblyTab> AssemblyViewTabs(const SharedState& state);
// 1-based tab that shows the side.
int AssemblyTabOf(const SharedState& state, Side side);
// The side shown while the 1-based tab is selected.
Side AssemblySideOfTab(const SharedState& state, int tab);
// The tab selected when the window loads, by what the editor's direction list shows.
int InitialAssemblyTab(const SharedState& state, bool editorShowsOutput);

struct AssemblyGrids {
  TextGrid Records;    // AssObjParaRecord
  TextGrid OutputRaw;  // RawMapGrid1
  TextGrid InputRaw;   // RawMapGrid2
};

// The three grids as a selected tab of the side fills them.
AssemblyGrids AssemblyViewGrids(const SharedState& state, Side side);

// After Add or Update in the editor: the cells of row position + 1 of
// AssObjParaRecord to write, with the texts as held (s1c00~07). Cells left
// empty (columns 2 to 4) are not written.
std::array<std::optional<std::string>, AssemblyColumns> AssemblyRowRewrite(const SharedState& state,
                                                                           Side side, int position);

}  // namespace fieldset
