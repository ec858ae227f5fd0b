#pragma once
// What the CANopen window does as it opens, for any front end: the default
// PDOs of both directions, the communication parameters (stored or
// defaults) and the output error settings.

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
