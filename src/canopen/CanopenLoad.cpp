#include "canopen/CanopenLoad.h"

#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"

namespace fieldset {

CanopenLoadResult LoadCanopenConfiguration(SharedState& state) {
  CanopenLoadResult result;
  state.TransTypeText = {"0", "255"};
  state.EdsDescription.clear();
  state.EdsCreatedBy.clear();
  for (const char* direction : {"Rx", "Tx"}) {
    const PdoGenerationResult pdos = GenerateDefaultPdos(state, direction);
    if (!pdos.Complete()) result.messages.push_back(pdos.Message);
  }
  result.view = LoadCanopenParameters(state);
  PrepareErrorSettings(state);
  return result;
}

}  // namespace fieldset
