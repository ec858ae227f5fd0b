#pragma once
// The file dialogs of "Open Rack…", "Save Rack As…" and "Write Rack to
// Controller": rack files (*.json). Open and Write start in the folder the
// last rack file was opened from; Save starts in the folder the last rack
// was saved to, at first the person's documents folder (made when
// missing), never the backup folder a backup was looked at in.

#include <QSettings>
#include <QString>
#include <filesystem>

class QWidget;

namespace fieldset {

enum class RackFileQuestion { Open, Save, Write };

// The chosen file, or an empty path when the person cancelled. Saving adds
// ".json" to a name without a suffix.
std::filesystem::path AskRackFile(QWidget* parent, RackFileQuestion question);

// The folder the dialog of `question` starts in; `backupFolder` is where
// the backups go (DefaultBackupFolder()), which a save never starts in.
QString RackFolder(QSettings& settings, RackFileQuestion question, const std::filesystem::path& backupFolder);
// Remembers the folder of the file the dialog of `question` chose.
void RememberRackFolder(QSettings& settings, RackFileQuestion question, const std::filesystem::path& file);

}  // namespace fieldset
