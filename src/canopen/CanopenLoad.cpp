#include "canopen/CanopenLoad.h"

#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"

namespace fieldset {

CanopenLoadResult LoadCanopenConfiguration(SharedState& state) {
  CanopenLoadResult result;
  state.Canopen.TransTypeText = {"0", "255"};
  // The PDOs are always the generated ones: the controller builds them again.
  for (const Direction direction : {Direction::Receive, Direction::Transmit}) {
    const PdoGenerationResult pdos = GenerateDefaultPdos(state, direction);
    if (!pdos.Complete()) result.messages.push_back(pdos.Message);
  }
  if (state.Settings.SettingsHeld) {
    // Only the times of the chosen protocol are kept (in the EEPROM and in a
    // rack file): the other one's start at 0, as a stored configuration loads.
    if (state.Settings.UserDefinedFlags & HeartbeatFlag) {
      state.Canopen.GuardTime = 0;
      state.Canopen.LifeTimeFactor = 0;
    } else {
      state.Canopen.HeartbeatTime = 0;
    }
    result.view = ParameterViewOf(state);
    KeepErrorValuesInRange(state);
    return result;
  }
  state.Settings.EdsDescription.clear();
  state.Settings.EdsCreatedBy.clear();
  result.view = LoadCanopenParameters(state);
  PrepareErrorSettings(state);
  return result;
}

}  // namespace fieldset
