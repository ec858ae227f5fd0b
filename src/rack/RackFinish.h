#pragma once
// The finish of a rack applied to the shared state (ApplyRackFile): the
// finish of its application with the settings the state holds, as the
// configuration windows' Finish runs it. DeviceNet takes its EDS texts from
// the state, as the connection window's Finish takes them from its boxes.

#include <filesystem>

#include "link/Console.h"
#include "link/FinishRequest.h"
#include "link/Operator.h"

namespace fieldset {

FinishResult FinishRack(SharedState& state, Console& console, Operator& op, FinishRequest request);

// The EDS file that finish writes into `folder`.
std::filesystem::path RackEdsFile(const SharedState& state, const std::filesystem::path& folder);

}  // namespace fieldset
