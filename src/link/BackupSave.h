#pragma once
// How an operation hands the backup it took before a write to the front
// end, which saves it (the windows and fieldset-cli into a backups folder)
// and says whether it could: the operation writes nothing when it could not.

#include <filesystem>
#include <functional>
#include <string>

#include "link/EepromBackup.h"

namespace fieldset {

struct BackupSaveResult {
  bool Ok = false;
  // The file written, or the one that could not be.
  std::filesystem::path Path;
  // Empty on success; otherwise names the path and the reason, ready to show.
  std::string Error;
};

using SaveBackupHook = std::function<BackupSaveResult(const EepromBackup&)>;

}  // namespace fieldset
