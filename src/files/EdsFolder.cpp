/*
 * Decides where EDS files are written and stores a chosen folder under one settings key. The
 * three-argument EdsFolder tries the chosen folder, then the program's folder, then documents,
 * using UnderSystemPrefix and FolderWritable. Both of those compare link-resolved, cleaned paths
 * from RealPath. The no-argument EdsFolder only fills in the running program's settings and
 * folders, and the command-line variant reads no settings at all.
 */
#include "files/EdsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace fieldset {

namespace {
const QString kKey = QStringLiteral("EdsFolder");

std::filesystem::path PathOf(const QString& folder) {
  return std::filesystem::path(QDir::toNativeSeparators(folder).toStdWString());
}

// The folder with its links resolved, so /usr/bin reached through a link
// counts as /usr/bin.
QString RealPath(const QString& folder) {
  // canonicalFilePath is empty for a path that does not exist, so the absolute path stands in;
  // cleanPath drops a trailing slash, so /usr/ and /usr compare equal.
  const QString real = QFileInfo(folder).canonicalFilePath();
  return QDir::cleanPath(real.isEmpty() ? QFileInfo(folder).absoluteFilePath() : real);
}
}  // namespace

bool FolderWritable(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return false;
  // The X's become a unique name, and the probe file is removed again when `probe` goes out of
  // scope, so the test leaves nothing behind.
  QTemporaryFile probe(folder + "/.fieldset-XXXXXX");
  return probe.open();
}

QStringList SystemPrefixes() {
  QStringList prefixes{QStringLiteral("/usr"), QStringLiteral("/usr/local"), QStringLiteral("/opt")};
#ifdef FIELDSET_INSTALL_PREFIX
  prefixes << QStringLiteral(FIELDSET_INSTALL_PREFIX);
#endif
  return prefixes;
}

bool UnderSystemPrefix(const QString& folder, const QStringList& prefixes) {
  const QString path = RealPath(folder);
  for (const QString& prefix : prefixes) {
    if (prefix.isEmpty()) continue;
    const QString root = RealPath(prefix);
    // A root already ending in '/' (the filesystem root) is used as is, so "/" matches every path
    // instead of needing "//".
    if (path == root || path.startsWith(root.endsWith('/') ? root : root + '/')) return true;
  }
  return false;
}

std::filesystem::path EdsFolder(QSettings& settings, const QString& programFolder, const QString& documentsFolder,
                                const QStringList& systemPrefixes) {
  const QString chosen = settings.value(kKey).toString();
  // The chosen folder is used while it is a directory, with no write test.
  if (!chosen.isEmpty() && QFileInfo(chosen).isDir()) return PathOf(chosen);
  if (!UnderSystemPrefix(programFolder, systemPrefixes) && FolderWritable(programFolder))
    return PathOf(programFolder);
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
  // sync writes the choice out now rather than whenever QSettings would.
  settings.sync();
}

std::filesystem::path CommandLineEdsFolder(const std::optional<std::string>& out) {
  return out ? std::filesystem::path(*out) : std::filesystem::current_path();
}

}  // namespace fieldset
