#include "files/BackupFolder.h"

#include <QStandardPaths>
#include <QString>
#include <system_error>

#include "files/EepromBackupFile.h"

namespace fieldset {

std::filesystem::path DefaultBackupFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return std::filesystem::path(data.toStdString()) / "backups";
}

BackupSaveResult SaveEepromBackup(const EepromBackup& backup, const std::filesystem::path& folder) {
  BackupSaveResult result;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    result.Path = folder / EepromBackupFileName(backup);
    result.Error = folder.string() + ": the backup folder cannot be made: " + error.message();
    return result;
  }
  result.Path = UniqueBackupPath(folder, backup);
  const FileWriteResult written = WriteEepromBackupFile(result.Path, backup);
  result.Ok = written.Ok;
  result.Error = written.Error;
  return result;
}

std::string BackupSavedText(const BackupSaveResult& result) {
  return "EEPROM backup saved to " + result.Path.string();
}

}  // namespace fieldset
