#pragma once
// The change lists the writes put to the person, as the hooks their
// operations take (the operations sit below the configuration decoder).
// A front end hands one to each write it starts: the windows show the list
// in "Changes to the controller", fieldset-cli prints it.

#include <string>
#include <vector>

#include "changes/ConfigurationChanges.h"
#include "link/ChangeQuestion.h"

namespace fieldset {

// The lines' texts, in order.
std::vector<std::string> ChangeTexts(const std::vector<ChangeLine>& lines);

// A finish (or Write Rack) of `application`: ChangesBeforeFinish.
DescribeChangesFunction FinishChangeList(Application application);
// Restore EEPROM of `backup` (kept in the hook): ChangesBeforeRestore.
DescribeChangesFunction RestoreChangeList(const EepromBackup& backup);
// Reset EEPROM: ChangesBeforeReset.
DescribeChangesFunction ResetChangeList();

}  // namespace fieldset
