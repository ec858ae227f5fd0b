#pragma once
// The rows of the "Module Information" window: a heading row and one row per
// slot of the rack (rows of missing slots stay empty).

#include "base/SharedState.h"
#include "base/TextGrid.h"

namespace fieldset {

// 9 rows x 6 columns.
TextGrid ModuleInfoGrid(const SharedState& state);

}  // namespace fieldset
