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

// The change lines for the state as it is right before the write.
using DescribeChangesFunction = std::function<std::vector<std::string>(const SharedState&)>;

// Status line after the person cancelled a write at its change list (short:
// the status box shows about 30 characters).
inline constexpr const char* WriteCancelledStatus = "Cancelled: nothing written";

// Asks the person with the lines `describe` gives for `state`; a cancel is
// said in the status line. With no `describe` there is no question (a caller
// that shows no list, as the operation tests do). True: go on and write.
bool ConfirmWrite(Operator& op, const DescribeChangesFunction& describe, const SharedState& state);

}  // namespace fieldset
