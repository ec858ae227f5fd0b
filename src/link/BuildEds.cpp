#include "link/BuildEds.h"

namespace fieldset {

ConfigurationRoad ChooseConfigurationRoad(SharedState& state) {
  if (!state.RackKnown) return ConfigurationRoad::RackUnknown;
  const bool canopen = state.SelectedApplication == Application::CANopen;
  const std::uint8_t layer = canopen ? 0 : 1;
  // The stored configuration and the settings chosen earlier belong to the
  // other application layer: neither is taken into this one.
  if (state.StoredApplication != layer) {
    state.EepromConfigValid = 0;
    state.SettingsHeld = false;
  }
  state.StoredApplication = layer;
  if (state.NodeId > 127) return ConfigurationRoad::NodeIdError;
  return canopen ? ConfigurationRoad::Canopen : ConfigurationRoad::DeviceNet;
}

}  // namespace fieldset
