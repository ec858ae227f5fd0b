#pragma once
// The main window's own settings, which the command line and a rack file set
// too: the online/offline choice and the link settings (the port list is
// probed by the main window alone).

#include <cstdint>

#include "base/SharedState.h"

namespace fieldset {

void ChooseOffline(SharedState& state, bool offline);

// `ms` as the console time-out (the caller has checked the range).
void SetConsoleTimeout(SharedState& state, std::uint32_t ms);

// `fresh` takes the port list and the console time-out of `from`: a state
// rebuilt for an offline rack stays on the same ports.
void KeepLinkSettings(SharedState& fresh, const SharedState& from);

}  // namespace fieldset
