// Window tests run on the offscreen platform, under GoogleTest.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // Settings a window remembers (EDS folder, EDS format) stay inside this run:
  // the person's own are never read or changed, and one test's choice never
  // reaches the next.
  QStandardPaths::setTestModeEnabled(true);
  // Each test process keeps its data (the backups a write saves) in a
  // folder of its own, removed at the end: a backup one test left is never
  // offered to another as the one to restore.
  QCoreApplication::setApplicationName(QString("fieldset-window-tests-%1").arg(QCoreApplication::applicationPid()));
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QTemporaryDir settingsFolder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
  // The fieldset-cli and trellis-sim the end-to-end tests start keep their
  // backups and settings in this run's folder too, not in the person's.
  qputenv("XDG_DATA_HOME", (settingsFolder.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (settingsFolder.path() + "/config").toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  QDir(dataFolder).removeRecursively();
  return result;
}
