#pragma once
// fieldset-cli's part of the commissioning record: each write, reset and
// restore of a single port goes into the history of writes, and `history`
// prints it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/SharedState.h"
#include "cli/CliCommands.h"
#include "rack/RackFile.h"
#include "record/ReportDocument.h"
#include "record/ReportHtml.h"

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
  std::filesystem::path backupFile;    // the backup the run saved; empty: none
  std::filesystem::path edsFile;       // written by a write that is done
};

// Appends the run to the history; a history that cannot be written is said
// on standard error and changes nothing of the run's outcome.
void RecordCliWrite(const CliWrite& write, const SharedState& state, CliContext& context);

// fieldset-cli history [--node N] [--json], the options checked already.
int RunHistoryCommand(std::optional<int> node, bool json, CliContext& context);

// What fieldset-cli report writes: the commissioning report ("pdf", "html")
// or the I/O map ("csv") into `out` ("-": standard output, not for a PDF).
struct RecordOutput {
  std::string format;
  ReportPaper paper = ReportPaper::A4;
  std::string out;
};

// The report or map of `state` (a configuration as Connect or a rack file
// left it) with `facts`; prints the file's path. 0, or 1 when the file
// cannot be written (said with its path and reason). A PDF needs the Qt Gui
// application object (main makes one for report and write --report).
int WriteRecordOutput(const SharedState& state, const ReportFacts& facts, const RecordOutput& output,
                      CliContext& context);

// fieldset-cli report RACK.json ...: the record of the rack file, offline.
int RunOfflineReport(const RackFile& rack, const RecordOutput& output, CliContext& context);

// The facts of a report made from a controller read in this run and written
// nothing: the port, and the read in words.
ReportFacts ReadOnlyReportFacts(const std::string& device, const LocalDateTime& now);

// write --report DIR: after a verified write, the report (PDF) and the I/O map
// (CSV) next to each other in `folder`, named after the EDS file
// (COPn5-report.pdf, COPn5-io-map.csv). The report carries the backup taken
// before the write, the read-back and the EDS file with its SHA-256. Empty
// when both were written (their paths printed), else what failed.
std::string WriteRecordAfterWrite(const SharedState& state, const std::filesystem::path& folder,
                                  const std::filesystem::path& edsFile, const std::filesystem::path& backup,
                                  const std::string& device, CliContext& context);

}  // namespace fieldset
