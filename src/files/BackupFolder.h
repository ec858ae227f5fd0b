#pragma once
// Where EEPROM backups are kept and how one is saved there: the user's data
// folder (QStandardPaths::AppDataLocation) + "/backups", one file per backup,
// named by date, time and node ID.

#include <filesystem>
#include <string>

#include "link/BackupSave.h"
#include "link/EepromBackup.h"

namespace fieldset {

// AppDataLocation + "/backups" (not created here).
std::filesystem::path DefaultBackupFolder();

// Creates `folder` when missing and writes the backup whole under a name no
// other backup has.
BackupSaveResult SaveEepromBackup(const EepromBackup& backup, const std::filesystem::path& folder);

// The status line after a backup: "EEPROM backup saved to PATH".
std::string BackupSavedText(const BackupSaveResult& result);

}  // namespace fieldset
