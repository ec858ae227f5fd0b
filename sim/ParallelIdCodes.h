#pragma once
// The two-character ID codes the parallel-bus modules PX01..PX23 present on
// their ID port. The emulator keeps its own copy so it needs nothing of the
// program it stands in for.

#include <optional>
#include <string>
#include <string_view>

namespace fieldset::sim {

// "PX05" -> "2E"; nothing for a name that is not a parallel model.
std::optional<std::string> ParallelIdCode(std::string_view model);

}  // namespace fieldset::sim
