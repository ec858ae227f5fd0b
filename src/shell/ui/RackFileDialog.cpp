#include "shell/ui/RackFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace fieldset {

namespace {
const QString kKey = QStringLiteral("RackFolder");
const QString kFilter = QStringLiteral("Rack files (*.json);;All files (*)");
}  // namespace

QString RackFolder(QSettings& settings) {
  const QString remembered = settings.value(kKey).toString();
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void RememberRackFolder(QSettings& settings, const std::filesystem::path& file) {
  settings.setValue(kKey, QFileInfo(QString::fromStdWString(file.wstring())).absolutePath());
  settings.sync();
}

std::filesystem::path AskRackFile(QWidget* parent, RackFileQuestion question) {
  QSettings settings;
  QFileDialog dialog(parent);
  dialog.setDirectory(RackFolder(settings));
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
  if (question != RackFileQuestion::Save) dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const std::filesystem::path file(dialog.selectedFiles().front().toStdWString());
  RememberRackFolder(settings, file);
  return file;
}

}  // namespace fieldset
