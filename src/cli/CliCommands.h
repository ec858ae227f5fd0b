#pragma once
// fieldset-cli: the configuration work of the windows from the command line,
// over the same model and link code.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "link/SerialLink.h"

namespace fieldset {

struct CliContext {
  std::ostream& out;
  std::ostream& err;
  // The PC clock: the EEPROM date words always take it.
  LocalDateTime now;
  // A link whose COM 1 is `device`.
  std::function<std::unique_ptr<SerialLink>(const std::string& device)> openLink;
  // Console time-out in ms (the windows' default).
  std::uint32_t timeoutMs = 300;
  // The dates written into EDS files when they must not follow the clock
  // (SOURCE_DATE_EPOCH); none: `now`.
  std::optional<LocalDateTime> edsTime = std::nullopt;
  // Standard error is a terminal: one progress line is kept updated there.
  bool progressToTerminal = false;
  // Where write and reset save their backups without --backup-dir (empty:
  // DefaultBackupFolder()).
  std::filesystem::path backupFolder = {};
  // fieldset-cli itself: a write to several ports runs it once per port.
  std::filesystem::path program = {};
  // Standard input, where a rack file given as "-" is read from; what was
  // read, kept for the rest of the run.
  std::istream* in = nullptr;
  std::optional<std::string> standardInput = std::nullopt;
  // The signal that asked the run to stop (SIGINT, SIGTERM, SIGHUP), 0 while
  // none has; null: none can. A write stops between two words, and the run
  // ends with 128 + the signal's number.
  std::function<int()> stopSignal = nullptr;
};

// Exit status: 0 done, 1 the operation failed, 2 a usage error, a bad rack
// file or a bad backup file; 128 + N when signal N stopped it (130 for
// Ctrl-C, 143 for SIGTERM).
int RunCli(const std::vector<std::string>& args, CliContext& context);

std::string CliUsage();

}  // namespace fieldset
