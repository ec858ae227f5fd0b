#pragma once
// The user's data folder of Fieldset, where the EEPROM backups and the
// history of writes are kept: the system's data folder + the application's
// name (~/.local/share/Fieldset on Linux, %APPDATA%\Fieldset on Windows).
//
// Releases before kept them in Qt's AppDataLocation, which puts the
// organisation's name in front of the application's: with both "Fieldset"
// that was ~/.local/share/Fieldset/Fieldset. New files go to the data folder;
// the backups already in the old folder are still listed and offered.

#include <filesystem>
#include <vector>

namespace fieldset {

// GenericDataLocation + "/" + the application's name (not created here).
std::filesystem::path DataFolder();

// The folder releases before used (AppDataLocation); empty when it is the
// data folder itself (no organisation name is set, as in the tests).
std::filesystem::path EarlierDataFolder();

}  // namespace fieldset
