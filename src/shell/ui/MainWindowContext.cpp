#include "shell/ui/MainWindowContext.h"

#include <QLineEdit>

#include "link/OperationLog.h"
#include "shell/ui/MainWindow.h"

namespace fieldset {

ConfigurationContext ContextOf(MainWindow& main) {
  MainWindow* window = &main;
  return ConfigurationContext{
      .owner = main,
      .state = main.state(),
      .link = main.link(),
      .op = main.op(),
      .online = [window] { return window->OnlineSelected(); },
      .portNumber = [window] { return window->SelectedPortNumber(); },
      .edsFolder = [window] { return window->EdsFolder; },
      .edsFormat = [window] { return window->EdsFileFormat; },
      .now = [window] { return window->Now ? window->Now() : LocalDateTime{}; },
      .showMainWindow = [window] { window->show(); },
      // The status line says the file was produced; its tooltip and the log say where.
      .edsFileWritten =
          [window](const std::filesystem::path& file) {
            const std::filesystem::path whole = std::filesystem::absolute(file);
            window->CommunicationState->setToolTip(QString::fromStdString(whole.string()));
            LogNote(window->link(), "EDS file " + whole.string());
          },
      .saveBackup = window->BackupSaver(),
  };
}

}  // namespace fieldset
