#pragma once
// The question every write to the controller asks first: the list of what it
// changes there, with "Write" and "Cancel". The list is made above the link
// (the configuration decoder knows both applications' images), so an
// operation gets it as a function of the state it is about to write over.

#include <functional>
#include <string>
#include <vector>

#include "base/SharedState.h"
#include "link/Operator.h"

namespace fieldset {

struct ControllerReads;

// The change lines for a write: `state` as it is right before the write (the
// configuration about to be written), `fresh` what the write's own read found
// in the controller.
using DescribeChangesFunction =
    std::function<std::vector<std::string>(const SharedState& state, const ControllerReads& fresh)>;

// Status line after the person cancelled a write at its change list (short:
// the status box shows about 30 characters).
inline constexpr const char* WriteCancelledStatus = "Cancelled: nothing written";

}  // namespace fieldset
