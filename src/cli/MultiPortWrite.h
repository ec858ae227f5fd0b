#pragma once
// fieldset-cli write to several controllers at once: one fieldset-cli per
// port, each a plain single-port write, run side by side. The work waits on
// the cables, not on the processor, so ten controllers take about as long as
// one. Each port writes its own files: its EDS file in a folder of its own,
// its backups in a folder of its own and its own console log, all named after
// the port (PortFileName), so nothing one port writes can replace another's.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "link/ComPortMap.h"

namespace fieldset {

struct MultiPortWrite {
  std::string rackPath;
  // The rack file read from standard input (rackPath "-"): each port's
  // run is given it on its own standard input.
  std::string rackText;
  std::vector<std::string> ports;
  // The folders the ports' own folders go into.
  std::filesystem::path edsFolder;
  std::filesystem::path backupFolder;
  // --report: the folder the ports' report folders go into.
  std::optional<std::filesystem::path> reportFolder;
  // The log file name each port's log name is made from.
  std::optional<std::string> log;
  // Passed on as they are.
  std::optional<std::string> keepOld;
  std::optional<std::string> edsFormat;
  // --timeout, checked already.
  std::optional<std::string> timeout;
  bool dryRun = false;
  bool quiet = false;
};

// write.log → write-ttyUSB0.log; run → run-ttyUSB0.
std::filesystem::path PortLogPath(const std::filesystem::path& log, const std::string& device);

// Why these ports cannot be written side by side (one given twice, two that
// are the same device or would share a file name); empty when they can.
std::string CheckPortsApart(const std::vector<std::string>& ports);

// Runs the write on every port at once. Every line a port's run prints goes
// to the same stream, after "PORT: "; when a port's run ends, one line
// "PORT: done" or "PORT: failed" goes to standard output. Returns 0 when all
// were done, 1 when any failed (standard error names them).
int RunMultiPortWrite(const MultiPortWrite& request, CliContext& context);

}  // namespace fieldset
