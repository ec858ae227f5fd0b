/*
 * Both entry points take the main window and do nothing here.
 */
#include "canopen/CanopenWindow.h"

namespace fieldset {

void OpenCanopenWindow(MainWindow&) {}
void CloseCanopenWindows(MainWindow&) {}

}  // namespace fieldset
