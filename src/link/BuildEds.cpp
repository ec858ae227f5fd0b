#include "link/BuildEds.h"

namespace fieldset {

ConfigurationRoad ChooseConfigurationRoad(SharedState& state) {
  if (!state.Rack.RackKnown) return ConfigurationRoad::RackUnknown;
  const bool canopen = state.Session.SelectedApplication == Application::CANopen;
  const std::uint8_t layer = canopen ? 0 : 1;
  // The stored configuration and the settings chosen earlier belong to the
  // other application layer: neither is taken into this one.
  if (state.Eeprom.StoredApplication != layer) {
    ForgetStoredConfiguration(state);
    HoldChosenSettings(state, false);
  }
  state.Eeprom.StoredApplication = layer;
  if (state.Rack.NodeId > 127) return ConfigurationRoad::NodeIdError;
  return canopen ? ConfigurationRoad::Canopen : ConfigurationRoad::DeviceNet;
}

}  // namespace fieldset
