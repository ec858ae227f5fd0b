#pragma once
// "EDS File Information": the CANopen configuration window.

namespace fieldset {

class MainWindow;

// Shows the window (not modal); its closing shows the main window again.
void OpenCanopenWindow(MainWindow& main);
// Closes it and every view it opened, without writing anything.
void CloseCanopenWindows(MainWindow& main);

}  // namespace fieldset
