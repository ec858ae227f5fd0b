#include "link/BuildEds.h"

namespace fieldset {

ConfigurationRoad ChooseConfigurationRoad(SharedState& state) {
  if (!state.RackKnown) return ConfigurationRoad::RackUnknown;
  const bool canopen = state.SelectedApplication == Application::CANopen;
  const std::uint8_t layer = canopen ? 0 : 1;
  if (state.StoredApplication != layer) state.EepromConfigValid = 0;
  state.StoredApplication = layer;
  if (state.NodeId > 127) return ConfigurationRoad::NodeIdError;
  return canopen ? ConfigurationRoad::Canopen : ConfigurationRoad::DeviceNet;
}

}  // namespace fieldset
