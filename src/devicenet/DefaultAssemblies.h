#pragma once
// Default assemblies derived from the modules in the rack, and the emptied
// tables the user starts from when defining assemblies by hand.

#include <string>
#include <string_view>

#include "base/SharedState.h"

namespace fieldset {

struct AssemblyGenerationResult {
  // False when the modules need more than 16 assemblies in the direction;
  // the first 16 are generated and the rest is left out.
  bool Complete = true;
  // Empty when complete; otherwise a sentence for the user naming what was
  // left out.
  std::string LeftOut;
};

// Rebuilds the assembly table and count of the direction (received: outputs,
// transmitted: inputs) from the rack summary. Outputs: digital output bytes
// (8 per assembly), then analog output channels (4 per assembly). Inputs:
// digital input bytes, analog input channels, then counters (2 per
// assembly); each kind starts a fresh assembly. The count is at least 1.
AssemblyGenerationResult GenerateDefaultAssemblies(SharedState& state, Direction direction);

// Empties the direction's 16 records for definition by hand; its count
// becomes 0. The input side also gets the predefined identifier words.
void ClearAssemblies(SharedState& state, Direction direction);

}  // namespace fieldset
