/*
 * Builds the new data folder from the generic data location and the application's name, and
 * returns the older AppDataLocation folder only when it is a different path, so the same folder is
 * never given twice.
 */
#include "files/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>

namespace fieldset {

std::filesystem::path DataFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return std::filesystem::path(QDir(data).filePath(QCoreApplication::applicationName()).toStdString());
}

std::filesystem::path EarlierDataFolder() {
  const std::filesystem::path earlier(
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
  return earlier == DataFolder() ? std::filesystem::path() : earlier;
}

}  // namespace fieldset
