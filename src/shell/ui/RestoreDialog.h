#pragma once
// "Restore EEPROM": the backups in the backup folder (and the ports' folders
// in it), newest first, each with its date, node, application, port and
// modules readable, so the person picks the one wanted without reading file
// names. "Other File…" looks elsewhere; "Restore" takes the chosen row.

#include <QDialog>
#include <filesystem>
#include <optional>
#include <vector>

#include "link/EepromBackup.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace fieldset {

// One backup the dialog lists.
struct BackupListing {
  std::filesystem::path File;
  EepromBackup Backup;
  // Its image marker is set: it holds a configuration to put back.
  bool HoldsConfiguration = false;
  std::string Port;  // the port it was read through, as its name carries it ("ttyUSB0")
};

// The readable backups of `folders` and one level below each, newest first
// (files of the same second by name).
std::vector<BackupListing> ListBackups(const std::vector<std::filesystem::path>& folders);

class RestoreDialog : public QDialog {
  Q_OBJECT
 public:
  // Lists the backups of `folder` and, for the default folder, those that
  // earlier releases kept in theirs. `chosen`: the row selected first (the backup before the last write),
  // else the newest.
  RestoreDialog(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& chosen,
                QWidget* parent = nullptr);

  // The file to restore; empty until the person has chosen.
  std::filesystem::path ChosenFile() const { return chosenFile_; }

 private:
  void TakeRow();
  void ChooseOtherFile();

  std::filesystem::path folder_;
  std::vector<BackupListing> backups_;
  std::filesystem::path chosenFile_;
  QLabel* heading_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* restoreButton_ = nullptr;
  QPushButton* otherButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace fieldset
