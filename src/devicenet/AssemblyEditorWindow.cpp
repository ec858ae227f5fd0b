/*
 * Defines the assembly editor's open and close entry points, each of which takes the main window.
 */
#include "devicenet/AssemblyEditorWindow.h"

namespace fieldset {

void OpenAssemblyEditorWindow(MainWindow&) {}
void CloseDeviceNetWindows(MainWindow&) {}

}  // namespace fieldset
