#pragma once
// The cell texts of the two read-only CANopen result grids: "PDO Setting
// Result" (the generated PDO tables) and "Device Object Information" (the
// process-data and output-error objects of the I/O profile). A grid is a list
// of rows, each a list of cell texts; row 0 holds the headings.

#include <string>
#include <string_view>
#include <vector>

#include "base/SharedState.h"
#include "base/TextGrid.h"

namespace fieldset {

// 17 rows x 13 columns: headings, then one row per PDO in use of the
// direction; rows beyond the count are empty.
TextGrid PdoResultGrid(const SharedState& state, Direction direction);

enum class DeviceObjectTab { Digital, Analog };  // "DI/DO Object", "AI/AO Object"

// 5 columns: index row, description row, sub-index 0 (the counts), then one
// row per input or output byte (channel), as many as the longer list needs.
TextGrid DeviceObjectGrid(const SharedState& state, DeviceObjectTab tab);

}  // namespace fieldset
