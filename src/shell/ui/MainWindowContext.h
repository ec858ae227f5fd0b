#pragma once
// The configuration windows' view of the main window.

#include "shell/ui/ConfigurationContext.h"

namespace fieldset {

class MainWindow;

ConfigurationContext ContextOf(MainWindow& main);

}  // namespace fieldset
