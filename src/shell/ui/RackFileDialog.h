#pragma once
// The file dialogs of "Open Rack…", "Save Rack As…" and "Write Rack to
// Controller": rack files (*.json), starting in the folder the last rack file
// was opened from or saved to (remembered between runs), at first the
// person's documents folder.

#include <QSettings>
#include <QString>
#include <filesystem>

class QWidget;

namespace fieldset {

enum class RackFileQuestion { Open, Save, Write };

// The chosen file, or an empty path when the person cancelled. Saving adds
// ".json" to a name without a suffix.
std::filesystem::path AskRackFile(QWidget* parent, RackFileQuestion question);

// The folder the dialogs start in, and remembering a file's folder for the next one.
QString RackFolder(QSettings& settings);
void RememberRackFolder(QSettings& settings, const std::filesystem::path& file);

}  // namespace fieldset
