/*
 * Saves EEPROM backup files and finds the newest usable one. Saving creates the folder and writes
 * under the path UniqueBackupPath gives. Searching walks a folder and its direct subfolders for
 * .json files, reads each one, and keeps the newest that matches the node and the application and
 * carries the image marker in block 0. BackupFoldersToRead adds the earlier data folder's backups
 * only for the default folder, so the list overload of NewestValidBackup can search both.
 */
#include "files/BackupFolder.h"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "files/DataFolder.h"
#include "files/EepromBackupFile.h"

namespace fieldset {

std::filesystem::path DefaultBackupFolder() {
  return DataFolder() / "backups";
}

std::vector<std::filesystem::path> BackupFoldersToRead(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> folders{folder};
  const std::filesystem::path earlier = EarlierDataFolder();
  std::error_code error;
  // The earlier folder is added only when the given folder is the default one, the earlier path is
  // not empty and it has a backups directory; a failed check counts as absent.
  if (folder == DefaultBackupFolder() && !earlier.empty() && std::filesystem::is_directory(earlier / "backups", error))
    folders.push_back(earlier / "backups");
  return folders;
}

BackupSaveResult SaveEepromBackup(const EepromBackup& backup, const std::filesystem::path& folder,
                                  const std::string& portName) {
  BackupSaveResult result;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    // On failure the path still names the file that would have been written; Ok is not set here.
    result.Path = folder / EepromBackupFileName(backup, portName);
    result.Error = folder.string() + ": the backup folder cannot be made: " + error.message();
    return result;
  }
  result.Path = UniqueBackupPath(folder, backup, portName);
  const FileWriteResult written = WriteEepromBackupFile(result.Path, backup);
  result.Ok = written.Ok;
  result.Error = written.Error;
  return result;
}

std::vector<std::filesystem::path> BackupFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The folder itself and one level below (the ports' own folders).
  std::filesystem::recursive_directory_iterator it(folder, error), end;
  // Any iteration error ends the walk and keeps the files found so far.
  for (; !error && it != end; it.increment(error)) {
    // Depth 0 is the folder's own entries and depth 1 the entries of its subfolders; deeper
    // entries are skipped and never descended into.
    if (it.depth() > 1) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().extension() == ".json" && it->is_regular_file(error)) files.push_back(it->path());
  }
  // Sorting makes the result independent of the order the directory lists its entries.
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::filesystem::path> NewestValidBackup(const std::filesystem::path& folder, int nodeId,
                                                       Application app) {
  return NewestValidBackup(std::vector<std::filesystem::path>{folder}, nodeId, app);
}

std::optional<std::filesystem::path> NewestValidBackup(const std::vector<std::filesystem::path>& folders,
                                                       int nodeId, Application app) {
  // Times are compared field by field, year first.
  const auto key = [](const LocalDateTime& d) {
    return std::tuple(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
  };
  std::optional<std::filesystem::path> newest;
  LocalDateTime newestTime;
  for (const std::filesystem::path& folder : folders) {
    for (const std::filesystem::path& file : BackupFilesIn(folder)) {
      const EepromBackupFileResult read = ReadEepromBackupFile(file);
      if (!read.backup || read.backup->NodeId != nodeId || read.backup->App != app) continue;
      // Only a backup that holds a configuration is worth putting back: its
      // image marker is there.
      bool marked = false;
      for (const EepromRun& run : read.backup->Blocks) {
        // Only runs in block 0 that start at or before the image address can hold it. k is its
        // word index at 4 address units per word: a run starting 8 below Block0ImageAddress has it
        // in word 2.
        if (run.Block != 0 || run.Address > Block0ImageAddress) continue;
        const auto k = static_cast<std::size_t>((Block0ImageAddress - run.Address) / 4);
        // The marker counts when the word's upper 16 bits equal 436; any run of the file may
        // supply it.
        marked = marked || (k < run.Words.size() && run.Words[k] >> 16 == 436);
      }
      if (!marked) continue;
      const LocalDateTime& t = read.backup->Created;
      // The first marked match sets newest; later ones replace it only when strictly newer, so
      // among equal times the earliest folder and path win.
      if (!newest || key(t) > key(newestTime)) {
        newest = file;
        newestTime = t;
      }
    }
  }
  return newest;
}

std::string BackupSavedText(const BackupSaveResult& result) {
  return "EEPROM backup saved to " + result.Path.string();
}

}  // namespace fieldset
