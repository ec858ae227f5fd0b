#include "devicenet/DeviceNetFinish.h"

#include "devicenet/AssemblySection.h"
#include "devicenet/ConnectionPaths.h"

namespace fieldset {

void PrepareDeviceNetImages(SharedState& state) {
  state.UserDefinedFlags = state.NextUserDefinedFlags;
  state.Block1Size = DeviceNetBlock1Size;
  state.Block1Image = DeviceNetBlock1Image(state);
  state.Block2ImageCopy = EncodeAssemblySection(state);
  // The size the transfer uses is that of the section just encoded.
  state.Block2Size = static_cast<std::int32_t>(state.Block2ImageCopy.size() * 4);
}

}  // namespace fieldset
