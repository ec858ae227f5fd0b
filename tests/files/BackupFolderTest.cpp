#include <gtest/gtest.h>

#include <QStandardPaths>
#include <filesystem>
#include <fstream>

#include "files/BackupFolder.h"
#include "files/EepromBackupFile.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

EepromBackup SmallBackup() {
  EepromBackup backup;
  backup.Created = {2026, 12, 12, 10, 0, 0};
  backup.NodeId = 7;
  backup.Firmware = "1.02---2007/11/05";
  backup.SlotCount = 1;
  backup.Slots = {"PX05"};
  backup.Blocks = {{0, 0, {1, 2, 3}}};
  return backup;
}

TEST(BackupFolder, LiesInTheUsersDataFolder) {
  QStandardPaths::setTestModeEnabled(true);
  const fs::path folder = DefaultBackupFolder();
  EXPECT_EQ(folder.filename(), "backups");
  EXPECT_EQ(folder.parent_path().string(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

TEST(BackupFolder, SavesIntoAFolderMadeOnDemandAndNeverOverAnotherBackup) {
  const fs::path dir = testing::TestFolder("fieldset-backup-folder");
  fs::remove_all(dir);
  const fs::path folder = dir / "data" / "backups";
  // The name tells the controllers apart: application, node and port.
  const BackupSaveResult first = SaveEepromBackup(SmallBackup(), folder, "ttyUSB0");
  ASSERT_TRUE(first.Ok) << first.Error;
  EXPECT_EQ(first.Path, folder / "eeprom-backup-20261212-100000-canopen-node7-ttyUSB0.json");
  // A second backup in the same second keeps the first.
  const BackupSaveResult second = SaveEepromBackup(SmallBackup(), folder, "ttyUSB0");
  ASSERT_TRUE(second.Ok) << second.Error;
  EXPECT_EQ(second.Path, folder / "eeprom-backup-20261212-100000-canopen-node7-ttyUSB0-2.json");
  // Another port's backup of the same second is a file of its own.
  const BackupSaveResult other = SaveEepromBackup(SmallBackup(), folder, "pts-5");
  EXPECT_EQ(other.Path, folder / "eeprom-backup-20261212-100000-canopen-node7-pts-5.json");
  const EepromBackupFileResult read = ReadEepromBackupFile(first.Path);
  ASSERT_TRUE(read.backup) << read.error;
  EXPECT_EQ(read.backup->Blocks, SmallBackup().Blocks);
  EXPECT_EQ(BackupSavedText(first), "EEPROM backup saved to " + first.Path.string());
  fs::remove_all(dir);
}

TEST(BackupFolder, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  const fs::path dir = testing::TestFolder("fieldset-backup-folder");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "data") << "a file where the folder should be";
  const BackupSaveResult saved = SaveEepromBackup(SmallBackup(), dir / "data" / "backups");
  EXPECT_FALSE(saved.Ok);
  EXPECT_NE(saved.Error.find((dir / "data" / "backups").string()), std::string::npos) << saved.Error;
  EXPECT_NE(saved.Error.find("cannot be made"), std::string::npos) << saved.Error;
  fs::remove_all(dir);
}

TEST(BackupFolder, BackupsAreTheJsonFilesOfTheFolderAndOfItsPortsFolders) {
  const fs::path dir = testing::TestFolder("fieldset-backup-list");
  fs::remove_all(dir);
  fs::create_directories(dir / "ttyUSB0" / "deeper");
  fs::create_directories(dir / "folder.json");
  for (const fs::path& file : {dir / "b.json", dir / "a.json", dir / "notes.txt", dir / "ttyUSB0" / "c.json",
                               dir / "ttyUSB0" / "deeper" / "d.json"})
    std::ofstream(file) << "{}";
  // A folder named like a backup, a text file and a file two levels down
  // are not backups of this folder.
  EXPECT_EQ(BackupFilesIn(dir), (std::vector<fs::path>{dir / "a.json", dir / "b.json", dir / "ttyUSB0" / "c.json"}));
  EXPECT_TRUE(BackupFilesIn(dir / "missing").empty());

  // The newest valid backup of a node is found in a port's folder as well.
  const BackupSaveResult saved = SaveEepromBackup(SmallBackup(), dir / "ttyUSB0", "ttyUSB0");
  ASSERT_TRUE(saved.Ok) << saved.Error;
  EXPECT_EQ(NewestValidBackup(dir, 7, Application::CANopen), std::nullopt) << "no image marker";
  EepromBackup marked = SmallBackup();
  marked.Blocks = {{0, Block0ImageAddress, {436u << 16}}};
  marked.Created.Minute = 1;
  const BackupSaveResult valid = SaveEepromBackup(marked, dir / "ttyUSB0", "ttyUSB0");
  ASSERT_TRUE(valid.Ok) << valid.Error;
  EXPECT_EQ(NewestValidBackup(dir, 7, Application::CANopen), valid.Path);
  EXPECT_EQ(NewestValidBackup(dir, 8, Application::CANopen), std::nullopt);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fieldset
