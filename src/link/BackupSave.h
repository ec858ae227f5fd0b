#pragma once
// How an operation hands the backup it took before a write to the front
// end, which saves it (the windows and fieldset-cli into a backups folder)
// and says whether it could: the operation writes nothing when it could not.
// BackupSaveResult and SaveBackupFunction live beside the backup itself.

#include "link/EepromBackup.h"

namespace fieldset {

using SaveBackupHook = SaveBackupFunction;

}  // namespace fieldset
