#pragma once
// Where EEPROM backups are kept and how one is saved there: the user's data
// folder (files/DataFolder.h) + "/backups", one file per backup, named by
// date, time and node ID.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "link/BackupSave.h"
#include "link/EepromBackup.h"

namespace fieldset {

// DataFolder() + "/backups" (not created here): where new backups go.
std::filesystem::path DefaultBackupFolder();

// Every folder backups are read from: `folder` and, when it is the default
// one, the backups folder of releases before when that exists (a person's
// older backups are still offered after an update).
std::vector<std::filesystem::path> BackupFoldersToRead(const std::filesystem::path& folder);

// Creates `folder` when missing and writes the backup whole under a name no
// other backup has.
// The name carries the application, the node ID and `portName` (the port
// it was read through, PortFileName), so backups of many controllers are
// told apart: eeprom-backup-20261213-063812-canopen-node5-ttyUSB0.json.
BackupSaveResult SaveEepromBackup(const EepromBackup& backup, const std::filesystem::path& folder,
                                  const std::string& portName = {});

// The backup files (*.json) in `folder` and one level below it (a port's
// own folder, as a write to several ports keeps them), sorted by path.
std::vector<std::filesystem::path> BackupFilesIn(const std::filesystem::path& folder);

// The newest backup in `folder` (or a port's folder in it) of node `nodeId`
// and application `app` that holds a stored configuration (its image marker
// is set); nothing when there is none.
std::optional<std::filesystem::path> NewestValidBackup(const std::filesystem::path& folder, int nodeId,
                                                       Application app);
// The newest of all `folders`.
std::optional<std::filesystem::path> NewestValidBackup(const std::vector<std::filesystem::path>& folders,
                                                       int nodeId, Application app);

// The status line after a backup: "EEPROM backup saved to PATH".
std::string BackupSavedText(const BackupSaveResult& result);

}  // namespace fieldset
