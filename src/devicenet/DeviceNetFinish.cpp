#include "devicenet/DeviceNetFinish.h"

#include "devicenet/AssemblySection.h"
#include "devicenet/ConnectionPaths.h"

namespace fieldset {

void PrepareDeviceNetImages(SharedState& state) {
  state.Settings.UserDefinedFlags = state.DeviceNet.NextUserDefinedFlags;
  state.Eeprom.Block1Size = DeviceNetBlock1Size;
  state.Eeprom.Block1Image = DeviceNetBlock1Image(state);
  state.Eeprom.Block2ImageCopy = EncodeAssemblySection(state);
  // The size the transfer uses is that of the section just encoded.
  state.Eeprom.Block2Size = static_cast<std::int32_t>(state.Eeprom.Block2ImageCopy.size() * 4);
}

}  // namespace fieldset
