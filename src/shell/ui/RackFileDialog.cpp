/*
 * Runs the rack file dialogs and keeps, in QSettings, the folder each one starts in. Save uses its
 * own key, while Open and Write share one, so a write starts where the last open or write chose a
 * file. RackFolder decides the start folder and AskRackFile runs the dialog. RememberRackFolder
 * stores the chosen file's folder, and only after a file was accepted.
 */
#include "shell/ui/RackFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "files/BackupFolder.h"

namespace fieldset {

namespace {
const QString kFilter = QStringLiteral("Rack files (*.json);;All files (*)");

QString KeyOf(RackFileQuestion question) {
  return question == RackFileQuestion::Save ? QStringLiteral("RackSaveFolder") : QStringLiteral("RackFolder");
}

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdWString(path.wstring());
}

// Whether `folder` is `other` or inside it.
bool Within(const QString& folder, const std::filesystem::path& other) {
  if (other.empty()) return false;
  const QString inner = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const QString outer = QDir::cleanPath(QFileInfo(PathText(other)).absoluteFilePath());
  // The added "/" keeps siblings out: "/data/backup2" is not within "/data/backup", while
  // "/data/backup/old" is.
  return inner == outer || inner.startsWith(outer + "/");
}
}  // namespace

QString RackFolder(QSettings& settings, RackFileQuestion question,
                   const std::filesystem::path& backupFolder) {
  QString remembered = settings.value(KeyOf(question)).toString();
  // A remembered folder counts only while it still exists, and for Save only outside the backup
  // folder.
  const bool fit = !remembered.isEmpty() && QFileInfo(remembered).isDir() &&
                   !(question == RackFileQuestion::Save && Within(remembered, backupFolder));
  if (fit) return remembered;
  // A dialog told to start in a folder that is not there starts wherever it
  // last was: the documents folder is made first.
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir().mkpath(documents)) return documents;
  // Home is the last choice, when no documents location is known or it cannot be made.
  return QDir::homePath();
}

void RememberRackFolder(QSettings& settings, RackFileQuestion question, const std::filesystem::path& file) {
  settings.setValue(KeyOf(question), QFileInfo(PathText(file)).absolutePath());
  // Written to storage now rather than when the settings object goes out of scope.
  settings.sync();
}

std::filesystem::path AskRackFile(QWidget* parent, RackFileQuestion question) {
  QSettings settings;
  QFileDialog dialog(parent);
  dialog.setObjectName("RackFileDialog");
  dialog.setDirectory(RackFolder(settings, question, DefaultBackupFolder()));
  dialog.setNameFilter(kFilter);
  switch (question) {
    case RackFileQuestion::Open:
      dialog.setWindowTitle(QStringLiteral("Open Rack"));
      break;
    case RackFileQuestion::Save:
      dialog.setWindowTitle(QStringLiteral("Save Rack As"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix(QStringLiteral("json"));
      break;
    case RackFileQuestion::Write:
      dialog.setWindowTitle(QStringLiteral("Write Rack to Controller"));
      break;
  }
  // Open and Write accept only an existing file; Save may name a new one.
  if (question != RackFileQuestion::Save) dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  std::filesystem::path file(dialog.selectedFiles().front().toStdWString());
  RememberRackFolder(settings, question, file);
  return file;
}

}  // namespace fieldset
