#pragma once
// Where EDS files go: the folder the person chose (remembered in the
// program's settings) while it exists; else the program's own folder when it
// is writable; else "Fieldset" in the person's documents folder.

#include <QSettings>
#include <QString>
#include <filesystem>
#include <functional>

class QMenu;
class QWidget;

namespace fieldset {

// Whether a file can be created in `folder` (tried, not guessed from the
// permission bits, which say little to an administrator or on a network share).
bool FolderWritable(const QString& folder);

// The folder by the rule above; `documentsFolder` is the person's documents
// folder. The documents folder's "Fieldset" is created when it is chosen.
std::filesystem::path EdsFolder(QSettings& settings, const QString& programFolder,
                                const QString& documentsFolder);
// The same with the program's settings, its folder and the desktop's documents folder.
std::filesystem::path EdsFolder();

// Remembers the person's choice.
void RememberEdsFolder(QSettings& settings, const QString& folder);

// Adds "EDS Folder…" (choose another folder, remembered) and "Open EDS
// Folder" (`show` it: in the desktop's file manager, or a message naming it
// when none starts) to `menu`; `folder` is the program's current EDS
// folder, which the first changes.
void AddEdsFolderActions(QMenu& menu, QWidget& parent, std::filesystem::path& folder,
                         std::function<void(const std::filesystem::path&)> show);

}  // namespace fieldset
