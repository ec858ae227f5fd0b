#pragma once
// Rows of cell texts, as the result windows show them in a grid.

#include <string>
#include <vector>

namespace fieldset {

using TextGrid = std::vector<std::vector<std::string>>;

}  // namespace fieldset
