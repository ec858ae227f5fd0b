#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>

#include "files/BackupFolder.h"
#include "files/DataFolder.h"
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

// A backup of node 7 whose block 0 holds the image marker (436 in the high
// half of the word at the marker's address), made at `minute`.
EepromBackup MarkedBackup(int minute) {
  EepromBackup backup = SmallBackup();
  backup.Created.Minute = minute;
  backup.Blocks = {{0, Block0ImageAddress, {436u << 16}}};
  return backup;
}

// The programs name the organisation and the application both "Fieldset";
// Qt's AppDataLocation then doubled the name. The data folder has it once,
// and the backups earlier releases saved in the doubled folder are still
// found after the update.
TEST(BackupFolder, NewBackupsGoToTheDataFolderAndEarlierOnesAreStillRead) {
  QStandardPaths::setTestModeEnabled(true);
  const QString app = QCoreApplication::applicationName();
  const QString organisation = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName("Fieldset");
  QCoreApplication::setApplicationName("Fieldset");
  const fs::path share = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
  fs::remove_all(share / "Fieldset");

  EXPECT_EQ(DataFolder(), share / "Fieldset");
  EXPECT_EQ(DefaultBackupFolder(), share / "Fieldset" / "backups");
  EXPECT_EQ(EarlierDataFolder(), share / "Fieldset" / "Fieldset");
  const fs::path earlier = EarlierDataFolder() / "backups";
  // Without an earlier folder only the new one is read.
  EXPECT_EQ(BackupFoldersToRead(DefaultBackupFolder()), std::vector<fs::path>{DefaultBackupFolder()});

  const BackupSaveResult old = SaveEepromBackup(MarkedBackup(1), earlier);
  ASSERT_TRUE(old.Ok) << old.Error;
  EXPECT_EQ(BackupFoldersToRead(DefaultBackupFolder()), (std::vector<fs::path>{DefaultBackupFolder(), earlier}));
  // A folder of the person's choosing is read alone.
  EXPECT_EQ(BackupFoldersToRead(share / "elsewhere"), std::vector<fs::path>{share / "elsewhere"});
  EXPECT_EQ(NewestValidBackup(BackupFoldersToRead(DefaultBackupFolder()), 7, Application::CANopen), old.Path);

  const BackupSaveResult newer = SaveEepromBackup(MarkedBackup(2), DefaultBackupFolder());
  ASSERT_TRUE(newer.Ok) << newer.Error;
  EXPECT_EQ(newer.Path.parent_path(), share / "Fieldset" / "backups");
  EXPECT_EQ(NewestValidBackup(BackupFoldersToRead(DefaultBackupFolder()), 7, Application::CANopen), newer.Path);

  fs::remove_all(share / "Fieldset");
  QCoreApplication::setOrganizationName(organisation);
  QCoreApplication::setApplicationName(app);
}

}  // namespace
}  // namespace fieldset
