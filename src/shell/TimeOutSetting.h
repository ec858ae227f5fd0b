#pragma once
// The console time-out as the "TimeOut Setting" dialog takes it.

#include <string>

#include "base/SharedState.h"

namespace fieldset {

// Reads the dialog's text as the console time-out: 1..99999 ms, rounded
// halves to even; anything else leaves the current value.
bool ApplyTimeOutText(SharedState& state, const std::string& text);

}  // namespace fieldset
