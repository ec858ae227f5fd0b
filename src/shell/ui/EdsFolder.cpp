#include "shell/ui/EdsFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace fieldset {

namespace {
const QString kKey = QStringLiteral("EdsFolder");

std::filesystem::path PathOf(const QString& folder) {
  return std::filesystem::path(QDir::toNativeSeparators(folder).toStdWString());
}
}  // namespace

bool FolderWritable(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return false;
  QTemporaryFile probe(folder + "/.fieldset-XXXXXX");
  return probe.open();
}

std::filesystem::path EdsFolder(QSettings& settings, const QString& programFolder,
                                const QString& documentsFolder) {
  const QString chosen = settings.value(kKey).toString();
  if (!chosen.isEmpty() && QFileInfo(chosen).isDir()) return PathOf(chosen);
  if (FolderWritable(programFolder)) return PathOf(programFolder);
  const QString documents = documentsFolder + "/Fieldset";
  QDir().mkpath(documents);
  return PathOf(documents);
}

std::filesystem::path EdsFolder() {
  QSettings settings;
  return EdsFolder(settings, QCoreApplication::applicationDirPath(),
                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void RememberEdsFolder(QSettings& settings, const QString& folder) {
  settings.setValue(kKey, folder);
  settings.sync();
}

void AddEdsFolderActions(QMenu& menu, QWidget& parent, std::filesystem::path& folder,
                         std::function<void(const std::filesystem::path&)> show) {
  QAction* choose = menu.addAction(QStringLiteral("EDS Folder…"));
  choose->setObjectName("EdsFolderSetting");
  QObject::connect(choose, &QAction::triggered, &parent, [&parent, &folder] {
    const QString current = QString::fromStdWString(folder.wstring());
    const QString chosen = QFileDialog::getExistingDirectory(&parent, QStringLiteral("EDS Folder"), current);
    if (chosen.isEmpty()) return;
    QSettings settings;
    RememberEdsFolder(settings, chosen);
    folder = PathOf(chosen);
  });
  QAction* open = menu.addAction(QStringLiteral("Open EDS Folder"));
  open->setObjectName("OpenEdsFolder");
  QObject::connect(open, &QAction::triggered, &parent, [&folder, show = std::move(show)] { show(folder); });
  menu.addSeparator();
}

}  // namespace fieldset
