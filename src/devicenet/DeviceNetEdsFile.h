#pragma once
// Writes the DeviceNet EDS file into a folder (the program's own), whole:
// a failure leaves any earlier file as it was and is reported with the path
// and the reason.

#include <filesystem>
#include <string_view>

#include "base/DateTime.h"
#include "base/EdsFormat.h"
#include "base/FileOutput.h"
#include "base/SharedState.h"

namespace fieldset {

// `report`, when given, receives what the writer had to change for a strict file.
FileWriteResult WriteDeviceNetEdsFile(const std::filesystem::path& folder, const SharedState& state,
                                      std::string_view description, std::string_view author, bool offline,
                                      LocalDateTime now, EdsFormat format = EdsFormat::ControllerTools,
                                      EdsWriteReport* report = nullptr);

}  // namespace fieldset
