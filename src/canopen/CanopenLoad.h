#pragma once
// What the CANopen window does as it opens, for any front end: the default
// PDOs of both directions, the communication parameters and the output error
// settings: the ones the person chose earlier while the state holds them
// (SettingsHeld: a rack file opened or written, a finish), otherwise the
// stored ones or the defaults, with the EDS texts emptied.

#include <string>
#include <vector>

#include "base/SharedState.h"
#include "canopen/CanopenParameters.h"

namespace fieldset {

struct CanopenLoadResult {
  CanopenParameterView view;
  // What the person must be told (PDOs left out of full tables).
  std::vector<std::string> messages;
};

CanopenLoadResult LoadCanopenConfiguration(SharedState& state);

}  // namespace fieldset
