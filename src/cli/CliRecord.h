#pragma once
// fieldset-cli's part of the commissioning record: each write, reset and
// restore of a single port goes into the history of writes, and `history`
// prints it.

#include <filesystem>
#include <string>
#include <vector>

#include "base/SharedState.h"
#include "cli/CliCommands.h"

namespace fieldset {

// The history file: beside the backups folder the run uses without
// --backup-dir (the application data folder, the same the windows use).
std::filesystem::path CliHistoryFile(const CliContext& context);

struct CliWrite {
  std::string command;  // "write", "reset", "restore"; other commands are not writes
  std::string device;
  // diff and --dry-run stop at the change list: nothing was written.
  bool listOnly = false;
  bool done = false;
  std::string message;  // the last status: why it failed
  std::vector<std::string> changes;
  std::filesystem::path backupFolder;  // where the run saved its backup
  std::filesystem::path edsFile;       // written by a write that is done
};

// Appends the run to the history; a history that cannot be written is said
// on standard error and changes nothing of the run's outcome.
void RecordCliWrite(const CliWrite& write, const SharedState& state, CliContext& context);

// fieldset-cli history [--node N] [--json]
int RunHistoryCommand(const std::vector<std::string>& args, CliContext& context);

// fieldset-cli report RACK.json --format pdf|html|csv --out FILE [--paper a4|letter]
// The commissioning report (pdf, html) or the I/O map (csv) of the rack file,
// offline. A PDF needs the Qt Gui application object (main makes one for report).
int RunReportCommand(const std::vector<std::string>& args, CliContext& context);

}  // namespace fieldset
