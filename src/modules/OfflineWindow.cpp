#include "modules/OfflineWindow.h"

namespace fieldset {

void OpenOfflineWindow(MainWindow&) {}
void CloseOfflineWindow(MainWindow&) {}

}  // namespace fieldset
