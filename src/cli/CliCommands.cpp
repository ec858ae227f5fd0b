#include "cli/CliCommands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>
#include <ostream>
#include <system_error>

#include "base/EchoText.h"
#include "base/FileOutput.h"
#include "base/NumberText.h"
#include "base/SettingRanges.h"
#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenFinish.h"
#include "changes/ChangeQuestions.h"
#include "cli/CliHelp.h"
#include "cli/CliRecord.h"
#include "cli/MultiPortWrite.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "files/BackupFolder.h"
#include "files/EdsFolder.h"
#include "files/EepromBackupFile.h"
#include "files/RackFileJson.h"
#include "link/Connect.h"
#include "link/LoggingLink.h"
#include "link/OperationLog.h"
#include "link/RestoreOperation.h"
#include "modules/ChannelRanges.h"
#include "rack/RackApply.h"
#include "rack/RackCapture.h"
#include "rack/RackFinish.h"
#include "record/RecordState.h"
#include "shell/SessionSettings.h"

namespace fieldset {

namespace {

constexpr std::uint8_t kPort = 1;

enum Exit { kDone = 0, kFailed = 1, kUsage = 2 };

// Messages go to standard error as the windows word them; the questions are
// answered by the command line. On a terminal, progress is one line that
// each report rewrites; anywhere else (a pipe, a file) there is none.
class StreamOperator : public Operator {
 public:
  // What becomes of the change list a write shows before it writes.
  enum class ChangeList {
    Silent,       // --quiet: not shown, the write goes on
    BeforeWrite,  // on standard error, then the write goes on
    Only,         // diff and --dry-run: on standard output, and the write stops there
  };

  StreamOperator(std::ostream& err, bool keepOld, bool progress)
      : err_(err), keepOld_(keepOld), progress_(progress) {}
  void ShowChangeList(ChangeList mode, std::ostream& out) {
    listMode_ = mode;
    listOut_ = &out;
  }
  bool ConfirmChanges(const std::vector<std::string>& lines) override {
    listed_ = true;
    changes_ = lines.size();
    changeLines = lines;
    if (listMode_ == ChangeList::Silent) return true;
    EndProgressLine();
    if (!heading.empty()) *listOut_ << heading << "\n";
    for (const std::string& line : lines) *listOut_ << line << "\n";
    *listOut_ << std::flush;
    return listMode_ != ChangeList::Only;
  }
  bool ListOnly() const { return listMode_ == ChangeList::Only; }
  // The write reached its change list, which had `ChangeCount` lines.
  bool ChangesListed() const { return listed_; }
  std::size_t ChangeCount() const { return changes_; }
  void ShowMessage(const std::string& text, const std::string&, Icon) override {
    EndProgressLine();
    err_ << text << "\n";
  }
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string&,
                             Icon) override {
    EndProgressLine();
    err_ << text << "\n";
    if (!detail.empty()) err_ << detail << "\n";
  }
  bool AskYesNo(const std::string& text, const std::string&) override {
    EndProgressLine();
    err_ << text << " " << (keepOld_ ? "Yes" : "No") << "\n";
    return keepOld_;
  }
  bool AskOkCancel(const std::string&, const std::string&) override { return true; }
  void SetStatus(const std::string& text) override { status = text; }
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    if (!progress_) return;
    // Back to the start of the line and clear it, then the new state.
    err_ << "\r\x1b[K" << phase << ": " << done << " / " << total << " words" << std::flush;
    lineOpen_ = true;
  }
  // Clears the progress line, so what follows starts on a line of its own.
  void EndProgressLine() {
    if (!lineOpen_) return;
    err_ << "\r\x1b[K" << std::flush;
    lineOpen_ = false;
  }
  std::string status;
  // A line the change list starts with that is no change itself (the rack
  // file's node differs from the switches').
  std::string heading;
  // The change list the write showed and the backup it saved, for the
  // history of writes and the report.
  std::vector<std::string> changeLines;
  std::filesystem::path savedBackup;

 private:
  std::ostream& err_;
  bool keepOld_;
  bool progress_;
  bool lineOpen_ = false;
  ChangeList listMode_ = ChangeList::Silent;
  std::ostream* listOut_ = nullptr;
  bool listed_ = false;
  std::size_t changes_ = 0;
};

using BackupSaver = SaveBackupHook;

struct Failure {
  int code;
  std::string text;  // already printed when empty
};

// A finish that ended at its change list (diff, --dry-run) has done what it
// was asked; any other end but Done is a failure, already reported.
std::optional<Failure> FinishOutcome(FinishResult result) {
  if (result == FinishResult::Done || result == FinishResult::Cancelled) return std::nullopt;
  return Failure{kFailed, {}};
}

struct Options {
  std::vector<std::string> positional;
  std::optional<std::string> port, out, app, keepOld, edsFormat, log, backupDir, timeout, report;
  // Every --port given; write takes several.
  std::vector<std::string> ports;
  bool json = false;
  bool force = false;
  bool dryRun = false;
  bool quiet = false;
};

struct CliOptions {
  QCommandLineOption port{"port",
                          "The controller's serial device; write takes it once per controller and "
                          "writes them all at once.",
                          "DEVICE"};
  QCommandLineOption out{"out",
                         "eds, write: the folder the EDS file goes to (default: the current one); "
                         "backup: the backup file.",
                         "DIR|FILE"};
  QCommandLineOption app{"app", "The application layer scan, backup and reset read as (default: devicenet).",
                         "canopen|devicenet"};
  QCommandLineOption keepOld{"keep-old", "The answer to \"keep the old information?\" (default: yes).",
                             "yes|no"};
  QCommandLineOption json{"json", "scan prints the rack file of what the controller holds."};
  QCommandLineOption edsFormat{
      "eds-format",
      "eds and write: the EDS file for the controller's tools (default) or for strict "
      "CiA 306 / ODVA readers.",
      "controller|strict"};
  QCommandLineOption log{"log", "Saves the console log of this run to FILE.", "FILE"};
  QCommandLineOption timeout{"timeout",
                             "How long the controller may take to answer a line, in milliseconds "
                             "(default: 300, as in the windows); more for a slow adapter or a long cable.",
                             "MS"};
  QCommandLineOption backupDir{"backup-dir",
                               "The folder write, reset and restore save their EEPROM backups in (default: the "
                               "user's data folder, backups).",
                               "DIR"};
  QCommandLineOption force{"force", "restore writes the backup even into a different rack, node or application."};
  QCommandLineOption dryRun{"dry-run",
                            "write and restore print what they would change in the controller and "
                            "write nothing (no EDS file either)."};
  QCommandLineOption quiet{"quiet", "write and restore do not list the changes on standard error."};
  QCommandLineOption report{"report", "write: the folder the report and the I/O map go to.", "DIR"};
  QCommandLineOption format{"format", "report: pdf, html or csv (the I/O map).", "FORMAT"};
  QCommandLineOption paper{"paper", "report: a4 (default) or letter.", "PAPER"};
  QCommandLineOption node{"node", "history: only the writes to node N.", "N"};
  QCommandLineOption help{QStringList{"h", "help"}, "Shows this help."};
  QCommandLineOption version{"version", "Shows the version."};
};

// A time-out in whole milliseconds; ten minutes without an answer is a dead line.
std::optional<std::uint32_t> TimeoutMs(const std::string& text) {
  std::uint32_t ms = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, ms);
  if (text.empty() || error != std::errc() || at != end || !ranges::ConsoleTimeout.Holds(ms))
    return std::nullopt;
  return ms;
}

std::optional<std::string> Value(const QCommandLineParser& parser, const QCommandLineOption& option) {
  if (!parser.isSet(option)) return std::nullopt;
  return parser.value(option).toStdString();
}

// A rack file is as long as a rack file may be; standard input is held to
// the same bound.
constexpr std::size_t kLongestRackText = 1024 * 1024;

// "-" is the rack file on standard input, read once per run.
std::optional<RackFile> LoadRack(const std::string& path, CliContext& context) {
  if (path != "-") {
    RackFileResult result = LoadRackFile(path);
    if (!result.rack) context.err << result.error << "\n";
    return std::move(result.rack);
  }
  if (!context.standardInput) {
    std::string text;
    if (context.in != nullptr) {
      char buffer[4096];
      while (text.size() <= kLongestRackText && context.in->read(buffer, sizeof buffer).gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(context.in->gcount()));
    }
    context.standardInput = std::move(text);
  }
  if (context.standardInput->size() > kLongestRackText) {
    context.err << "standard input: the rack file is longer than 1 MiB\n";
    return std::nullopt;
  }
  RackFileResult result = ReadRackFile(*context.standardInput);
  if (!result.rack) context.err << "standard input: " << result.error << "\n";
  return std::move(result.rack);
}

void SelectApplication(SharedState& state, Application application) {
  LoadBaudRateText(state, Application::CANopen);
  LoadBaudRateText(state, application);
}

// A refusal names the rack file, as the windows' message does.
std::optional<Failure> ApplyRack(SharedState& state, const RackFile& rack, const std::string& path,
                                 RackTarget target, StreamOperator& op) {
  const RackApplyResult applied = ApplyRackFile(state, rack, target, op);
  if (applied.Applied()) return std::nullopt;
  return Failure{applied.outcome == RackApplyResult::Outcome::BadRack ? kUsage : kFailed,
                 EchoPath(path) + ": " + applied.message};
}

// The finish of the applied rack's application; online, it shows the changes
// first (FinishChangeList).
std::optional<Failure> RunFinish(SharedState& state, Console& console, StreamOperator& op, bool online,
                                 const std::filesystem::path& folder, const LocalDateTime& now,
                                 const std::optional<LocalDateTime>& edsTime, EdsFormat format,
                                 const BackupSaver& saveBackup = {}, ControllerReads* reads = nullptr) {
  const Application application = state.Session.SelectedApplication;
  FinishRequest request;
  request.Online = online;
  request.PortNumber = kPort;
  request.EdsFolder = folder;
  request.Now = now;
  request.EdsTime = edsTime;
  request.Format = format;
  request.SaveBackup = saveBackup;
  request.DescribeChanges = FinishChangeList(application);
  request.Reads = reads;
  return FinishOutcome(FinishRack(state, console, op, request));
}

int Finish(std::optional<Failure> failure, std::ostream& err) {
  if (!failure) return kDone;
  if (!failure->text.empty()) err << failure->text << "\n";
  return failure->code;
}

std::string StoredConfigurationText(const SharedState& state) {
  if (state.Eeprom.Validity == ImageValidity::Damaged) return "none (no valid image)";
  if (state.Eeprom.Validity == ImageValidity::Usable) return "kept";
  if (!state.Eeprom.StoredImageDamage.empty()) return "discarded (" + state.Eeprom.StoredImageDamage + ")";
  return "discarded (the modules changed)";
}

// scan --json: a rack file of what the controller holds, which write takes
// to clone it onto another controller with the same modules. What scan saw
// beyond the rack data goes under "controller", which the reader passes over.
void PrintScanJson(const SharedState& state, std::ostream& out, std::ostream& err) {
  RackFile rack = CaptureRackFile(state);
  rack.controller = RackControllerNotes{FirmwareText(state), TrimSpaces(BaudDisplayText(state)),
                                        state.Eeprom.Validity == ImageValidity::Damaged  ? "none"
                                        : state.Eeprom.Validity == ImageValidity::Usable ? "kept"
                                                                                         : "discarded"};
  const std::string text = RackFileJson(rack);
  out << text;
  const Application stored = state.Eeprom.StoredApplication == 0 ? Application::CANopen : Application::DeviceNet;
  if (state.Eeprom.Validity == ImageValidity::Usable && stored != state.Session.SelectedApplication)
    err << "The controller stores a " << (stored == Application::CANopen ? "CANopen" : "DeviceNet")
        << " configuration; scan --app " << (stored == Application::CANopen ? "canopen" : "devicenet")
        << " reads it\n";
  // The switches may hold what no rack file can (a node ID past the layer's
  // limit, the baud switch's initial mode): said, not hidden.
  if (const RackFileResult read = ReadRackFile(text); !read.rack)
    err << "This rack file cannot be written to a controller: " << read.error << "\n";
}

// Without a valid image nothing says which application the controller runs:
// the node ID and the baud rate are read as the one assumed.
std::string UnknownApplicationText(const SharedState& state) {
  return std::string("No valid configuration is stored, so the application is not known: read as ") +
         (state.Session.SelectedApplication == Application::CANopen ? "CANopen" : "DeviceNet") +
         "; pass --app canopen or --app devicenet\n";
}

void PrintScan(const SharedState& state, bool json, bool applicationUnknown, std::ostream& out,
               std::ostream& err) {
  if (json) {
    if (applicationUnknown) err << UnknownApplicationText(state);
    return PrintScanJson(state, out, err);
  }
  if (applicationUnknown) out << UnknownApplicationText(state);
  out << "Node ID: " << int(state.Rack.NodeId) << "\nBaud rate: " << TrimSpaces(BaudDisplayText(state))
      << "\nFirmware: " << FirmwareText(state) << "\nStored configuration: " << StoredConfigurationText(state) << "\n";
  for (int s = 0; s < state.Rack.SlotCount; ++s) {
    const SlotRecord& r = state.Rack.SlotTable[static_cast<std::size_t>(s)];
    const std::string model = r.ModuleCode == UnknownModule ? "" : state.Rack.SlotLabel[static_cast<std::size_t>(s)];
    out << "Slot " << s << ": " << (model.empty() ? "None" : model);
    if (!model.empty()) out << ", " << int(r.ChannelCount) << " channels";
    out << "\n";
    const ChannelRangePanel panel = ShowChannelRanges(state, s);
    if (!panel.HasFamily) continue;
    for (int row = 0; row < panel.Rows; ++row)
      out << "  CH " << row << ": "
          << TrimSpaces(panel.Items[static_cast<std::size_t>(panel.Selected[static_cast<std::size_t>(row)])])
          << "\n";
  }
}

// Without --app the stored image says which application the controller
// runs; the node switches are then decoded as that application sets them,
// from what Connect read, and the operation's reads name it so.
void AdoptStoredApplication(SharedState& state, ControllerReads& reads) {
  SelectConnectedApplication(state, ApplicationAfterConnect(state));
  if (reads.Identity) {
    reads.Identity->App = state.Session.SelectedApplication;
    reads.Identity->NodeId = state.Rack.NodeId;
  }
}

// Offline nothing may reach a controller: a port that never opens.
class OfflineLink : public SerialLink {
 public:
  PortOpenResult Open(std::uint8_t) override { return {PortOpenResult::Status::NotFound, "offline", {}}; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  void Write(const std::string&) override {}
  std::size_t BytesWaiting() override { return 0; }
  std::string ReadAll() override { return {}; }
  std::size_t OutputPending() override { return 0; }
  void ClearInput() override {}
  std::uint64_t NowMs() override { return 0; }
  void ProcessEvents() override {}
  void WaitForInput(std::uint64_t) override {}
};

// A strict EDS file whose texts had to change no longer says exactly what the
// rack file says: the person is told.
void TellStrictTextChange(const StreamOperator& op, std::ostream& err) {
  if (op.status.find(StrictTextNote) != std::string::npos) err << op.status << "\n";
}

// A folder the run will write into must take a new file. `make`: it is made
// now when missing (the EDS folder, as the multi-port write makes it);
// otherwise a missing one is judged by the folder it would be made in, so a
// run that fails leaves no empty folder behind. "" when it can.
std::string FolderProblem(const std::filesystem::path& folder, const char* what, bool make) {
  std::error_code error;
  if (make) std::filesystem::create_directories(folder, error);
  if (error) return EchoText(folder.string()) + ": the " + what + " cannot be made: " + error.message();
  std::filesystem::path existing = std::filesystem::absolute(folder, error);
  while (!existing.empty() && !std::filesystem::exists(existing, error) && existing != existing.parent_path())
    existing = existing.parent_path();
  const QFileInfo info(QString::fromStdString(existing.string()));
  if (!info.isDir())
    return EchoText(folder.string()) + ": the " + what + " is not a folder" +
           (existing == std::filesystem::absolute(folder, error) ? "" : " (" + EchoText(existing.string()) + " is not)");
  if (!info.isWritable()) return EchoText(folder.string()) + ": the " + what + " cannot be written to";
  return {};
}

// Every file a run that writes to the controller will write afterwards is
// checked before the first word goes to the controller: a configuration
// written, then a log or EDS file that cannot be, would report a finished
// write as failed.
std::string OutputProblem(const Options& o, const std::string& command, const std::filesystem::path& edsFolder,
                          const std::filesystem::path& backupFolder) {
  const bool writes = command == "write" || command == "reset" || command == "restore";
  if (command == "write" && !o.dryRun)
    if (std::string p = FolderProblem(edsFolder, "EDS folder", true); !p.empty()) return p;
  if (command == "write" && !o.dryRun && o.report)
    if (std::string p = FolderProblem(*o.report, "report folder", true); !p.empty()) return p;
  if (command == "report" && o.out && *o.out != "-") {
    const QFileInfo file(QString::fromStdString(*o.out));
    if (file.exists() && !file.isFile()) return EchoText(*o.out) + ": the report path is not a regular file";
    if (std::string p = FolderProblem(file.absolutePath().toStdString(), "report's folder", false); !p.empty())
      return p;
  }
  if (writes && !o.dryRun)
    if (std::string p = FolderProblem(backupFolder, "backup folder", false); !p.empty()) return p;
  for (const std::optional<std::string>& file : {o.log, command == "backup" ? o.out : std::nullopt}) {
    if (!file) continue;
    // A device, FIFO or folder is never replaced by a file; a link is
    // written through, so the file it names is the one judged.
    if (std::string p = OutputPathProblem(*file); !p.empty()) return p;
    std::error_code error;
    const QFileInfo target(QString::fromStdString(ResolveOutputPath(*file, error).string()));
    const QFileInfo folder(target.absolutePath());
    if (target.exists() ? !target.isWritable() : !(folder.isDir() && folder.isWritable()))
      return EchoPath(*file) + ": " + (file == o.log ? "the log" : "the backup") + " cannot be written there";
  }
  return {};
}

// Where this run's automatic backups go: --backup-dir, else the folder the
// caller names (tests), else the user's data folder.
std::filesystem::path BackupFolderOf(const Options& o, const CliContext& context) {
  if (o.backupDir) return *o.backupDir;
  return context.backupFolder.empty() ? DefaultBackupFolder() : context.backupFolder;
}

int NeedPort(const std::string& command, const Options& o, std::ostream& err) {
  if (o.port) return kDone;
  err << UsageErrorText(command, "--port DEVICE is needed.");
  return kUsage;
}

// The same write on every port at once, each port a run of its own; the
// rack file is judged once, before any port is opened.
int WriteToSeveralPorts(const Options& o, CliContext& context, const std::filesystem::path& folder) {
  if (const std::string apart = CheckPortsApart(o.ports); !apart.empty()) {
    context.err << apart << "\n";
    return kUsage;
  }
  const auto rack = LoadRack(o.positional[0], context);
  if (!rack) return kUsage;
  MultiPortWrite request;
  request.rackPath = o.positional[0];
  // Every port's run reads the same text the rack was judged by.
  if (request.rackPath == "-") request.rackText = *context.standardInput;
  request.ports = o.ports;
  request.edsFolder = folder;
  request.backupFolder = BackupFolderOf(o, context);
  request.log = o.log;
  request.keepOld = o.keepOld;
  request.edsFormat = o.edsFormat;
  request.dryRun = o.dryRun;
  request.quiet = o.quiet;
  request.timeout = o.timeout;
  if (o.report) request.reportFolder = *o.report;
  return RunMultiPortWrite(request, context);
}

}  // namespace

std::string CliUsage() {
  std::string text = "usage:\n";
  for (const CliCommandHelp& command : CliCommands()) text += std::string("  fieldset-cli ") + command.usage + "\n";
  return text +
         "  fieldset-cli help [COMMAND]\n"
         "  fieldset-cli --version\n"
         "A rack file given as - is read from standard input.\n"
         "write and restore list the changes to the controller on standard error before they write (not\n"
         "with --quiet); diff and --dry-run print them and write nothing. diff exits 0 when there are none,\n"
         "1 when there are.\n"
         "write to several ports writes them all at once; each port's lines start with \"DEVICE: \", and\n"
         "its EDS file, report and backups go to folders of its own (DIR/NAME), its log to FILE-NAME, NAME\n"
         "being the device path without /dev/ (\"/dev/ttyUSB0\": ttyUSB0).\n"
         "'fieldset-cli help COMMAND' (or COMMAND --help) says what a command does and lists its options.\n";
}

namespace {

// Where a result goes: standard output, once the progress line on the
// terminal is cleared, so the result is not printed over its remains.
std::ostream& ResultOut(StreamOperator& op, CliContext& context) {
  op.EndProgressLine();
  return context.out;
}

// The commands that talk to the controller, over `link` (logged or not).
int RunOnController(const std::string& command, const Options& o, SerialLink& link, SharedState& state,
                    StreamOperator& op, CliContext& context, const std::filesystem::path& folder,
                    const std::optional<EepromBackup>& restoring, const RecordOutput& record) {
  Console console(state.Link, link);
  if (context.stopSignal) console.SetStopCheck([&context] { return context.stopSignal() != 0; });
  std::ostream& err = context.err;
  const std::filesystem::path backupFolder = BackupFolderOf(o, context);
  // The backups write and reset take before they overwrite anything.
  const BackupSaver saveBackup = [&](const EepromBackup& backup) {
    BackupSaveResult saved = SaveEepromBackup(backup, backupFolder, PortFileName(*o.port));
    op.EndProgressLine();
    if (saved.Ok) {
      op.savedBackup = saved.Path;
      err << BackupSavedText(saved) << "\n";
      LogNote(link, BackupSavedText(saved));
    } else {
      LogNote(link, "EEPROM backup not saved: " + saved.Error);
    }
    return saved;
  };

  // Everything this run reads from the controller, read once: Connect's
  // reads are the backup and the "before" of the change list.
  ControllerReads reads;

  if (command == "reset") {
    // Connected first, so the backup names the controller: node,
    // application, firmware and rack.
    SelectApplication(state, o.app && *o.app == "canopen" ? Application::CANopen : Application::DeviceNet);
    if (Connect(state, console, op, kPort, &reads) != OperationResult::Done) return kFailed;
    if (!o.app) AdoptStoredApplication(state, reads);
    if (ResetEeprom(state, console, op, kPort, saveBackup, context.now, nullptr, &reads) != OperationResult::Done)
      return kFailed;
    if (Connect(state, console, op, kPort, &reads) != OperationResult::Done) {
      err << "The stored configuration is erased and verified; the Connect after it failed: " << op.status
          << "\n";
      return kDone;
    }
    ResultOut(op, context) << "The stored configuration is erased.\n";
    return kDone;
  }

  if (command == "report") {
    // What the controller holds, read now: the report says nothing the
    // history or an earlier run holds about it.
    SelectApplication(state, o.app && *o.app == "canopen" ? Application::CANopen : Application::DeviceNet);
    if (Connect(state, console, op, kPort, &reads) != OperationResult::Done) return kFailed;
    if (!o.app) AdoptStoredApplication(state, reads);
    if (!o.app && state.Eeprom.Validity == ImageValidity::Damaged) err << UnknownApplicationText(state);
    op.EndProgressLine();
    return WriteRecordOutput(ConfigurationForRecord(state), ReadOnlyReportFacts(*o.port, context.now), record,
                             context);
  }

  if (command == "scan") {
    SelectApplication(state, o.app && *o.app == "canopen" ? Application::CANopen : Application::DeviceNet);
    if (Connect(state, console, op, kPort, &reads) != OperationResult::Done) return kFailed;
    if (!o.app) AdoptStoredApplication(state, reads);
    const bool applicationUnknown = !o.app && state.Eeprom.Validity == ImageValidity::Damaged;
    op.EndProgressLine();
    PrintScan(state, o.json, applicationUnknown, context.out, err);
    return kDone;
  }

  if (command == "backup") {
    SelectApplication(state, o.app && *o.app == "canopen" ? Application::CANopen : Application::DeviceNet);
    if (Connect(state, console, op, kPort, &reads) != OperationResult::Done) return kFailed;
    if (!o.app) AdoptStoredApplication(state, reads);
    if (OpenControllerPort(link, op, kPort) != OperationResult::Done) return kFailed;
    EepromBackup backup;
    const bool read = BackupWholeEeprom(state, console, op, context.now, backup, &reads);
    link.Close();
    if (!read) return Finish(Failure{kFailed, "Timeout"}, err);
    const FileWriteResult written = WriteEepromBackupFile(*o.out, backup);
    if (!written.Ok) return Finish(Failure{kFailed, written.Error}, err);
    ResultOut(op, context) << *o.out << "\n";
    return kDone;
  }

  if (command == "restore") {
    SelectApplication(state, restoring->App);
    RestoreRequest request;
    request.PortNumber = kPort;
    request.Mismatch = o.force ? RackMismatch::Force : RackMismatch::Refuse;
    request.DescribeChanges = RestoreChangeList(*restoring);
    request.SaveBackup = o.dryRun ? BackupSaver{} : saveBackup;
    request.Now = context.now;
    request.Reads = &reads;
    const RestoreResult restored = RestoreEeprom(state, console, op, *restoring, request);
    // --dry-run: the list is printed, nothing more is sent.
    if (restored.Result == OperationResult::Cancelled && op.ListOnly()) return kDone;
    if (restored.Result != OperationResult::Done) {
      if (!BackupDifferences(*restoring, reads).empty() && !o.force)
        err << "restore writes into a different rack, node or application only with --force\n";
      return kFailed;
    }
    // Written and verified: that stands, whatever the Connect after it met.
    if (restored.ClosingConnect != OperationResult::Done) err << restored.ClosingFailure << "\n";
    ResultOut(op, context) << "The EEPROM is restored from " << o.positional[0] << ".\n";
    return kDone;
  }

  // write
  const auto rack = LoadRack(o.positional[0], context);
  if (!rack) return kUsage;
  SelectApplication(state, rack->application);
  if (Connect(state, console, op, kPort, &reads) != OperationResult::Done) return kFailed;
  // The switches name the node and the bit rate: a rack file made for
  // another node is written for the switches' (a rack cloned to another
  // controller), and the change list says so first.
  if (rack->nodeId != state.Rack.NodeId || rack->baudCode != state.Rack.BaudCode)
    op.heading = "The rack file is for node " + std::to_string(rack->nodeId) + ", baud code " +
                 std::to_string(rack->baudCode) + "; the controller's switches are set to node " +
                 std::to_string(state.Rack.NodeId) + ", baud code " + std::to_string(state.Rack.BaudCode) +
                 ": the configuration is written for node " + std::to_string(state.Rack.NodeId);
  if (auto f = ApplyRack(state, *rack, o.positional[0], RackTarget::Controller, op)) return Finish(f, err);
  const EdsFormat format = o.edsFormat ? *EdsFormatFromKey(*o.edsFormat) : EdsFormat::ControllerTools;
  const int code = Finish(RunFinish(state, console, op, true, folder, context.now, context.edsTime, format,
                                    o.dryRun || command == "diff" ? BackupSaver{} : saveBackup, &reads),
                          err);
  if (op.ListOnly()) {
    if (code != kDone) return code;
    return command == "diff" && op.ChangeCount() > 0 ? kFailed : kDone;
  }
  if (code == kDone) TellStrictTextChange(op, err);
  if (code == kDone) ResultOut(op, context) << RackEdsFile(state, folder).string() << "\n";
  // The record of a verified write; one that cannot be written is said, and
  // the write stands.
  if (code == kDone && o.report)
    if (const std::string failed =
            WriteRecordAfterWrite(state, *o.report, RackEdsFile(state, folder), op.savedBackup, *o.port, context);
        !failed.empty())
      err << "The configuration is written and verified; not written: " << failed << "\n";
  return code;
}

// What is wrong with the command line, for the usage error; "" when nothing is.
std::string UsageProblem(const std::string& command, const Options& o, const QCommandLineParser& parser,
                         const CliOptions& known) {
  const CliCommandHelp* help = FindCliCommand(command);
  if (help == nullptr)
    return command.empty() ? "No command given." : "Unknown command '" + EchoText(command) + "'.";
  // Every option given must be one the command takes.
  for (const QString& name : parser.optionNames()) {
    const std::string option = name.toStdString();
    if (option == "h" || option == "help" || option == "version") continue;
    if (!CommandTakes(*help, option)) return command + " takes no --" + EchoText(option) + ".";
  }
  const bool takesFile = command == "eds" || command == "write" || command == "diff" || command == "restore";
  const bool report = command == "report";
  if (report && o.positional.size() > 1) return "report takes one rack file at most.";
  if (report && o.port && !o.positional.empty())
    return "report takes a rack file or --port, not both.";
  if (report && !o.port && o.positional.empty()) return "report needs a rack file or --port DEVICE.";
  if (takesFile && o.positional.empty())
    return command + " needs " + (command == "restore" ? "the backup FILE." : "the rack file (RACK.json).");
  if (!report && o.positional.size() > (takesFile ? 1u : 0u))
    return "Unexpected argument '" + EchoText(o.positional[takesFile ? 1 : 0]) + "'.";
  if (o.app && *o.app != "canopen" && *o.app != "devicenet")
    return "--app is canopen or devicenet, not '" + EchoText(*o.app) + "'.";
  if (o.keepOld && *o.keepOld != "yes" && *o.keepOld != "no")
    return "--keep-old is yes or no, not '" + EchoText(*o.keepOld) + "'.";
  if (o.edsFormat && !EdsFormatFromKey(*o.edsFormat))
    return "--eds-format is controller or strict, not '" + EchoText(*o.edsFormat) + "'.";
  if (o.timeout && !TimeoutMs(*o.timeout))
    return "--timeout is a whole number of milliseconds from 1 to 600000, not '" + EchoText(*o.timeout) + "'.";
  if (o.ports.size() > 1 && command != "write") return command + " takes --port once.";
  if ((command == "backup" || report) && !o.out) return command + " needs --out FILE.";
  if (report) {
    const QString format = parser.value(known.format);
    const QString paper = parser.isSet(known.paper) ? parser.value(known.paper) : "a4";
    if (!parser.isSet(known.format)) return "report needs --format pdf, html or csv.";
    if (format != "pdf" && format != "html" && format != "csv")
      return "--format is pdf, html or csv, not '" + EchoText(format.toStdString()) + "'.";
    if (paper != "a4" && paper != "letter")
      return "--paper is a4 or letter, not '" + EchoText(paper.toStdString()) + "'.";
    if (format == "pdf" && *o.out == "-") return "A PDF report is not written to standard output: give --out FILE.";
  }
  if (command == "history" && parser.isSet(known.node)) {
    const std::string text = parser.value(known.node).toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 127)
      return "--node is a node ID from 0 to 127, not '" + EchoText(text) + "'.";
  }
  return {};
}

int RunCommand(const std::vector<std::string>& args, CliContext& context) {
  std::ostream& err = context.err;
  if (args.empty()) {
    err << UsageErrorText("", "No command given.");
    return kUsage;
  }
  // fieldset-cli help [COMMAND]
  if (args[0] == "help") {
    if (args.size() == 1) {
      context.out << CliUsage();
      return kDone;
    }
    const CliCommandHelp* help = args.size() == 2 ? FindCliCommand(args[1]) : nullptr;
    if (help == nullptr) {
      err << UsageErrorText("", args.size() == 2 ? "Unknown command '" + EchoText(args[1]) + "'."
                                                  : std::string("help takes one command."));
      return kUsage;
    }
    context.out << CommandHelpText(*help);
    return kDone;
  }
  CliOptions known;
  QCommandLineParser parser;
  parser.addOptions({known.port, known.out, known.app, known.keepOld, known.json, known.edsFormat, known.log,
                     known.timeout, known.backupDir, known.force, known.dryRun, known.quiet, known.report,
                     known.format, known.paper, known.node, known.help, known.version});
  QStringList arguments{"fieldset-cli"};
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  const bool parsed = parser.parse(arguments);
  const QStringList positional = parser.positionalArguments();
  const std::string command = positional.isEmpty() ? std::string() : positional[0].toStdString();
  if (parsed && parser.isSet(known.help)) {
    const CliCommandHelp* help = FindCliCommand(command);
    context.out << (help != nullptr ? CommandHelpText(*help) : CliUsage());
    return kDone;
  }
  if (parsed && parser.isSet(known.version)) {
    context.out << "fieldset-cli " << FIELDSET_VERSION << "\n";
    return kDone;
  }
  if (!parsed) {
    err << UsageErrorText(command, EscapeText(parser.errorText().toStdString()));
    return kUsage;
  }
  Options o;
  for (qsizetype i = 1; i < positional.size(); ++i) o.positional.push_back(positional[i].toStdString());
  o.port = Value(parser, known.port);
  for (const QString& port : parser.values(known.port)) o.ports.push_back(port.toStdString());
  o.out = Value(parser, known.out);
  o.app = Value(parser, known.app);
  o.keepOld = Value(parser, known.keepOld);
  o.edsFormat = Value(parser, known.edsFormat);
  o.log = Value(parser, known.log);
  o.backupDir = Value(parser, known.backupDir);
  o.timeout = Value(parser, known.timeout);
  o.report = Value(parser, known.report);
  o.json = parser.isSet(known.json);
  o.force = parser.isSet(known.force);
  o.dryRun = parser.isSet(known.dryRun);
  o.quiet = parser.isSet(known.quiet);
  if (const std::string problem = UsageProblem(command, o, parser, known); !problem.empty()) {
    err << UsageErrorText(command, problem);
    return kUsage;
  }
  if (command == "history")
    return RunHistoryCommand(parser.isSet(known.node) ? std::optional<int>(parser.value(known.node).toInt())
                                                      : std::nullopt,
                             o.json, context);
  const RecordOutput record{parser.value(known.format).toStdString(),
                            parser.value(known.paper) == "letter" ? ReportPaper::Letter : ReportPaper::A4,
                            o.out.value_or("")};
  if (command == "report" && !o.port) {
    const auto rack = LoadRack(o.positional[0], context);
    if (!rack) return kUsage;
    return RunOfflineReport(*rack, record, context);
  }
  const EdsFormat format = o.edsFormat ? *EdsFormatFromKey(*o.edsFormat) : EdsFormat::ControllerTools;
  const std::filesystem::path folder = CommandLineEdsFolder(o.out);

  SharedState state;
  SetConsoleTimeout(state, o.timeout ? *TimeoutMs(*o.timeout) : context.timeoutMs);
  StreamOperator op(err, !o.keepOld || *o.keepOld == "yes", context.progressToTerminal);
  // diff and --dry-run print the change list and stop before anything is
  // written; write and restore list it on standard error first.
  if (command == "diff" || o.dryRun)
    op.ShowChangeList(StreamOperator::ChangeList::Only, context.out);
  else if (!o.quiet)
    op.ShowChangeList(StreamOperator::ChangeList::BeforeWrite, err);

  if (command == "eds") {
    const auto rack = LoadRack(o.positional[0], context);
    if (!rack) return kUsage;
    if (auto f = ApplyRack(state, *rack, o.positional[0], RackTarget::Offline, op)) return Finish(f, err);
    OfflineLink noLink;
    Console console(state.Link, noLink);
    const int code =
        Finish(RunFinish(state, console, op, false, folder, context.now, context.edsTime, format), err);
    if (code == kDone) context.out << RackEdsFile(state, folder).string() << "\n";
    if (code == kDone) TellStrictTextChange(op, err);
    return code;
  }

  if (const int code = NeedPort(command, o, err)) return code;
  if (o.ports.size() > 1) return WriteToSeveralPorts(o, context, folder);
  // A backup is judged whole before the port is even opened.
  std::optional<EepromBackup> restoring;
  if (command == "restore") {
    EepromBackupFileResult read = ReadEepromBackupFile(o.positional[0]);
    if (!read.backup) {
      err << read.error << "\nNothing is written to the controller.\n";
      return kUsage;
    }
    restoring = std::move(read.backup);
  }
  {
    const std::filesystem::path backupFolder = BackupFolderOf(o, context);
    if (const std::string problem = OutputProblem(o, command, folder, backupFolder); !problem.empty()) {
      err << problem << "\nNothing is written to the controller.\n";
      return kFailed;
    }
  }
  std::unique_ptr<SerialLink> cable = context.openLink(*o.port);
  // The log of a run is saved whole, however long the run.
  ConsoleLog log(std::numeric_limits<std::size_t>::max());
  LoggingLink logging(*cable, log);
  SerialLink& link = o.log ? static_cast<SerialLink&>(logging) : *cable;
  int code = kFailed;
  {
    LoggedOperation logged(link, command);
    code = RunOnController(command, o, link, state, op, context, folder, restoring, record);
    RecordCliWrite({command, *o.port, op.ListOnly(), code == kDone, op.status, op.changeLines, op.savedBackup,
                    command == "write" ? RackEdsFile(state, folder) : std::filesystem::path()},
                   state, context);
    // diff's status 1 says the controller differs: its work is done.
    const bool differs = command == "diff" && code == kFailed && op.ChangesListed() && op.ChangeCount() > 0;
    // A signal that came after the work was done stopped nothing.
    const int stoppedBy = context.stopSignal && code != kDone ? context.stopSignal() : 0;
    logged.Outcome(stoppedBy != 0  ? "stopped by signal " + std::to_string(stoppedBy)
                   : code == kDone ? "done"
                   : differs       ? "done: " + std::to_string(op.ChangeCount()) + " changes"
                                   : "failed");
    if (stoppedBy != 0) code = 128 + stoppedBy;
  }
  op.EndProgressLine();
  if (o.log) {
    const FileWriteResult saved = log.Save(*o.log);
    // What the controller holds stands: a log lost afterwards is said, and
    // the run's status stays the write's own.
    if (!saved.Ok) {
      err << saved.Error << "\n";
      if (code == kDone && command != "write" && command != "reset" && command != "restore") code = kFailed;
    }
  }
  return code;
}

// Standard output carries results (`scan --json > rack.json`): a full disk
// under it is a failed run like a file that cannot be written, never "done".
int CheckedOutput(CliContext& context, int code) {
  errno = 0;
  context.out.flush();
  if (context.out) return code;
  const int error = errno;
  context.err << "fieldset-cli: standard output cannot be written: "
              << (error != 0 ? std::generic_category().message(error) : std::string("write error")) << "\n";
  return code == kDone ? kFailed : code;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, CliContext& context) {
  // Whatever goes wrong is said, with the usage error's status, and never
  // leaves as an exception (an abort without a word on the terminal).
  int code = kUsage;
  try {
    code = RunCommand(args, context);
  } catch (const std::bad_alloc&) {
    context.err << "fieldset-cli: out of memory\n";
  } catch (const std::exception& e) {
    context.err << "fieldset-cli: " << EscapeText(e.what()) << "\n";
  } catch (...) {
    context.err << "fieldset-cli: an unexpected error\n";
  }
  return CheckedOutput(context, code);
}

}  // namespace fieldset
