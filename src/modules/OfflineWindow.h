#pragma once
// "Off-line Setting": a rack built without hardware.

namespace fieldset {

class MainWindow;

// Loads and shows the window (not modal); the main window is disabled while it is open.
void OpenOfflineWindow(MainWindow& main);
// Unloads it without asking (the main window's "Online" option).
void CloseOfflineWindow(MainWindow& main);

}  // namespace fieldset
