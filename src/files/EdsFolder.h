#pragma once
// Where EDS files go. The windows: the folder the person chose (remembered
// in the program's settings) while it exists; else the program's own folder,
// but only for a program that is not installed under a system prefix
// (/usr, /usr/local, /opt, the build's install prefix) and whose folder can
// take a file; else "Fieldset" in the person's documents folder. A file
// written into /usr/bin by a program run as root would outlive the package
// that put the program there. fieldset-cli: the folder given with --out,
// else the current folder.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

namespace fieldset {

// Whether a file can be created in `folder` (tried, not guessed from the
// permission bits, which say little to an administrator or on a network share).
bool FolderWritable(const QString& folder);

// /usr, /usr/local, /opt and the install prefix the program was built for.
QStringList SystemPrefixes();

// Whether `folder` is one of `prefixes` or lies under one (whole path
// components: /usr/lib is under /usr, /usrlocal is not).
bool UnderSystemPrefix(const QString& folder, const QStringList& prefixes);

// The windows' folder by the rule above; `documentsFolder` is the person's
// documents folder, whose "Fieldset" is created when it is chosen.
std::filesystem::path EdsFolder(QSettings& settings, const QString& programFolder, const QString& documentsFolder,
                                const QStringList& systemPrefixes = SystemPrefixes());
// The same with the program's settings, its folder and the desktop's documents folder.
std::filesystem::path EdsFolder();

// Remembers the person's choice.
void RememberEdsFolder(QSettings& settings, const QString& folder);

// fieldset-cli's folder: `out` when given, else the current folder.
std::filesystem::path CommandLineEdsFolder(const std::optional<std::string>& out);

}  // namespace fieldset
