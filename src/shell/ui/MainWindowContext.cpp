/*
 * Builds the two views that child windows get of the main window: one for the configuration
 * windows and one for the offline window. The open windows, state, link and operator are passed in
 * directly, and most other entries are lambdas over the window. That way, the online option, port,
 * EDS folder and format are read at each call, not fixed when the context is made. Without a Now
 * hook, the time is a default LocalDateTime.
 */
#include "shell/ui/MainWindowContext.h"

#include "shell/ui/MainWindow.h"

namespace fieldset {

ConfigurationContext ContextOf(MainWindow& main) {
  MainWindow* window = &main;
  return ConfigurationContext{
      .windows = main.openWindows(),
      .state = main.state(),
      .link = main.link(),
      .op = main.op(),
      .online = [window] { return window->OnlineSelected(); },
      .portNumber = [window] { return window->SelectedPortNumber(); },
      .edsFolder = [window] { return window->EdsFolder; },
      .edsFormat = [window] { return window->EdsFileFormat; },
      .now = [window] { return window->Now ? window->Now() : LocalDateTime{}; },
      .showMainWindow = [window] { window->ShowAgain(); },
      .configurationLeft = [window] { window->ConfigurationLeft(); },
      .edsFileWritten = [window](const std::filesystem::path& file) { window->EdsFileWritten(file); },
      .saveBackup = window->BackupSaver(),
      .finishEnded = [window](FinishResult result,
                              const std::filesystem::path& eds) { window->RecordFinish(result, eds); },
      .rememberedEdsTexts = RememberedEdsTexts,
  };
}

OfflineContext OfflineContextOf(MainWindow& main) {
  // The offline window reaches the main window only through these lambdas: to enable it, to select
  // Online and to show the rack it saved.
  MainWindow* window = &main;
  return OfflineContext{
      .windows = main.openWindows(),
      .state = main.state(),
      .op = main.op(),
      .enableMainWindow = [window](bool enabled) { window->setEnabled(enabled); },
      .selectOnline = [window] { window->SelectOnline(); },
      .showSavedRack = [window](const std::array<bool, 8>& givenModule,
                                const QString& firmware) { window->ShowOfflineRack(givenModule, firmware); },
  };
}

}  // namespace fieldset
