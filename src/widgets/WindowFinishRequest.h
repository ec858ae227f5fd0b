#pragma once
// The request of a finish started from the windows (the CANopen window's
// Finish, the DeviceNet connection window's, Write Rack): everything the
// main window decides for it, so that no write from the windows goes without
// its backup or its "Changes to the controller" question.

#include "link/FinishRequest.h"
#include "widgets/ConfigurationContext.h"

namespace fieldset {

// Online or not, the port, the EDS folder and format, the clock, the backup
// saver, and the change list of `application` (FinishChangeList). DeviceNet
// adds its EDSInfo texts (Description, Author).
FinishRequest WindowFinishRequest(const ConfigurationContext& context, Application application);

}  // namespace fieldset
