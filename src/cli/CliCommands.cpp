#include "cli/CliCommands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>

#include "base/EchoText.h"
#include "base/NumberText.h"
#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenFinish.h"
#include "canopen/CanopenLoad.h"
#include "changes/ChangeQuestions.h"
#include "cli/BackupFolder.h"
#include "cli/EepromBackupFile.h"
#include "cli/InputFile.h"
#include "cli/RackFile.h"
#include "devicenet/AssemblyEditor.h"
#include "devicenet/ConnectionSettings.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "link/BuildEds.h"
#include "link/Connect.h"
#include "link/LoggingLink.h"
#include "link/OperationLog.h"
#include "link/RestoreOperation.h"
#include "modules/ChannelRanges.h"
#include "modules/OfflineSetting.h"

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
    if (listMode_ == ChangeList::Silent) return true;
    EndProgressLine();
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
  std::optional<std::string> port, out, app, keepOld, edsFormat, log, backupDir;
  bool json = false;
  bool force = false;
  bool dryRun = false;
  bool quiet = false;
};

struct CliOptions {
  QCommandLineOption port{"port", "The controller's serial device.", "DEVICE"};
  QCommandLineOption out{"out",
                         "eds, write: the folder the EDS file goes to (default: the current one); "
                         "backup: the backup file.",
                         "DIR|FILE"};
  QCommandLineOption app{"app", "The application layer scan reads as (default: devicenet).",
                         "canopen|devicenet"};
  QCommandLineOption keepOld{"keep-old", "The answer to \"keep the old information?\" (default: yes).",
                             "yes|no"};
  QCommandLineOption json{"json", "scan prints JSON."};
  QCommandLineOption edsFormat{
      "eds-format",
      "eds and write: the EDS file for the controller's tools (default) or for strict "
      "CiA 306 / ODVA readers.",
      "controller|strict"};
  QCommandLineOption log{"log", "Saves the console log of this run to FILE.", "FILE"};
  QCommandLineOption backupDir{"backup-dir",
                               "The folder write and reset save their EEPROM backups in (default: the "
                               "user's data folder, backups).",
                               "DIR"};
  QCommandLineOption force{"force", "restore writes the backup even into a different rack."};
  QCommandLineOption dryRun{"dry-run",
                            "write and restore print what they would change in the controller and "
                            "write nothing (no EDS file either)."};
  QCommandLineOption quiet{"quiet", "write and restore do not list the changes on standard error."};
  QCommandLineOption help{QStringList{"h", "help"}, "Shows this help."};
  QCommandLineOption version{"version", "Shows the version."};
};

std::optional<std::string> Value(const QCommandLineParser& parser, const QCommandLineOption& option) {
  if (!parser.isSet(option)) return std::nullopt;
  return parser.value(option).toStdString();
}

std::optional<RackFile> LoadRack(const std::string& path, std::ostream& err) {
  const InputFileResult file = ReadInputFile(path, "a rack file");
  if (!file.bytes) {
    err << file.error << "\n";
    return std::nullopt;
  }
  const RackFileResult result = ReadRackFile(*file.bytes);
  if (!result.rack) err << EscapeText(path) << ": " << result.error << "\n";
  return result.rack;
}

std::string NumberText(double value) {
  std::ostringstream text;
  text << std::setprecision(17) << value;
  return text.str();
}

void SelectApplication(SharedState& state, Application application) {
  LoadBaudRateText(state, Application::CANopen);
  LoadBaudRateText(state, application);
}

// The range panel's choice for every slot the file names, stored with Set.
std::optional<Failure> ApplyRanges(SharedState& state, const RackFile& rack) {
  for (const auto& [slot, positions] : rack.ranges) {
    const std::string path = "$.ranges." + std::to_string(slot);
    const ChannelRangePanel panel = ShowChannelRanges(state, slot);
    if (!panel.HasFamily)
      return Failure{kUsage, path + ": the module of slot " + std::to_string(slot) + " has no range list"};
    if (static_cast<int>(positions.size()) > panel.Rows)
      return Failure{kUsage, path + ": the module has " + std::to_string(panel.Rows) + " range rows"};
    for (std::size_t ch = 0; ch < positions.size(); ++ch)
      if (positions[ch] >= static_cast<int>(panel.Items.size()))
        return Failure{kUsage, path + "[" + std::to_string(ch) + "]: the list has " +
                                   std::to_string(panel.Items.size()) + " items"};
    SetChannelRanges(state, slot, positions);
  }
  return std::nullopt;
}

std::optional<Failure> BuildOfflineRack(SharedState& state, const RackFile& rack) {
  SelectApplication(state, rack.application);
  state.OfflineMode = true;
  state.RackKnown = false;
  ResetForOfflineSetting(state);
  ChooseOfflineSlotCount(state, static_cast<std::uint8_t>(rack.slotCount));
  for (int s = 0; s < rack.slotCount; ++s)
    ApplyOfflineChoice(state, static_cast<std::uint8_t>(s), rack.slots[static_cast<std::size_t>(s)]);
  const OfflineSaveResult saved = SaveOfflineSetting(state, std::to_string(rack.nodeId), rack.baudCode);
  if (!saved.Saved) return Failure{kUsage, "$.nodeId: " + saved.Message};
  return ApplyRanges(state, rack);
}

std::optional<Failure> RunCanopen(SharedState& state, const RackFile& rack, Console& console,
                                  StreamOperator& op, bool online, const std::filesystem::path& folder,
                                  const LocalDateTime& now, const std::optional<LocalDateTime>& edsTime,
                                  EdsFormat format, const BackupSaver& saveBackup) {
  for (const auto& message : LoadCanopenConfiguration(state).messages) op.ShowMessage(message, {}, {});
  const auto& c = rack.canopen;
  CanopenParameterInput input;
  input.Heartbeat = c.heartbeat;
  input.TimeStamp = c.timeStamp;
  input.HeartbeatText = NumberText(c.heartbeatTime);
  input.GuardTimeText = NumberText(c.guardTime);
  input.LifeFactorText = NumberText(c.lifeTimeFactor);
  input.SyncWindowText = NumberText(c.syncWindowLength);
  const CanopenParameterCheck check = ValidateCanopenParameters(input);
  if (!check.Ok()) return Failure{kFailed, check.Message};
  ApplyCanopenParameters(state, check);
  state.EdsDescription = c.description;
  state.EdsCreatedBy = c.createdBy;
  FinishRequest request;
  request.Online = online;
  request.PortNumber = kPort;
  request.EdsFolder = folder;
  request.Now = now;
  request.EdsTime = edsTime;
  request.Format = format;
  request.SaveBackup = saveBackup;
  request.DescribeChanges = FinishChangeList(Application::CANopen);
  return FinishOutcome(FinishPDO(console, op, request));
}

std::optional<Failure> ReportOutcome(const EditorOutcome& outcome, StreamOperator& op,
                                     const std::string& path) {
  if (outcome.Messages.empty()) return std::nullopt;
  std::string text;
  for (const auto& m : outcome.Messages) text += (text.empty() ? "" : "; ") + m.Text;
  (void)op;
  return Failure{kUsage, path + ": " + text};
}

int IndexOf(const std::vector<std::string>& items, const std::string& wanted) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (TrimSpaces(items[i]) == wanted) return static_cast<int>(i);
  return -1;
}

// Composes one direction's assemblies by hand, unit by unit, as the editor's Set and Add do.
std::optional<Failure> DefineAssemblies(AssemblyEditor& editor, SharedState& state, Side side,
                                        const std::vector<std::vector<RackUnit>>& assemblies,
                                        StreamOperator& op, const std::string& path) {
  if (!editor.Controls().OutputModeEnabled && side == Side::Output)
    return Failure{kUsage, path + ": the rack has no output modules"};
  if (!editor.Controls().InputModeEnabled && side == Side::Input)
    return Failure{kUsage, path + ": the rack has no input modules"};
  if (auto f = ReportOutcome(editor.ClickMode(side, AssemblyMode::UserDefined), op, path)) return f;
  const int direction =
      IndexOf(editor.Controls().InsType[0].Items, side == Side::Output ? "Output" : "Input");
  editor.SelectDirection(direction);
  // What the controller held for this side gives way to the file's assemblies.
  while (AssemblyCount(state, side) > 0) {
    editor.SelectInstance(0);
    editor.Delete();
  }
  for (std::size_t a = 0; a < assemblies.size(); ++a) {
    const std::string ap = path + "[" + std::to_string(a) + "]";
    editor.SelectInstance(IndexOf(editor.Controls().InsType[1].Items, NewInstanceItem));
    for (std::size_t u = 0; u < assemblies[a].size(); ++u) {
      const RackUnit& unit = assemblies[a][u];
      const std::string up = ap + "[" + std::to_string(u) + "]";
      const int module = IndexOf(editor.Controls().InsMap[0].Items, std::to_string(unit.slot));
      if (module < 0)
        return Failure{kUsage, up + ".slot: slot " + std::to_string(unit.slot) + " has no such data"};
      editor.SelectModule(module);
      if (unit.unit >= static_cast<int>(editor.Controls().InsMap[1].Items.size()))
        return Failure{kUsage, up + ".unit: the module has " +
                                   std::to_string(editor.Controls().InsMap[1].Items.size()) + " units"};
      editor.SelectUnit(unit.unit);
      const int before = editor.StagedAssembly().MapCount;
      if (auto f = ReportOutcome(editor.Set(), op, up)) return f;
      if (editor.StagedAssembly().MapCount == before)
        return Failure{kUsage, up + ": the counter does not fit"};
    }
    if (auto f = ReportOutcome(editor.Add(), op, ap)) return f;
  }
  return std::nullopt;
}

std::optional<Failure> RunDeviceNet(SharedState& state, const RackFile& rack, Console& console,
                                    StreamOperator& op, bool online, const std::filesystem::path& folder,
                                    const LocalDateTime& now, const std::optional<LocalDateTime>& edsTime,
                                    EdsFormat format, const BackupSaver& saveBackup) {
  const auto& d = rack.devicenet;
  AssemblyEditor editor(state, !online);
  for (const auto& m : editor.Open().Messages) op.ShowMessage(m.Text, m.Title, {});
  if (!online && (d.outputs || d.inputs))
    return Failure{kUsage, "$.devicenet: user-defined assemblies need a controller (use write)"};
  if (d.outputs)
    if (auto f = DefineAssemblies(editor, state, Side::Output, *d.outputs, op, "$.devicenet.outputs"))
      return f;
  if (d.inputs)
    if (auto f = DefineAssemblies(editor, state, Side::Input, *d.inputs, op, "$.devicenet.inputs")) return f;
  editor.Next();

  ConnectionSettings settings(state);
  for (const auto& m : settings.Open()) op.ShowMessage(m.Text, m.Title, {});
  const ConnectionControls& controls = settings.Controls();
  for (std::size_t j = 0; j < 3; ++j) {
    const int position = d.produced[j];
    const std::string path = "$.devicenet.produced[" + std::to_string(j) + "]";
    if (position >= static_cast<int>(controls.ProducedList.size()))
      return Failure{kUsage, path + ": the produced list has " +
                                 std::to_string(controls.ProducedList.size()) + " items"};
    if (!controls.ProducedEnabled[j]) {
      if (position != 0) return Failure{kUsage, path + ": the produced list is not available"};
      continue;
    }
    if (auto refusal = settings.SelectProduced(j, position)) return Failure{kFailed, refusal->Text};
  }
  if (d.consumed >= static_cast<int>(controls.ConsumedList.size()))
    return Failure{kUsage, "$.devicenet.consumed: the consumed list has " +
                               std::to_string(controls.ConsumedList.size()) + " items"};
  if (controls.ConsumedEnabled[0])
    settings.SelectConsumed(0, d.consumed);
  else if (d.consumed != 0)
    return Failure{kUsage, "$.devicenet.consumed: the consumed list is not available"};
  settings.SelectDefault(d.defaultConnection);

  FinishRequest request;
  request.Online = online;
  request.PortNumber = kPort;
  request.EdsFolder = folder;
  request.Description = d.description;
  request.Author = d.createdBy;
  request.Now = now;
  request.EdsTime = edsTime;
  request.Format = format;
  request.SaveBackup = saveBackup;
  request.DescribeChanges = FinishChangeList(Application::DeviceNet);
  return FinishOutcome(FinishDeviceNet(console, op, request));
}

std::optional<Failure> RunRoad(SharedState& state, const RackFile& rack, Console& console, StreamOperator& op,
                               bool online, const std::filesystem::path& folder, const LocalDateTime& now,
                               const std::optional<LocalDateTime>& edsTime, EdsFormat format,
                               const BackupSaver& saveBackup = {}) {
  switch (ChooseConfigurationRoad(state)) {
    case ConfigurationRoad::RackUnknown:
      return Failure{kFailed, "Connect to Trellis first"};
    case ConfigurationRoad::NodeIdError:
      return Failure{kFailed, "NodeID Error"};
    case ConfigurationRoad::Canopen:
      return RunCanopen(state, rack, console, op, online, folder, now, edsTime, format, saveBackup);
    case ConfigurationRoad::DeviceNet:
      return RunDeviceNet(state, rack, console, op, online, folder, now, edsTime, format, saveBackup);
  }
  return std::nullopt;
}

std::filesystem::path EdsPath(const SharedState& state, const std::filesystem::path& folder) {
  const std::string name = state.SelectedApplication == Application::CANopen
                               ? CanopenEdsFileName(state.NodeId)
                               : DeviceNetEdsFileName(state);
  return folder / name;
}

int Finish(std::optional<Failure> failure, std::ostream& err) {
  if (!failure) return kDone;
  if (!failure->text.empty()) err << failure->text << "\n";
  return failure->code;
}

std::string StoredConfigurationText(const SharedState& state) {
  if (state.EepromConfigInvalid) return "none (no valid image)";
  if (state.EepromConfigValid == 1) return "kept";
  if (!state.StoredImageDamage.empty()) return "discarded (" + state.StoredImageDamage + ")";
  return "discarded (the modules changed)";
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

void PrintScan(const SharedState& state, bool json, std::ostream& out) {
  const std::string baud = TrimSpaces(BaudDisplayText(state));
  if (!json)
    out << "Node ID: " << int(state.NodeId) << "\nBaud rate: " << baud
        << "\nFirmware: " << FirmwareText(state)
        << "\nStored configuration: " << StoredConfigurationText(state) << "\n";
  QJsonArray slots;
  for (int s = 0; s < state.SlotCount; ++s) {
    const SlotRecord& r = state.SlotTable[static_cast<std::size_t>(s)];
    const std::string model =
        r.ModuleCode == UnknownModule ? "" : state.SlotLabel[static_cast<std::size_t>(s)];
    std::vector<std::string> ranges;
    const ChannelRangePanel panel = ShowChannelRanges(state, s);
    if (panel.HasFamily)
      for (int row = 0; row < panel.Rows; ++row)
        ranges.push_back(
            TrimSpaces(panel.Items[static_cast<std::size_t>(panel.Selected[static_cast<std::size_t>(row)])]));
    if (json) {
      QJsonArray rangeList;
      for (const std::string& range : ranges) rangeList.append(Q(range));
      slots.append(QJsonObject{{"slot", s},
                               {"model", Q(model.empty() ? "None" : model)},
                               {"channels", int(r.ChannelCount)},
                               {"ranges", rangeList}});
    } else {
      out << "Slot " << s << ": " << (model.empty() ? "None" : model);
      if (!model.empty()) out << ", " << int(r.ChannelCount) << " channels";
      out << "\n";
      for (std::size_t ch = 0; ch < ranges.size(); ++ch) out << "  CH " << ch << ": " << ranges[ch] << "\n";
    }
  }
  if (!json) return;
  const QJsonObject scan{
      {"application", state.SelectedApplication == Application::CANopen ? "CANopen" : "DeviceNet"},
      {"nodeId", int(state.NodeId)},
      {"baud", Q(baud)},
      {"firmware", Q(FirmwareText(state))},
      {"slotCount", int(state.SlotCount)},
      {"storedConfiguration", state.EepromConfigInvalid      ? "none"
                              : state.EepromConfigValid == 1 ? "kept"
                                                             : "discarded"},
      {"slots", slots}};
  out << QJsonDocument(scan).toJson(QJsonDocument::Indented).toStdString();
}

// The modules found must be the rack file's, slot for slot.
std::optional<Failure> CheckModules(const SharedState& state, const RackFile& rack) {
  if (state.SlotCount != rack.slotCount)
    return Failure{kFailed, "The rack has " + std::to_string(state.SlotCount) + " slots, the rack file " +
                                std::to_string(rack.slotCount)};
  for (int s = 0; s < rack.slotCount; ++s) {
    const auto& wanted = rack.slots[static_cast<std::size_t>(s)];
    const std::string expected = wanted == "None" || wanted == "SX110" ? "" : wanted;
    const SlotRecord& r = state.SlotTable[static_cast<std::size_t>(s)];
    const std::string found =
        r.ModuleCode == UnknownModule ? "" : state.SlotLabel[static_cast<std::size_t>(s)];
    if (found != expected)
      return Failure{kFailed, "Slot " + std::to_string(s) + " holds " + (found.empty() ? "None" : found) +
                                  ", the rack file names " + wanted};
  }
  return std::nullopt;
}

// Offline nothing may reach a controller: a port that never opens.
class OfflineLink : public SerialLink {
 public:
  PortOpenResult Open(std::uint8_t) override { return {PortOpenResult::Status::NotFound, "offline"}; }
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

int NeedPort(const Options& o, std::ostream& err) {
  if (o.port) return kDone;
  err << "--port DEVICE is needed\n" << CliUsage();
  return kUsage;
}

}  // namespace

std::string CliUsage() {
  return "usage:\n"
         "  fieldset-cli eds RACK.json [--out DIR] [--eds-format controller|strict]\n"
         "  fieldset-cli scan --port DEVICE [--app canopen|devicenet] [--json]\n"
         "  fieldset-cli write RACK.json --port DEVICE [--out DIR] [--keep-old yes|no]\n"
         "                  [--eds-format controller|strict] [--dry-run] [--quiet]\n"
         "  fieldset-cli diff RACK.json --port DEVICE [--keep-old yes|no]\n"
         "  fieldset-cli reset --port DEVICE\n"
         "  fieldset-cli backup --port DEVICE --out FILE [--app canopen|devicenet]\n"
         "  fieldset-cli restore FILE --port DEVICE [--force] [--dry-run] [--quiet]\n"
         "scan, write, diff, reset, backup and restore take --log FILE; write and reset --backup-dir DIR.\n"
         "write and restore list the changes to the controller on standard error before they write (not\n"
         "with --quiet); diff and --dry-run print them and write nothing. diff exits 0 when there are none,\n"
         "1 when there are.\n";
}

namespace {

// The commands that talk to the controller, over `link` (logged or not).
int RunOnController(const std::string& command, const Options& o, SerialLink& link, SharedState& state,
                    StreamOperator& op, CliContext& context, const std::filesystem::path& folder,
                    const std::optional<EepromBackup>& restoring) {
  Console console(state, link);
  std::ostream& err = context.err;
  const std::filesystem::path backupFolder = o.backupDir ? std::filesystem::path(*o.backupDir)
                                             : context.backupFolder.empty() ? DefaultBackupFolder()
                                                                            : context.backupFolder;
  // The backups write and reset take before they overwrite anything.
  const BackupSaver saveBackup = [&](const EepromBackup& backup) {
    const BackupSaveResult saved = SaveEepromBackup(backup, backupFolder);
    op.EndProgressLine();
    if (saved.Ok) {
      err << BackupSavedText(saved) << "\n";
      LogNote(link, BackupSavedText(saved));
    } else {
      LogNote(link, "EEPROM backup not saved: " + saved.Error);
    }
    return saved;
  };

  if (command == "reset") {
    SelectApplication(state, Application::DeviceNet);
    if (ResetEeprom(console, op, kPort, saveBackup, context.now) != OperationResult::Done) return kFailed;
    if (Connect(console, op, kPort) != OperationResult::Done) return kFailed;
    context.out << "The stored configuration is erased.\n";
    return kDone;
  }

  if (command == "scan") {
    SelectApplication(state, o.app && *o.app == "canopen" ? Application::CANopen : Application::DeviceNet);
    if (Connect(console, op, kPort) != OperationResult::Done) return kFailed;
    PrintScan(state, o.json, context.out);
    return kDone;
  }

  if (command == "backup") {
    SelectApplication(state, o.app && *o.app == "canopen" ? Application::CANopen : Application::DeviceNet);
    if (Connect(console, op, kPort) != OperationResult::Done) return kFailed;
    if (OpenControllerPort(link, op, kPort) != OperationResult::Done) return kFailed;
    EepromBackup backup;
    const bool read = BackupWholeEeprom(console, op, context.now, backup);
    link.Close();
    if (!read) return Finish(Failure{kFailed, "Timeout"}, err);
    const FileWriteResult written = WriteEepromBackupFile(*o.out, backup);
    if (!written.Ok) return Finish(Failure{kFailed, written.Error}, err);
    context.out << *o.out << "\n";
    return kDone;
  }

  if (command == "restore") {
    SelectApplication(state, restoring->App);
    const OperationResult restored =
        RestoreEeprom(console, op, kPort, *restoring, o.force ? RackMismatch::Force : RackMismatch::Refuse,
                      RestoreChangeList(*restoring));
    // --dry-run: the list is printed, nothing more is sent.
    if (restored == OperationResult::Cancelled && op.ListOnly()) return kDone;
    if (restored != OperationResult::Done) {
      if (FirstRackDifference(*restoring, state) && !o.force && state.RackKnown)
        err << "restore writes into a different rack only with --force\n";
      return kFailed;
    }
    context.out << "The EEPROM is restored from " << o.positional[0] << ".\n";
    return kDone;
  }

  // write
  const auto rack = LoadRack(o.positional[0], err);
  if (!rack) return kUsage;
  SelectApplication(state, rack->application);
  if (Connect(console, op, kPort) != OperationResult::Done) return kFailed;
  if (auto f = CheckModules(state, *rack)) return Finish(f, err);
  // The layer of the rack file is the one stored, whatever the image held.
  SelectApplication(state, rack->application);
  if (auto f = ApplyRanges(state, *rack)) return Finish(f, err);
  const EdsFormat format = o.edsFormat ? *EdsFormatFromKey(*o.edsFormat) : EdsFormat::ControllerTools;
  const int code = Finish(
      RunRoad(state, *rack, console, op, true, folder, context.now, context.edsTime, format, saveBackup),
      err);
  if (op.ListOnly()) {
    if (code != kDone) return code;
    return command == "diff" && op.ChangeCount() > 0 ? kFailed : kDone;
  }
  if (code == kDone) TellStrictTextChange(op, err);
  if (code == kDone) context.out << EdsPath(state, folder).string() << "\n";
  return code;
}

int RunCommand(const std::vector<std::string>& args, CliContext& context) {
  std::ostream& err = context.err;
  if (args.empty()) {
    err << CliUsage();
    return kUsage;
  }
  CliOptions known;
  QCommandLineParser parser;
  parser.addOptions({known.port, known.out, known.app, known.keepOld, known.json, known.edsFormat, known.log,
                     known.backupDir, known.force, known.dryRun, known.quiet, known.help, known.version});
  QStringList arguments{"fieldset-cli"};
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  if (!parser.parse(arguments)) {
    err << EscapeText(parser.errorText().toStdString()) << "\n" << CliUsage();
    return kUsage;
  }
  if (parser.isSet(known.help)) {
    context.out << CliUsage() << "\n" << parser.helpText().toStdString();
    return kDone;
  }
  if (parser.isSet(known.version)) {
    context.out << "fieldset-cli " << FIELDSET_VERSION << "\n";
    return kDone;
  }
  Options o;
  const QStringList positional = parser.positionalArguments();
  for (qsizetype i = 1; i < positional.size(); ++i) o.positional.push_back(positional[i].toStdString());
  o.port = Value(parser, known.port);
  o.out = Value(parser, known.out);
  o.app = Value(parser, known.app);
  o.keepOld = Value(parser, known.keepOld);
  o.edsFormat = Value(parser, known.edsFormat);
  o.log = Value(parser, known.log);
  o.backupDir = Value(parser, known.backupDir);
  o.json = parser.isSet(known.json);
  o.force = parser.isSet(known.force);
  o.dryRun = parser.isSet(known.dryRun);
  o.quiet = parser.isSet(known.quiet);
  const std::string command = positional.isEmpty() ? std::string() : positional[0].toStdString();
  const bool takesFile = command == "eds" || command == "write" || command == "diff" || command == "restore";
  const bool known_command = command == "eds" || command == "scan" || command == "write" ||
                             command == "diff" || command == "reset" || command == "backup" ||
                             command == "restore";
  if (!known_command || o.positional.size() != (takesFile ? 1u : 0u) ||
      (o.app && *o.app != "canopen" && *o.app != "devicenet") ||
      (o.keepOld && *o.keepOld != "yes" && *o.keepOld != "no") ||
      (o.edsFormat && ((command != "eds" && command != "write") || !EdsFormatFromKey(*o.edsFormat))) ||
      (command == "backup" && !o.out) || (o.log && command == "eds") ||
      (o.backupDir && command != "write" && command != "reset") || (o.force && command != "restore") ||
      (o.dryRun && command != "write" && command != "restore") ||
      (o.quiet && command != "write" && command != "restore") ||
      (command == "diff" && (o.out || o.edsFormat))) {
    err << CliUsage();
    return kUsage;
  }
  const EdsFormat format = o.edsFormat ? *EdsFormatFromKey(*o.edsFormat) : EdsFormat::ControllerTools;
  const std::filesystem::path folder =
      o.out ? std::filesystem::path(*o.out) : std::filesystem::current_path();

  SharedState state;
  state.ConsoleTimeoutMs = context.timeoutMs;
  StreamOperator op(err, !o.keepOld || *o.keepOld == "yes", context.progressToTerminal);
  // diff and --dry-run print the change list and stop before anything is
  // written; write and restore list it on standard error first.
  if (command == "diff" || o.dryRun)
    op.ShowChangeList(StreamOperator::ChangeList::Only, context.out);
  else if (!o.quiet)
    op.ShowChangeList(StreamOperator::ChangeList::BeforeWrite, err);

  if (command == "eds") {
    const auto rack = LoadRack(o.positional[0], err);
    if (!rack) return kUsage;
    if (auto f = BuildOfflineRack(state, *rack)) return Finish(f, err);
    OfflineLink noLink;
    Console console(state, noLink);
    const int code =
        Finish(RunRoad(state, *rack, console, op, false, folder, context.now, context.edsTime, format), err);
    if (code == kDone) context.out << EdsPath(state, folder).string() << "\n";
    if (code == kDone) TellStrictTextChange(op, err);
    return code;
  }

  if (const int code = NeedPort(o, err)) return code;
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
  std::unique_ptr<SerialLink> cable = context.openLink(*o.port);
  // The log of a run is saved whole, however long the run.
  ConsoleLog log(std::numeric_limits<std::size_t>::max());
  LoggingLink logging(*cable, log);
  SerialLink& link = o.log ? static_cast<SerialLink&>(logging) : *cable;
  int code = kFailed;
  {
    LoggedOperation logged(link, command);
    code = RunOnController(command, o, link, state, op, context, folder, restoring);
    // diff's status 1 says the controller differs: its work is done.
    const bool differs = command == "diff" && code == kFailed && op.ChangesListed() && op.ChangeCount() > 0;
    logged.Outcome(code == kDone ? "done"
                   : differs     ? "done: " + std::to_string(op.ChangeCount()) + " changes"
                                 : "failed");
  }
  op.EndProgressLine();
  if (o.log) {
    const FileWriteResult saved = log.Save(*o.log);
    if (!saved.Ok) {
      err << saved.Error << "\n";
      if (code == kDone) code = kFailed;
    }
  }
  return code;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, CliContext& context) {
  // Whatever goes wrong is said, with the usage error's status, and never
  // leaves as an exception (an abort without a word on the terminal).
  try {
    return RunCommand(args, context);
  } catch (const std::bad_alloc&) {
    context.err << "fieldset-cli: out of memory\n";
  } catch (const std::exception& e) {
    context.err << "fieldset-cli: " << EscapeText(e.what()) << "\n";
  } catch (...) {
    context.err << "fieldset-cli: an unexpected error\n";
  }
  return kUsage;
}

}  // namespace fieldset
