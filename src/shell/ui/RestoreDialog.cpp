/*
 * Builds the "Restore EEPROM" chooser: ListBackups reads every backup file in the given folders,
 * marks whether each holds a configuration, takes the port from the file name and sorts newest
 * first. The dialog shows that list as a read-only table with one row per backup and preselects a
 * row. Restore, a double-click or "Other File…" sets chosenFile_ and accepts, and Cancel rejects;
 * ChosenFile stays empty unless a file was taken.
 */
#include "shell/ui/RestoreDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "base/EchoText.h"
#include "files/BackupFolder.h"
#include "files/EepromBackupFile.h"
#include "widgets/ScreenFit.h"

namespace fieldset {

namespace {

// Column order of the table; kColumns is the count, sizing both the table and the per-row cell
// array.
enum Column { kDate, kNode, kApplication, kPort, kModules, kConfiguration, kFile, kColumns };

// Zero-pads each field to a fixed width, so month 3 becomes "03" and the year takes four digits.
QString DateText(const LocalDateTime& d) {
  return QString("%1-%2-%3 %4:%5:%6")
      .arg(d.Year, 4, 10, QChar('0'))
      .arg(d.Month, 2, 10, QChar('0'))
      .arg(d.Day, 2, 10, QChar('0'))
      .arg(d.Hour, 2, 10, QChar('0'))
      .arg(d.Minute, 2, 10, QChar('0'))
      .arg(d.Second, 2, 10, QChar('0'));
}

// Looks for the image marker word in block 0: a run that starts at or before Block0ImageAddress
// and reaches it counts if the upper 16 bits of that word equal 436.
bool Marked(const EepromBackup& backup) {
  for (const EepromRun& run : backup.Blocks) {
    if (run.Block != 0 || run.Address > Block0ImageAddress) continue;
    // Index of the marker word inside the run, at 4 address units per word; a run starting 8 below
    // gives k = 2, so it needs at least 3 words.
    const auto k = static_cast<std::size_t>((Block0ImageAddress - run.Address) / 4);
    if (k < run.Words.size() && run.Words[k] >> 16 == 436) return true;
  }
  return false;
}

// "eeprom-backup-20261213-063812-canopen-node5-ttyUSB0.json": "ttyUSB0"
// ("-2" and on, for a second backup in the same second, is not the port's).
std::string PortOfName(const std::filesystem::path& file) {
  // The lazy capture and the optional "-digits" group give "…-node5-ttyUSB0-2.json" the port
  // "ttyUSB0"; a name without "-node<n>-" yields an empty port.
  static const QRegularExpression pattern(R"(-node\d+-(.+?)(?:-\d+)?\.json$)");
  const auto match = pattern.match(QString::fromStdString(file.filename().string()));
  return match.hasMatch() ? match.captured(1).toStdString() : std::string{};
}

// Empty slots show as a dash so positions stay countable, e.g. "A, –, B".
QString Modules(const EepromBackup& backup) {
  QStringList names;
  for (const std::string& slot : backup.Slots)
    names << (slot.empty() ? QString("–") : QString::fromStdString(EchoText(slot)));
  return names.join(", ");
}

}  // namespace

std::vector<BackupListing> ListBackups(const std::vector<std::filesystem::path>& folders) {
  std::vector<BackupListing> found;
  for (const std::filesystem::path& folder : folders) {
    for (const std::filesystem::path& file : BackupFilesIn(folder)) {
      EepromBackupFileResult read = ReadEepromBackupFile(file);
      // Files that fail to read are left out silently rather than listed.
      if (!read.backup) continue;
      const bool marked = Marked(*read.backup);
      found.push_back({file, std::move(*read.backup), marked, PortOfName(file)});
    }
  }
  // Sort key from the creation time fields in order of weight, so tuple comparison orders by time.
  const auto key = [](const BackupListing& b) {
    const LocalDateTime& d = b.Backup.Created;
    return std::tuple(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
  };
  // Descending key gives newest first; backups created in the same second fall back to reverse
  // file-name order so the order is stable.
  std::sort(found.begin(), found.end(), [&](const BackupListing& a, const BackupListing& b) {
    if (key(a) != key(b)) return key(a) > key(b);
    return a.File.filename() > b.File.filename();
  });
  return found;
}

RestoreDialog::RestoreDialog(const std::filesystem::path& folder,
                             const std::optional<std::filesystem::path>& chosen, QWidget* parent)
    : QDialog(parent), folder_(folder), backups_(ListBackups(BackupFoldersToRead(folder))) {
  setObjectName("RestoreDialog");
  setWindowTitle("Restore EEPROM");
  setModal(true);

  heading_ = new QLabel(this);
  heading_->setObjectName("RestoreHeading");
  heading_->setWordWrap(true);
  heading_->setText(
      backups_.empty()
          ? QString("No backup in %1 yet. \"Other File…\" opens a backup kept elsewhere.")
                .arg(QString::fromStdString(folder.string()))
          : QString("Backups in %1, newest first. Choose the one to write back to the controller:")
                .arg(QString::fromStdString(folder.string())));

  table_ = new QTableWidget(static_cast<int>(backups_.size()), kColumns, this);
  table_->setObjectName("BackupList");
  table_->setAccessibleName("Backups");
  table_->setHorizontalHeaderLabels(
      {"Date", "Node", "Application", "Port", "Modules", "Configuration", "File"});
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  heading_->setBuddy(table_);
  // Defaults to the first row, the newest, unless a row below matches `chosen`.
  int selected = backups_.empty() ? -1 : 0;
  for (std::size_t r = 0; r < backups_.size(); ++r) {
    const BackupListing& b = backups_[r];
    const QString cells[kColumns] = {DateText(b.Backup.Created),
                                     QString::number(b.Backup.NodeId),
                                     b.Backup.App == Application::CANopen ? "CANopen" : "DeviceNet",
                                     QString::fromStdString(b.Port),
                                     Modules(b.Backup),
                                     b.HoldsConfiguration ? "stored" : "none (erased)",
                                     QString::fromStdString(b.File.filename().string())};
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setToolTip(c == kFile ? QString::fromStdString(b.File.string()) : cells[c]);
      table_->setItem(static_cast<int>(r), c, item);
    }
    std::error_code same;
    // The error_code overload keeps a missing or unreadable `chosen` from throwing; it then just
    // matches nothing.
    if (chosen && std::filesystem::equivalent(b.File, *chosen, same)) selected = static_cast<int>(r);
  }
  table_->resizeColumnsToContents();
  if (selected >= 0) table_->selectRow(selected);
  connect(table_, &QTableWidget::cellDoubleClicked, this, &RestoreDialog::TakeRow);

  restoreButton_ = new QPushButton("&Restore", this);
  restoreButton_->setObjectName("RestoreButton");
  restoreButton_->setEnabled(selected >= 0);
  otherButton_ = new QPushButton("&Other File…", this);
  otherButton_->setObjectName("OtherFileButton");
  cancelButton_ = new QPushButton("Cancel", this);
  cancelButton_->setObjectName("CancelButton");
  // Without auto-default a focused button would become the Enter target; this keeps Cancel as the
  // only default.
  for (QPushButton* button : {restoreButton_, otherButton_, cancelButton_}) button->setAutoDefault(false);
  // Restoring writes the controller: a reflex Enter must not.
  cancelButton_->setDefault(true);
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    // Restore needs both a current row and a real selection, since a current row can stay after
    // the selection is cleared.
    restoreButton_->setEnabled(table_->currentRow() >= 0 && !table_->selectedItems().isEmpty());
  });
  connect(restoreButton_, &QPushButton::clicked, this, &RestoreDialog::TakeRow);
  connect(otherButton_, &QPushButton::clicked, this, &RestoreDialog::ChooseOtherFile);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(otherButton_);
  buttons->addStretch(1);
  buttons->addWidget(restoreButton_);
  buttons->addWidget(cancelButton_);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(heading_);
  whole->addWidget(table_, 1);
  whole->addLayout(buttons);

  const QFontMetrics metrics(font());
  int width = 0;
  for (int c = 0; c < kColumns; ++c) width += table_->columnWidth(c);
  // Width is the columns' total plus 60, kept between 60 and 110 average characters; height is
  // rows + 6 lines, kept to 10..20 lines, so 3 backups give 10 lines and 30 give 20.
  ResizeAndFitOnScreen(
      this, QSize(std::clamp(width + 60, 60 * metrics.averageCharWidth(), 110 * metrics.averageCharWidth()),
                  std::clamp(static_cast<int>(backups_.size()) + 6, 10, 20) * metrics.lineSpacing()));
  table_->setFocus();
}

void RestoreDialog::TakeRow() {
  const int row = table_->currentRow();
  // currentRow is -1 when nothing is current; the check also guards any row past the list.
  if (row < 0 || row >= static_cast<int>(backups_.size())) return;
  chosenFile_ = backups_[static_cast<std::size_t>(row)].File;
  accept();
}

void RestoreDialog::ChooseOtherFile() {
  // Opens in the backup folder when it exists, otherwise the home folder.
  const QString start = QDir(QString::fromStdString(folder_.string())).exists()
                            ? QString::fromStdString(folder_.string())
                            : QDir::homePath();
  const QString file =
      QFileDialog::getOpenFileName(this, "Restore EEPROM", start, "EEPROM backups (*.json);;All files (*)");
  // An empty name means the file dialog was cancelled; this dialog stays open.
  if (file.isEmpty()) return;
  // Built from the wide string so characters outside the local narrow encoding survive.
  chosenFile_ = std::filesystem::path(file.toStdWString());
  accept();
}

}  // namespace fieldset
