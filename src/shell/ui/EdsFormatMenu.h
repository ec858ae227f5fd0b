#pragma once
// The File menu's "EDS Format" choice: the controller tools' own format (the
// default) or the strict one open readers import. The choice is remembered
// in the program's settings.

#include <QSettings>

#include "base/EdsFormat.h"

class QMenu;
class QWidget;

namespace fieldset {

EdsFormat RememberedEdsFormat(QSettings& settings);
void RememberEdsFormat(QSettings& settings, EdsFormat format);

// Adds the "EDS Format" submenu to `menu`; `format` is the program's current
// choice, which the submenu shows and changes.
void AddEdsFormatMenu(QMenu& menu, QWidget& parent, EdsFormat& format);

}  // namespace fieldset
