/*
 * Adds the EDS folder's two File-menu actions. One lets the person pick a folder, stores it
 * through RememberEdsFolder and updates the caller's path; the other passes the current path to
 * the caller's show function.
 */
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
std::filesystem::path PathOf(const QString& folder) {
  // Native separators first, then a wide string, so the path is built without a narrow conversion.
  return std::filesystem::path(QDir::toNativeSeparators(folder).toStdWString());
}
}  // namespace

void AddEdsFolderActions(QMenu& menu, QWidget& parent, std::filesystem::path& folder,
                         std::function<void(const std::filesystem::path&)> show) {
  QAction* choose = menu.addAction(QStringLiteral("EDS Folder…"));
  choose->setObjectName("EdsFolderSetting");
  // Both lambdas hold folder by reference, so it must outlive parent; using parent as the context
  // disconnects them when parent is destroyed.
  QObject::connect(choose, &QAction::triggered, &parent, [&parent, &folder] {
    const QString current = QString::fromStdWString(folder.wstring());
    const QString chosen = QFileDialog::getExistingDirectory(&parent, QStringLiteral("EDS Folder"), current);
    // An empty result means the dialog was cancelled: the folder and the setting stay as they
    // were.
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
