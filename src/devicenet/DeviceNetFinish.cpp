#include "devicenet/DeviceNetFinish.h"

#include "devicenet/AssemblySection.h"
#include "devicenet/ConnectionPaths.h"
#include "link/StoredImages.h"

namespace fieldset {

void PrepareDeviceNetImages(SharedState& state) {
  state.Settings.UserDefinedFlags = state.DeviceNet.NextUserDefinedFlags;
  StoreBlock1Image(state, DeviceNetBlock1Image(state), DeviceNetBlock1Size);
  // The size the transfer uses is that of the section just encoded.
  StoreAssemblySection(state, EncodeAssemblySection(state));
}

}  // namespace fieldset
