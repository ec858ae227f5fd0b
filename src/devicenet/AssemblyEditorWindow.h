#pragma once
// "Assembly Object Setting": the first DeviceNet configuration window.

namespace fieldset {

class MainWindow;

// Shows the assembly editor (not modal); the main window is hidden meanwhile.
void OpenAssemblyEditorWindow(MainWindow& main);
// Closes the editor, the connection window and every view they opened.
void CloseDeviceNetWindows(MainWindow& main);

}  // namespace fieldset
