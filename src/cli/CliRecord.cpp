#include "cli/CliRecord.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>
#include <QStringList>
#include <charconv>
#include <cstdio>
#include <ostream>

#include "files/BackupFolder.h"
#include "files/EepromBackupFile.h"
#include "files/RackFileJson.h"
#include "link/ComPortMap.h"
#include "link/Operator.h"
#include "rack/RackApply.h"
#include "record/IoMap.h"
#include "record/ReportDocument.h"
#include "record/ReportHtml.h"
#include "record/WriteHistory.h"

namespace fieldset {

namespace {

// The backup a write, reset or restore of this run saved: its name starts
// with the run's date and time and ends with the port's name.
std::string BackupOfRun(const std::filesystem::path& folder, const std::string& device,
                        const LocalDateTime& t) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "eeprom-backup-%04d%02d%02d-%02d%02d%02d-", t.Year, t.Month, t.Day,
                t.Hour, t.Minute, t.Second);
  const std::string port = "-" + PortFileName(device);
  std::filesystem::path newest;
  std::filesystem::file_time_type newestTime{};
  for (const std::filesystem::path& file : BackupFilesIn(folder)) {
    const std::string name = file.filename().string();
    if (name.rfind(stamp, 0) != 0 || name.find(port) == std::string::npos) continue;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    if (!error && (newest.empty() || time >= newestTime)) {
      newest = file;
      newestTime = time;
    }
  }
  return newest.empty() ? std::string() : std::filesystem::absolute(newest).string();
}

}  // namespace

std::filesystem::path CliHistoryFile(const CliContext& context) {
  if (context.backupFolder.empty()) return DefaultHistoryFile();
  return context.backupFolder.parent_path() / "history.jsonl";
}

void RecordCliWrite(const CliWrite& write, const SharedState& state, CliContext& context) {
  const char* operation = write.command == "write"     ? HistoryWriteRack
                          : write.command == "reset"   ? HistoryReset
                          : write.command == "restore" ? HistoryRestore
                                                       : nullptr;
  if (operation == nullptr || write.listOnly) return;
  HistoryEntry entry;
  entry.Port = write.device;
  entry.Device = write.device;
  entry.NodeId = state.NodeId;
  entry.Application = state.SelectedApplication == Application::CANopen ? "CANopen" : "DeviceNet";
  entry.Operation = operation;
  entry.Result = write.done ? WriteOutcome::Done : WriteOutcome::Failed;
  if (!write.done) entry.Message = write.message.empty() ? "failed" : write.message;
  entry.Changes = write.changes;
  entry.BackupFile = BackupOfRun(write.backupFolder, write.device, context.now);
  if (write.done && !write.edsFile.empty()) entry.EdsFile = std::filesystem::absolute(write.edsFile).string();
  if (const std::string error = RecordWrite(CliHistoryFile(context), entry); !error.empty())
    context.err << "The history of writes is not kept: " << error << "\n";
}

int RunHistoryCommand(const std::vector<std::string>& args, CliContext& context) {
  QCommandLineParser parser;
  const QCommandLineOption node("node", "Only the writes to node N.", "N");
  const QCommandLineOption json("json", "A JSON array of the entries.");
  parser.addOptions({node, json});
  QStringList arguments{"fieldset-cli"};
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  std::optional<int> nodeId;
  bool usage = !parser.parse(arguments) || parser.positionalArguments().size() != 1;
  if (!usage && parser.isSet(node)) {
    const std::string text = parser.value(node).toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    usage = error != std::errc() || end != text.data() + text.size() || value < 0 || value > 127;
    nodeId = value;
  }
  if (usage) {
    context.err << "usage: fieldset-cli history [--node N] [--json]\n";
    return 2;
  }
  const HistoryRead read = ReadHistory(CliHistoryFile(context));
  for (const std::string& warning : read.Warnings) context.err << warning << "\n";
  context.out << HistoryText(read.Entries, nodeId, parser.isSet(json));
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

}  // namespace

int RunReportCommand(const std::vector<std::string>& args, CliContext& context) {
  QCommandLineParser parser;
  const QCommandLineOption format("format", "pdf, html or csv (the I/O map).", "FORMAT");
  const QCommandLineOption out("out", "The file to write.", "FILE");
  const QCommandLineOption paper("paper", "a4 (default) or letter.", "PAPER");
  parser.addOptions({format, out, paper});
  QStringList arguments{"fieldset-cli"};
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  const bool parsed = parser.parse(arguments);
  const QString kind = parser.value(format);
  const QString size = parser.isSet(paper) ? parser.value(paper) : "a4";
  if (!parsed || parser.positionalArguments().size() != 2 || !parser.isSet(out) ||
      (kind != "pdf" && kind != "html" && kind != "csv") || (size != "a4" && size != "letter")) {
    context.err
        << "usage: fieldset-cli report RACK.json --format pdf|html|csv --out FILE [--paper a4|letter]\n";
    return 2;
  }
  RackFileResult loaded = LoadRackFile(parser.positionalArguments()[1].toStdString());
  if (!loaded.rack) {
    context.err << loaded.error << "\n";
    return 2;
  }
  SharedState state;
  ResetAtStartup(state);
  ReportOperator op(context.err);
  const RackApplyResult applied = ApplyRackFile(state, *loaded.rack, RackTarget::Offline, op);
  if (!applied.Applied()) {
    context.err << applied.message << "\n";
    return applied.outcome == RackApplyResult::Outcome::BadRack ? 2 : 1;
  }
  const std::filesystem::path file = parser.value(out).toStdString();
  FileWriteResult written;
  if (kind == "csv") {
    written = WriteFileWhole(file, IoMapCsv(BuildIoMap(state)));
  } else {
    ReportFacts facts;
    facts.Date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
    facts.ProgramVersion = FIELDSET_VERSION;
    facts.ReadBack = "Offline: nothing written to a controller.";
    const std::string html = CommissioningReportHtml(state, facts);
    if (kind == "html") {
      written = WriteReportHtml(file, html);
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
      written.Error = "a PDF report needs the Qt Gui application";
    } else {
      written = WriteReportPdf(file, html, size == "letter" ? ReportPaper::Letter : ReportPaper::A4);
    }
  }
  if (!written.Ok) {
    context.err << written.Error << "\n";
    return 1;
  }
  context.out << file.string() << "\n";
  return 0;
}

}  // namespace fieldset
