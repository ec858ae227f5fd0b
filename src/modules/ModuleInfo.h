#pragma once
// The rows of the "Module Information" window: a heading row and one row per
// slot of the rack (rows of missing slots stay empty).

#include <string>
#include <vector>

#include "shell/SharedState.h"

namespace fieldset {

using TextGrid = std::vector<std::vector<std::string>>;

// 9 rows x 6 columns.
TextGrid ModuleInfoGrid(const SharedState& state);

}  // namespace fieldset
