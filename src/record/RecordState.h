#pragma once
// The configuration a record describes: the state with its PDO or assembly
// tables and settings made as the configuration windows make them when they
// open, also right after Connect or an offline save, before any window ran.
// The state itself is not changed.

#include "base/SharedState.h"

namespace fieldset {

// The state's rack and settings (as a rack file captures them) applied to a
// copy, so the tables are the ones a finish would write now.
SharedState ConfigurationForRecord(const SharedState& state);

}  // namespace fieldset
