#pragma once
// An operation on the controller is marked from its start to its end: the
// windows and a second operation see it and wait or refuse.

#include "base/SharedState.h"

namespace fieldset {

inline void OperationStarts(SharedState& state) { state.Operation.Busy = true; }
inline void OperationEnds(SharedState& state) { state.Operation.Busy = false; }

}  // namespace fieldset
