/*
 * Records fieldset-cli's writes and writes its reports. RecordCliWrite turns the outcome of a
 * write, reset or restore into one history entry in the file CliHistoryFile picks, and
 * RunHistoryCommand reads that same file back. WriteRecordOutput is the only place a report or I/O
 * map is rendered and saved. RunOfflineReport feeds it a state built from a rack file,
 * ReadOnlyReportFacts supplies the facts for a controller that was only read, and
 * WriteRecordAfterWrite calls it twice after a verified write. The PDF is made from the same HTML
 * text that the html format writes.
 */
#include "cli/CliRecord.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>
#include <QStringList>
#include <charconv>
#include <cstdio>
#include <ostream>
#include <utility>

#include "files/BackupFolder.h"
#include "files/EepromBackupFile.h"
#include "files/RackFileJson.h"
#include "link/ComPortMap.h"
#include "link/Operator.h"
#include "rack/RackApply.h"
#include "record/IoMap.h"
#include "record/ReportDocument.h"
#include "record/RecordState.h"
#include "record/ReportHtml.h"
#include "record/WriteHistory.h"

namespace fieldset {

// With a backup folder set, the history sits in that folder's parent: a backupFolder of
// /data/fieldset/backups gives /data/fieldset/history.jsonl.
std::filesystem::path CliHistoryFile(const CliContext& context) {
  if (context.backupFolder.empty()) return DefaultHistoryFile();
  return context.backupFolder.parent_path() / "history.jsonl";
}

void RecordCliWrite(const CliWrite& write, const SharedState& state, CliContext& context) {
  // Any other command has no operation and is not recorded; listOnly (diff, --dry-run) is skipped
  // too, because nothing reached the controller.
  const char* operation = write.command == "write"     ? HistoryWriteRack
                          : write.command == "reset"   ? HistoryReset
                          : write.command == "restore" ? HistoryRestore
                                                       : nullptr;
  if (operation == nullptr || write.listOnly) return;
  HistoryEntry entry;
  entry.Port = write.device;
  entry.Device = write.device;
  entry.NodeId = state.Rack.NodeId;
  // Any application other than CANopen is recorded as "DeviceNet".
  entry.Application = state.Session.SelectedApplication == Application::CANopen ? "CANopen" : "DeviceNet";
  entry.Operation = operation;
  entry.Result = write.done ? WriteOutcome::Done : WriteOutcome::Failed;
  // A failure that left no status message is still recorded with the text "failed", so a failed
  // entry never has an empty reason.
  if (!write.done) entry.Message = write.message.empty() ? "failed" : write.message;
  entry.Changes = write.changes;
  // Paths are made absolute against the current directory, so the entry still finds its files when
  // the history is read from another directory; the backup is kept even for a failed run, but the
  // EDS file only when the run is done.
  if (!write.backupFile.empty()) entry.BackupFile = std::filesystem::absolute(write.backupFile).string();
  if (write.done && !write.edsFile.empty()) entry.EdsFile = std::filesystem::absolute(write.edsFile).string();
  // The error is only printed and nothing is returned, so a history that cannot be written never
  // changes the run's exit status.
  if (const std::string error = RecordWrite(CliHistoryFile(context), entry); !error.empty())
    context.err << "The history of writes is not kept: " << error << "\n";
}

// Read warnings go to standard error before the listing, and the status is 0 even when there are
// warnings; HistoryText does the filtering by node and the JSON form.
int RunHistoryCommand(std::optional<int> node, bool json, CliContext& context) {
  const HistoryRead read = ReadHistory(CliHistoryFile(context));
  for (const std::string& warning : read.Warnings) context.err << warning << "\n";
  context.out << HistoryText(read.Entries, node, json);
  return 0;
}

namespace {

// What applying a rack file tells the person goes to standard error; it asks nothing.
class ReportOperator : public Operator {
 public:
  explicit ReportOperator(std::ostream& err) : err_(err) {}
  void ShowMessage(const std::string& text, const std::string&, Icon) override { err_ << text << "\n"; }
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
  bool AskOkCancel(const std::string&, const std::string&) override { return true; }
  void SetStatus(const std::string&) override {}
  bool ConfirmChanges(const std::vector<std::string>&) override { return false; }

 private:
  std::ostream& err_;
};

// Year-month-day and hours:minutes, zero-padded and without seconds; the 40-byte buffer is far
// larger than the 16 characters this normally needs.
std::string ReportDate(const LocalDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute);
  return text;
}

}  // namespace

int WriteRecordOutput(const SharedState& state, const ReportFacts& facts, const RecordOutput& output,
                      CliContext& context) {
  // With "-" the text goes to standard output whatever the format, and nothing is saved to a file.
  const bool toStdout = output.out == "-";
  const std::filesystem::path file = output.out;
  std::string text;
  FileWriteResult written;
  if (output.format == "csv") {
    text = IoMapCsv(BuildIoMap(state));
  } else {
    text = CommissioningReportHtml(state, facts);
  }
  if (toStdout) {
    context.out << text << std::flush;
    // Checked after the flush, so a write lost to a closed pipe or a full disk gives status 1
    // instead of 0.
    if (!context.out) {
      context.err << "standard output: the report cannot be written\n";
      return 1;
    }
    return 0;
  }
  if (output.format == "csv") {
    written = WriteFileWhole(file, text);
  } else if (output.format == "html") {
    written = WriteReportHtml(file, text);
  } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    written.Error = "a PDF report needs the Qt Gui application";
  } else {
    written = WriteReportPdf(file, text, output.paper);
  }
  if (!written.Ok) {
    context.err << written.Error << "\n";
    return 1;
  }
  // The path is printed only after a successful write, so standard output lists just the files
  // that exist.
  context.out << file.string() << "\n";
  return 0;
}

int RunOfflineReport(const RackFile& rack, const RecordOutput& output, CliContext& context) {
  SharedState state;
  // A fresh state, reset as at startup, keeps anything from an earlier run out of the offline
  // record.
  ResetAtStartup(state);
  ReportOperator op(context.err);
  const RackApplyResult applied = ApplyRackFile(state, rack, RackTarget::Offline, op);
  if (!applied.Applied()) {
    context.err << applied.message << "\n";
    // BadRack returns 2, the exit status for a bad rack file, and any other refusal returns 1; the
    // Port fact stays unset because no controller is involved.
    return applied.outcome == RackApplyResult::Outcome::BadRack ? 2 : 1;
  }
  ReportFacts facts;
  facts.Date = ReportDate(context.now);
  facts.ProgramVersion = FIELDSET_VERSION;
  facts.ReadBack = "Offline: nothing written to a controller.";
  return WriteRecordOutput(state, facts, output, context);
}

ReportFacts ReadOnlyReportFacts(const std::string& device, const LocalDateTime& now) {
  ReportFacts facts;
  facts.Date = ReportDate(now);
  facts.ProgramVersion = FIELDSET_VERSION;
  facts.Port = device;
  facts.ReadBack = "Read from the controller in this operation; nothing was written to it.";
  return facts;
}

// For edsFile out/COPn5.eds and folder rep, this writes rep/COPn5-report.pdf and
// rep/COPn5-io-map.csv, both on A4.
std::string WriteRecordAfterWrite(const SharedState& state, const std::filesystem::path& folder,
                                  const std::filesystem::path& edsFile, const std::filesystem::path& backup,
                                  const std::string& device, CliContext& context) {
  ReportFacts facts;
  facts.Date = ReportDate(context.now);
  facts.ProgramVersion = FIELDSET_VERSION;
  facts.Port = device;
  facts.EdsFile = std::filesystem::absolute(edsFile).string();
  facts.EdsSha256 = FileSha256(edsFile);
  if (!backup.empty()) facts.BackupFile = std::filesystem::absolute(backup).string();
  facts.ReadBack = "Every word written was read back and matched.";
  const std::string stem = edsFile.stem().string();
  const SharedState configuration = ConfigurationForRecord(state);
  std::string problems;
  // Both files are attempted even when the first one fails; the paths that failed are joined with
  // ", ", and WriteRecordOutput has already printed each reason.
  for (const auto& [format, name] : {std::pair{"pdf", "-report.pdf"}, std::pair{"csv", "-io-map.csv"}}) {
    const std::filesystem::path file = folder / (stem + name);
    if (WriteRecordOutput(configuration, facts, {format, ReportPaper::A4, file.string()}, context) != 0)
      problems += (problems.empty() ? "" : ", ") + file.string();
  }
  return problems;
}

}  // namespace fieldset
