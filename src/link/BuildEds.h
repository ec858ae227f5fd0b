#pragma once
// "Build EDS File": which configuration road the rack takes.

#include "base/SharedState.h"

namespace fieldset {

enum class ConfigurationRoad {
  RackUnknown,  // "Connect to Trellis first"
  NodeIdError,  // "NodeID Error"
  Canopen,
  DeviceNet,
};

// Decides the road for the selected layer. A stored image of the other layer,
// and settings held for it (SettingsHeld), are not used to preload the
// windows, and the layer chosen now is the one the finish stores.
ConfigurationRoad ChooseConfigurationRoad(SharedState& state);

}  // namespace fieldset
