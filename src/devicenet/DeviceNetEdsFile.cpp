/*
 * Builds the whole EDS text in memory first, then passes it to WriteFileWhole under the node's
 * file name in `folder`. The text is complete before any file is touched.
 */
#include "devicenet/DeviceNetEdsFile.h"

#include <sstream>

#include "devicenet/DeviceNetEds.h"

namespace fieldset {

FileWriteResult WriteDeviceNetEdsFile(const std::filesystem::path& folder, const SharedState& state,
                                      std::string_view description, std::string_view author, bool offline,
                                      LocalDateTime now, EdsFormat format, EdsWriteReport* report) {
  std::ostringstream text;
  const EdsWriteReport written = WriteDeviceNetEds(text, state, description, author, offline, now, format);
  // The report is filled even when the file write that follows fails.
  if (report) *report = written;
  return WriteFileWhole(folder / DeviceNetEdsFileName(state), text.str());
}

}  // namespace fieldset
