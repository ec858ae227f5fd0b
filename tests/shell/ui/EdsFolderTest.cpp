// Where EDS files go: the program's folder when it is writable and not
// installed under a system prefix, else Documents/Fieldset, and a chosen
// folder remembered across a restart.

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

// An installed program's folder is a system folder even where it can be
// written (run as root): the documents folder takes the files, so nothing
// is left behind in /usr/bin when the package goes.
TEST_F(EdsFolderRule, AnInstalledProgramNeverWritesIntoItsOwnFolder) {
  QDir().mkpath(root.filePath("prefix/bin"));
  QDir().mkpath(root.filePath("prefixes"));
  const QStringList prefixes{"/usr", "/opt", root.filePath("prefix")};
  const struct {
    const char* name;
    QString programFolder;
    bool underPrefix;
  } cases[] = {
      {"/usr/bin", "/usr/bin", true},
      {"/usr/local/bin", "/usr/local/bin", true},
      {"/opt/fieldset/bin", "/opt/fieldset/bin", true},
      {"the install prefix's bin", root.filePath("prefix/bin"), true},
      {"the install prefix itself", root.filePath("prefix"), true},
      {"a folder whose name only starts like the prefix", root.filePath("prefixes"), false},
      {"a build folder", program, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnderSystemPrefix(c.programFolder, prefixes), c.underPrefix) << c.name;
    QSettings settings(settingsFile, QSettings::IniFormat);
    const QString expected = c.underPrefix ? documents + "/Fieldset" : c.programFolder;
    if (c.underPrefix || FolderWritable(c.programFolder)) {
      EXPECT_EQ(EdsFolder(settings, c.programFolder, documents, prefixes), Path(expected)) << c.name;
    }
  }
  // Reached through a link, the folder is still the installed one.
  ASSERT_TRUE(QFile::link(root.filePath("prefix/bin"), root.filePath("linked-bin")));
  EXPECT_TRUE(UnderSystemPrefix(root.filePath("linked-bin"), prefixes));
  QSettings settings(settingsFile, QSettings::IniFormat);
  EXPECT_EQ(EdsFolder(settings, root.filePath("linked-bin"), documents, prefixes), Path(documents + "/Fieldset"));
}

TEST_F(EdsFolderRule, TheBuiltInPrefixesAreTheSystemFolders) {
  const QStringList prefixes = SystemPrefixes();
  for (const char* folder : {"/usr", "/usr/local", "/opt"}) EXPECT_TRUE(prefixes.contains(folder)) << folder;
  EXPECT_FALSE(UnderSystemPrefix(program, prefixes));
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
