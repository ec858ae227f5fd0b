#pragma once
// What a configuration window (CANopen, DeviceNet) needs from the program
// around it: the shared state, the cable, the person, where EDS files go,
// the clock, the chosen port and mode, and a small handle back to the main
// window. The main window fills it in; a test may build its own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/DateTime.h"
#include "base/EdsFormat.h"
#include "base/SharedState.h"
#include "link/BackupSave.h"
#include "link/FinishRequest.h"
#include "link/Operator.h"
#include "link/SerialLink.h"
#include "widgets/OpenWindows.h"

namespace fieldset {

// The texts of an EDS file's header the person typed: "Description" and "Created By".
struct EdsTexts {
  std::string Description;
  std::string CreatedBy;
};

struct ConfigurationContext {
  // The program's open windows, held by the main window the configuration
  // was started from: the windows are found there and go when it goes.
  OpenWindows& windows;
  SharedState& state;
  SerialLink& link;
  Operator& op;
  // The "Online" option is selected.
  std::function<bool()> online;
  // The port number of the selected port entry.
  std::function<std::uint8_t()> portNumber;
  // The folder EDS files are written into.
  std::function<std::filesystem::path()> edsFolder;
  // The format EDS files are written in (none: the controller tools' own).
  std::function<EdsFormat()> edsFormat;
  // The PC's local date and time.
  std::function<LocalDateTime()> now;
  // The configuration is left: the main window is shown again.
  std::function<void()> showMainWindow;
  // The configuration is left without a finish (Back, or the window closed):
  // the settings go back to what they were when it was started. Called
  // before showMainWindow.
  std::function<void()> configurationLeft;
  // A finish wrote this EDS file.
  std::function<void(const std::filesystem::path&)> edsFileWritten;
  // Saves the backup a finish takes before it writes (see MainWindow::SaveBackup).
  SaveBackupHook saveBackup;
  // A finish ended, however it ended; `edsFile` is the file it writes when
  // done. Online it goes into the history of writes.
  std::function<void(FinishResult result, const std::filesystem::path& edsFile)> finishEnded = nullptr;
  // The texts the last finish for this node and application was given, to
  // offer when the windows open with none (the controller keeps no texts).
  std::function<EdsTexts(Application application, int nodeId)> rememberedEdsTexts = nullptr;
};

}  // namespace fieldset
