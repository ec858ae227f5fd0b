#pragma once
// The commissioning record in the main window: File > "Export I/O Map…",
// "Export Report…" and "Print Report…" once a configuration is known, and
// Hardware > "History…".

#include <QDialog>
#include <filesystem>
#include <string>

#include "base/FileOutput.h"
#include "record/ReportDocument.h"
#include "record/ReportHtml.h"

class QComboBox;
class QMenu;
class QTableWidget;

namespace fieldset {

class MainWindow;

void AddRecordFileActions(QMenu& file, MainWindow& window);
void AddHistoryAction(QMenu& hardware, MainWindow& window);

// What the report says of the last write: the EDS file of the node in the EDS
// folder with its SHA-256, and the backup and outcome of the newest history
// entry of the node and application.
ReportFacts ReportFactsOf(MainWindow& window);

// The menu items' work once the file is chosen; the result names the path
// and the reason of a failure.
FileWriteResult ExportIoMapTo(MainWindow& window, const std::filesystem::path& file);
FileWriteResult ExportReportTo(MainWindow& window, const std::filesystem::path& file, ReportPaper paper);

// Hardware > History…: the history of writes as a table, filtered by node,
// with "Restore this backup" and "Show EDS file" for the selected row.
class HistoryWindow : public QDialog {
  Q_OBJECT
 public:
  HistoryWindow(MainWindow& window, QWidget* parent = nullptr);
  // Reads the file again and shows the rows of the node chosen.
  void Reload();
  // The selected row's backup restored / EDS file shown.
  void RestoreSelectedBackup();
  void ShowSelectedEdsFile();

 private:
  void Fill();
  MainWindow& window_;
  QComboBox* nodeFilter_ = nullptr;
  QTableWidget* table_ = nullptr;
  std::vector<std::string> backups_;
  std::vector<std::string> edsFiles_;
};

}  // namespace fieldset
