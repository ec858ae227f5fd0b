/*
 * Adds the record actions to the main window's menus: I/O map export, report export and printing
 * in the File menu, and a history dialog in the hardware menu. The report's facts come from the
 * shared state, the EDS folder and the newest matching entry of the write history file. Each
 * action is a lambda holding the window pointer, with the window as connection context. The File
 * menu re-enables its three actions each time it opens. HistoryWindow reads the history file,
 * lists entries newest first filtered by node, and keeps each row's backup and EDS path in vectors
 * indexed like the table rows.
 */
#include "shell/ui/RecordActions.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>
#include <set>
#include <sstream>

#include "canopen/CanopenEdsWriter.h"
#include "devicenet/DeviceNetEds.h"
#include "record/IoMap.h"
#include "record/RecordState.h"
#include "record/WriteHistory.h"
#include "shell/ui/MainWindow.h"

namespace fieldset {

namespace {

// Anything other than CANopen counts as DeviceNet; the text is matched against each history
// entry's Application field.
std::string ApplicationText(Application app) {
  return app == Application::CANopen ? "CANopen" : "DeviceNet";
}

std::string ReportHtmlOf(MainWindow& window) {
  return CommissioningReportHtml(ConfigurationForRecord(window.state()), ReportFactsOf(window));
}

// Success names the file in the status line; failure sets a "not saved" status and shows the error
// in a warning box titled with what.
void Tell(MainWindow& window, const FileWriteResult& result, const std::string& what,
          const std::filesystem::path& file) {
  if (result.Ok) {
    window.op().SetStatus(what + " saved to " + file.string());
  } else {
    window.op().SetStatus(what + " not saved");
    window.op().ShowMessage(result.Error, what, Operator::Icon::Warning);
  }
}

QString Start(MainWindow& window, const char* name) {
  return QString::fromStdString((window.EdsFolder / name).string());
}

}  // namespace

ReportFacts ReportFactsOf(MainWindow& window) {
  const SharedState& state = window.state();
  ReportFacts facts;
  facts.Date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
  facts.ProgramVersion = FIELDSET_VERSION;
  // The EDS file name depends on the application: CANopen's from the node ID, DeviceNet's from the
  // whole state.
  const std::filesystem::path eds = window.EdsFolder / (state.Session.SelectedApplication == Application::CANopen
                                                            ? CanopenEdsFileName(state.Rack.NodeId)
                                                            : DeviceNetEdsFileName(state));
  std::error_code error;
  // The error_code form turns an unreadable path into false instead of an exception, so the EDS
  // fields then stay empty.
  if (std::filesystem::exists(eds, error)) {
    facts.EdsFile = std::filesystem::absolute(eds).string();
    facts.EdsSha256 = FileSha256(eds);
  }
  facts.ReadBack = state.Session.OfflineMode ? "Offline: nothing written to a controller." : "";
  // Offline, or with no history file, the facts end here with no port, backup or read-back from a
  // controller.
  if (window.HistoryFile.empty() || state.Session.OfflineMode) return facts;
  const HistoryRead read = ReadHistory(window.HistoryFile);
  // Scans from the end so the newest entry for this node and application wins; the first match
  // breaks the loop.
  for (auto it = read.Entries.rbegin(); it != read.Entries.rend(); ++it) {
    if (it->NodeId != state.Rack.NodeId || it->Application != ApplicationText(state.Session.SelectedApplication))
      continue;
    facts.Port = it->Port + (it->Device.empty() ? "" : " (" + it->Device + ")");
    facts.BackupFile = it->BackupFile;
    // A Done write reports a matched read back with operation and time; any other outcome gives
    // its text and the entry's message.
    facts.ReadBack = it->Result == WriteOutcome::Done
                         ? std::string("Every word written was read back and matched (") + it->Operation +
                               ", " + it->Time + ")."
                         : std::string("The last write ") + WriteOutcomeText(it->Result) + " (" +
                               it->Operation + ", " + it->Time + "): " + it->Message;
    break;
  }
  return facts;
}

FileWriteResult ExportIoMapTo(MainWindow& window, const std::filesystem::path& file) {
  return WriteFileWhole(file, IoMapCsv(BuildIoMap(ConfigurationForRecord(window.state()))));
}

FileWriteResult ExportReportTo(MainWindow& window, const std::filesystem::path& file, ReportPaper paper) {
  const std::string html = ReportHtmlOf(window);
  // The format follows the file name, not the chosen filter: a PDF name gets PDF on the given
  // paper, anything else HTML, where paper is unused.
  return IsPdfName(file) ? WriteReportPdf(file, html, paper) : WriteReportHtml(file, html);
}

void AddRecordFileActions(QMenu& file, MainWindow& window) {
  MainWindow* w = &window;
  QAction* map = file.addAction("Export I/O Map…");
  map->setObjectName("ExportIoMap");
  // With w as context object the connection ends when the window is destroyed.
  QObject::connect(map, &QAction::triggered, w, [w] {
    const QString chosen =
        QFileDialog::getSaveFileName(w, "Export I/O Map", Start(*w, "io-map.csv"), "CSV files (*.csv)");
    if (chosen.isEmpty()) return;
    const std::filesystem::path path(chosen.toStdString());
    Tell(*w, ExportIoMapTo(*w, path), "I/O map", path);
  });
  QAction* report = file.addAction("Export Report…");
  report->setObjectName("ExportReport");
  QObject::connect(report, &QAction::triggered, w, [w] {
    const QString a4 = "PDF, A4 (*.pdf)", letter = "PDF, Letter (*.pdf)", html = "HTML (*.html *.htm)";
    // Starts at A4; getSaveFileName writes the chosen filter back, and only the Letter filter
    // gives Letter paper.
    QString filter = a4;
    const QString chosen = QFileDialog::getSaveFileName(w, "Export Report", Start(*w, "report.pdf"),
                                                        a4 + ";;" + letter + ";;" + html, &filter);
    if (chosen.isEmpty()) return;
    const std::filesystem::path path(chosen.toStdString());
    Tell(*w, ExportReportTo(*w, path, filter == letter ? ReportPaper::Letter : ReportPaper::A4), "Report",
         path);
  });
  QAction* print = file.addAction("Print Report…");
  print->setObjectName("PrintReport");
  QObject::connect(print, &QAction::triggered, w, [w] {
    QPrinter printer;
    QPrintDialog dialog(&printer, w);
    // A cancelled print dialog prints nothing and leaves the status alone.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintReport(printer, ReportHtmlOf(*w));
    w->op().SetStatus("Report printed");
  });
  // A configuration is known after Connect, Open Rack or an offline save.
  QObject::connect(&file, &QMenu::aboutToShow, w, [w, map, report, print] {
    // Recomputed each time the menu opens, so the actions follow RackKnown and Busy without any
    // other signal.
    const bool known = w->state().Rack.RackKnown && !w->state().Operation.Busy;
    for (QAction* action : {map, report, print}) action->setEnabled(known);
  });
}

void AddHistoryAction(QMenu& hardware, MainWindow& window) {
  MainWindow* w = &window;
  QAction* history = hardware.addAction("History…");
  history->setObjectName("HistoryButton");
  QObject::connect(history, &QAction::triggered, w, [w] {
    // Parented to the window but shown modeless and deleted on close, so several history windows
    // can be open at once.
    auto* dialog = new HistoryWindow(*w, w);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  });
}

HistoryWindow::HistoryWindow(MainWindow& window, QWidget* parent) : QDialog(parent), window_(window) {
  setObjectName("HistoryWindow");
  setWindowTitle("History of Writes");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel("Node:");
  label->setObjectName("HistoryNodeLabel");
  top->addWidget(label);
  nodeFilter_ = new QComboBox;
  nodeFilter_->setObjectName("HistoryNodeFilter");
  top->addWidget(nodeFilter_);
  top->addStretch();
  layout->addLayout(top);
  // Eight columns, in the order of the cells Fill writes.
  table_ = new QTableWidget(0, 8);
  table_->setObjectName("HistoryTable");
  table_->setHorizontalHeaderLabels(
      {"Time", "Node", "Application", "Operation", "Result", "Port", "Backup", "EDS file"});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_);
  auto* buttons = new QHBoxLayout;
  auto* restore = new QPushButton("Restore this backup");
  restore->setObjectName("RestoreThisBackup");
  auto* eds = new QPushButton("Show EDS file");
  eds->setObjectName("ShowEdsFile");
  auto* close = new QPushButton("Close");
  close->setObjectName("CloseHistory");
  buttons->addWidget(restore);
  buttons->addWidget(eds);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(restore, &QPushButton::clicked, this, &HistoryWindow::RestoreSelectedBackup);
  connect(eds, &QPushButton::clicked, this, &HistoryWindow::ShowSelectedEdsFile);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // Changing the node only refills the table; the node list is rebuilt by Reload.
  connect(nodeFilter_, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
  resize(900, 400);
  Reload();
}

void HistoryWindow::Reload() {
  const HistoryRead read = ReadHistory(window_.HistoryFile);
  std::set<int> nodes;
  for (const HistoryEntry& e : read.Entries) nodes.insert(e.NodeId);
  // Blocked while the combo box is rebuilt so clearing and adding items run no Fill per item; the
  // single Fill below follows, with the filter back at All nodes.
  const QSignalBlocker blocker(nodeFilter_);
  nodeFilter_->clear();
  nodeFilter_->addItem("All nodes", -1);
  for (int node : nodes) nodeFilter_->addItem(QString::number(node), node);
  Fill();
  for (const std::string& warning : read.Warnings) window_.op().SetStatus(warning);
}

void HistoryWindow::Fill() {
  // Re-reads the file on every refill, so the table matches the file as it is now.
  const HistoryRead read = ReadHistory(window_.HistoryFile);
  const int node = nodeFilter_->currentData().toInt();
  table_->setRowCount(0);
  backups_.clear();
  edsFiles_.clear();
  // The newest write first: it is the one asked about.
  for (auto it = read.Entries.rbegin(); it != read.Entries.rend(); ++it) {
    // The All nodes item carries -1, which passes every entry.
    if (node >= 0 && it->NodeId != node) continue;
    const int row = table_->rowCount();
    table_->insertRow(row);
    std::string result = WriteOutcomeText(it->Result);
    if (!it->Message.empty()) result += ": " + it->Message;
    // The device is appended only when present and different from the port, e.g. port COM3 with
    // device COM3 shows just COM3.
    const std::string port =
        it->Port + (it->Device.empty() || it->Device == it->Port ? "" : " (" + it->Device + ")");
    const std::string cells[] = {it->Time,
                                 std::to_string(it->NodeId),
                                 it->Application,
                                 it->Operation,
                                 result,
                                 port,
                                 std::filesystem::path(it->BackupFile).filename().string(),
                                 std::filesystem::path(it->EdsFile).filename().string()};
    for (int c = 0; c < 8; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
      // The result cell's tooltip lists the entry's changes, one per line, with the last newline
      // trimmed.
      if (c == 4 && !it->Changes.empty()) {
        QString tip;
        for (const std::string& change : it->Changes) tip += QString::fromStdString(change) + "\n";
        item->setToolTip(tip.trimmed());
      }
      if (c == 6) item->setToolTip(QString::fromStdString(it->BackupFile));
      if (c == 7) item->setToolTip(QString::fromStdString(it->EdsFile + "\nSHA-256 " + it->EdsSha256));
      table_->setItem(row, c, item);
    }
    // Pushed in row insertion order, so a row index picks its backup and EDS path; the table has
    // no sorting, which keeps them aligned.
    backups_.push_back(it->BackupFile);
    edsFiles_.push_back(it->EdsFile);
  }
  // Row 0 is the newest shown write, so it starts selected.
  if (table_->rowCount() > 0) table_->selectRow(0);
}

void HistoryWindow::RestoreSelectedBackup() {
  const int row = table_->currentRow();
  if (row < 0 || row >= static_cast<int>(backups_.size())) return;
  if (backups_[static_cast<std::size_t>(row)].empty()) {
    window_.op().ShowMessage("This write took no backup.", "History", Operator::Icon::Information);
    return;
  }
  window_.RestoreEepromFrom(backups_[static_cast<std::size_t>(row)]);
  // Reloaded after the restore so the list and node filter show the history file as it then is.
  Reload();
}

void HistoryWindow::ShowSelectedEdsFile() {
  const int row = table_->currentRow();
  if (row < 0 || row >= static_cast<int>(edsFiles_.size())) return;
  const std::string& file = edsFiles_[static_cast<std::size_t>(row)];
  std::ifstream in(file, std::ios::binary);
  // An empty name simply fails to open; the message then says no EDS file was written, otherwise
  // that the file is gone.
  if (file.empty() || !in) {
    window_.op().ShowMessage(file.empty() ? "This write wrote no EDS file." : file + ": the file is gone.",
                             "History", Operator::Icon::Information);
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // No parent: a separate top-level window that deletes itself when closed.
  auto* view = new QPlainTextEdit;
  view->setObjectName("EdsFileText");
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setReadOnly(true);
  view->setWindowTitle(QString::fromStdString(file));
  // EDS files are Latin-1.
  view->setPlainText(QString::fromLatin1(text.str().data(), static_cast<qsizetype>(text.str().size())));
  view->resize(700, 500);
  view->show();
}

}  // namespace fieldset
