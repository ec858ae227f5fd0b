#pragma once
// How the desktop knows the program's windows: the desktop entry's name
// (packaging/org.fieldset.fieldset.desktop), which docks and task bars match
// a window to its launcher by, and the icon that entry names.

#include <QIcon>

namespace fieldset {

// The application ID: the desktop entry's file name without ".desktop",
// and the icon's name.
inline constexpr const char* ProgramId = "org.fieldset.fieldset";

// The installed icon of the desktop's theme; where it cannot be loaded (not
// installed, no SVG reader) the same motif drawn by the program.
QIcon ProgramIcon();

// Names the desktop entry and sets the icon of every window. Once, after
// the application object is made.
void SetProgramIdentity();

}  // namespace fieldset
