#include "devicenet/DeviceNetEdsFile.h"

#include <sstream>

#include "devicenet/DeviceNetEds.h"

namespace fieldset {

FileWriteResult WriteDeviceNetEdsFile(const std::filesystem::path& folder, const SharedState& state,
                                      std::string_view description, std::string_view author, bool offline,
                                      LocalDateTime now) {
  std::ostringstream text;
  WriteDeviceNetEds(text, state, description, author, offline, now);
  return WriteFileWhole(folder / DeviceNetEdsFileName(state), text.str());
}

}  // namespace fieldset
