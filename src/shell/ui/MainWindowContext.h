#pragma once
// The child windows' view of the main window.

#include "modules/ui/OfflineWindow.h"
#include "widgets/ConfigurationContext.h"

namespace fieldset {

class MainWindow;

ConfigurationContext ContextOf(MainWindow& main);
OfflineContext OfflineContextOf(MainWindow& main);

}  // namespace fieldset
