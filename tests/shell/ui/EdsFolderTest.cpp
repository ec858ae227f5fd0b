// Where EDS files go: the program's folder when it is writable, else
// Documents/Fieldset, and a chosen folder remembered across a restart.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "shell/ui/EdsFolder.h"

namespace fieldset {
namespace {

struct EdsFolderRule : ::testing::Test {
  QTemporaryDir root;
  QString program, documents, settingsFile;
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    program = root.filePath("program");
    documents = root.filePath("Documents");
    settingsFile = root.filePath("settings.ini");
    QDir().mkpath(program);
    QDir().mkpath(documents);
  }
  static std::filesystem::path Path(const QString& folder) {
    return std::filesystem::path(QDir::toNativeSeparators(folder).toStdWString());
  }
};

TEST_F(EdsFolderRule, ProgramFolderWhenWritableElseDocumentsFieldset) {
  // A folder under a plain file cannot be written into, not even by an administrator.
  QFile plain(root.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString unwritable = root.filePath("plain/program");
  const struct {
    const char* name;
    QString programFolder;
    QString expected;
  } cases[] = {
      {"writable program folder", program, program},
      {"program folder not writable", unwritable, documents + "/Fieldset"},
      {"program folder missing", root.filePath("gone"), documents + "/Fieldset"},
  };
  for (const auto& c : cases) {
    QSettings settings(settingsFile, QSettings::IniFormat);
    EXPECT_EQ(EdsFolder(settings, c.programFolder, documents), Path(c.expected)) << c.name;
  }
  EXPECT_TRUE(QFileInfo(documents + "/Fieldset").isDir()) << "made when chosen";
  EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
      << "the writing test leaves nothing behind";
}

TEST_F(EdsFolderRule, ChosenFolderIsRememberedAcrossARestart) {
  const QString chosen = root.filePath("chosen");
  QDir().mkpath(chosen);
  {
    QSettings settings(settingsFile, QSettings::IniFormat);
    RememberEdsFolder(settings, chosen);
  }
  QSettings restarted(settingsFile, QSettings::IniFormat);
  EXPECT_EQ(EdsFolder(restarted, program, documents), Path(chosen));
  // A chosen folder that has gone since: the rule again.
  QDir(chosen).removeRecursively();
  EXPECT_EQ(EdsFolder(restarted, program, documents), Path(program));
}

}  // namespace
}  // namespace fieldset
