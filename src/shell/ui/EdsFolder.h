#pragma once
// The EDS folder in the windows' File menu. The rule that picks the folder
// is in files/EdsFolder.h, beside fieldset-cli's.

#include <QSettings>
#include <QString>
#include <filesystem>
#include <functional>

#include "files/EdsFolder.h"

class QMenu;
class QWidget;

namespace fieldset {

// Adds "EDS Folder…" (choose another folder, remembered) and "Open EDS
// Folder" (`show` it: in the desktop's file manager, or a message naming it
// when none starts) to `menu`; `folder` is the program's current EDS
// folder, which the first changes.
void AddEdsFolderActions(QMenu& menu, QWidget& parent, std::filesystem::path& folder,
                         std::function<void(const std::filesystem::path&)> show);

}  // namespace fieldset
