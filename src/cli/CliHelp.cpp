/*
 * Holds fieldset-cli's single table of commands, with each command's usage line, its text and the
 * options it takes, and answers every lookup from that table. FindCliCommand and CommandTakes
 * search it by exact name, so a command or option is known exactly when it has an entry here.
 * CommandHelpText turns one entry into the printed help. UsageErrorText sends a usage error to
 * that help when the command is known, and to the general help otherwise. Options that several
 * commands share are defined once and copied by value into each command's vector, so their wording
 * is the same everywhere.
 */
#include "cli/CliHelp.h"

namespace fieldset {

namespace {

// Shared by scan, diff, reset, backup, restore and report; write keeps its own "port" entry
// because it accepts the option once per controller.
const CliOptionHelp kPort{"port", "DEVICE", "The controller's serial device (/dev/ttyUSB0)."};
const CliOptionHelp kApp{"app", "canopen|devicenet",
                         "The application the controller is read as (default: the one of its stored "
                         "configuration; with none stored, devicenet)."};
// Taken by every command that connects; eds and history do not list it, so CommandTakes rejects
// --log for them.
const CliOptionHelp kLog{"log", "FILE", "Saves the console log of this run to FILE, whole."};
const CliOptionHelp kTimeout{"timeout", "MS",
                             "How long the controller may take to answer a line, in milliseconds, 1 to "
                             "600000 (default: 300, as in the windows); more for a slow adapter or a long "
                             "cable."};
const CliOptionHelp kBackupDir{"backup-dir", "DIR",
                               "The folder the automatic EEPROM backup goes to (default: the user's data "
                               "folder, backups)."};
// Only write and diff list this option, since they are the commands that compare the modules with
// a rack file.
const CliOptionHelp kKeepOld{"keep-old", "yes|no",
                             "The answer to \"keep the old information?\" when modules were added "
                             "(default: yes)."};
const CliOptionHelp kEdsFormat{"eds-format", "controller|strict",
                               "The EDS file for the controller's tools (default) or for strict CiA 306 / "
                               "ODVA readers."};
// An empty value marks a switch: CommandHelpText prints just "--dry-run", with no placeholder
// after it.
const CliOptionHelp kDryRun{"dry-run", "",
                            "Prints what would change in the controller on standard output and writes "
                            "nothing (no EDS file either)."};
const CliOptionHelp kQuiet{"quiet", "", "Does not list the changes on standard error before the write."};

// Each entry holds the name, the usage that follows "fieldset-cli ", the text and the options;
// CommandTakes reads only the options vector, so an option named in a usage string but missing
// from the vector is still rejected. The report usage contains a second form that carries its own
// program name, because CommandHelpText puts "usage: fieldset-cli " only in front of the first
// line. "out" has a different value and text per command (DIR, FILE), so each command defines its
// own entry.
const std::vector<CliCommandHelp> kCommands = {
    {"eds",
     "eds RACK.json [--out DIR] [--eds-format controller|strict]",
     "Offline: builds the rack RACK.json describes and writes its EDS file into DIR, then prints the "
     "file's path. RACK.json - reads the rack file from standard input.",
     {{"out", "DIR", "The folder the EDS file goes to (default: the current one)."}, kEdsFormat}},
    {"scan",
     "scan --port DEVICE [--app canopen|devicenet] [--json] [--log FILE] [--timeout MS]",
     "Connects and prints what the controller holds: node ID, baud rate, firmware, the stored "
     "configuration and every slot with its ranges.",
     {kPort, kApp,
      {"json", "", "Prints the rack file of what the controller holds instead (write takes it to clone it)."},
      kLog, kTimeout}},
    {"write",
     "write RACK.json --port DEVICE [--port DEVICE ...] [--out DIR] [--report DIR] [--keep-old yes|no]\n"
     "                  [--eds-format controller|strict] [--backup-dir DIR] [--dry-run] [--quiet]\n"
     "                  [--log FILE] [--timeout MS]",
     "Connects, checks the modules against RACK.json, lists the changes, saves a backup, writes the EEPROM, "
     "reads every word back and writes the EDS file. RACK.json - reads the rack file from standard input. "
     "--port given more than once writes every controller at once, each port's files in folders of its "
     "own (DIR/NAME, NAME the device path without /dev/).",
     {{"port", "DEVICE", "A controller's serial device; once per controller."},
      {"out", "DIR", "The folder the EDS file goes to (default: the current one)."},
      {"report", "DIR",
       "After a verified write, also writes the commissioning report (PDF) and the I/O map (CSV) into DIR, "
       "named after the EDS file."},
      kKeepOld, kEdsFormat, kBackupDir, kDryRun, kQuiet, kLog, kTimeout}},
    {"diff",
     "diff RACK.json --port DEVICE [--keep-old yes|no] [--log FILE] [--timeout MS]",
     "Prints what writing RACK.json would change in the controller and writes nothing. Exit status 0 when "
     "nothing would change, 1 when something would. RACK.json - reads the rack file from standard input.",
     {kPort, kKeepOld, kLog, kTimeout}},
    {"reset",
     "reset --port DEVICE [--app canopen|devicenet] [--backup-dir DIR] [--log FILE] [--timeout MS]",
     "Connects, saves a backup, erases the stored configuration (Reset EEPROM, no question) and connects "
     "again.",
     {kPort, kApp, kBackupDir, kLog, kTimeout}},
    {"backup",
     "backup --port DEVICE --out FILE [--app canopen|devicenet] [--log FILE] [--timeout MS]",
     "Connects, then saves EEPROM blocks 0 to 7 whole into FILE.",
     {kPort, {"out", "FILE", "The backup file to write."}, kApp, kLog, kTimeout}},
    {"restore",
     "restore FILE --port DEVICE [--force] [--backup-dir DIR] [--dry-run] [--quiet] [--log FILE]\n"
     "                  [--timeout MS]",
     "Names the controller, compares its rack with the backup's, lists the changes, writes the backup FILE "
     "back (the image marker last) and reads every word back.",
     {kPort, {"force", "", "Writes the backup even into a rack that differs from the backup's."}, kBackupDir,
      kDryRun, kQuiet, kLog, kTimeout}},
    {"history",
     "history [--node N] [--json]",
     "Prints the history of writes: one write a line (time, node, application, operation, result, port) "
     "with its changes, backup and EDS file below it.",
     {{"node", "N", "Only the writes to node N (0 to 127)."},
      {"json", "", "A JSON array of the entries instead."}}},
    {"report",
     "report RACK.json --format pdf|html|csv --out FILE [--paper a4|letter]\n"
     "  fieldset-cli report --port DEVICE --format pdf|html|csv --out FILE [--paper a4|letter]\n"
     "                  [--app canopen|devicenet] [--log FILE] [--timeout MS]",
     "Writes the commissioning report (pdf, html) or the I/O map (csv): of the rack file offline, or of "
     "what the controller holds, read in this run (nothing is written to it). RACK.json - reads the rack "
     "file from standard input; --out - writes html or csv to standard output.",
     {kPort,
      {"format", "pdf|html|csv", "The report as PDF or HTML, or the I/O map as CSV."},
      {"out", "FILE", "The file to write; - for standard output (html and csv)."},
      {"paper", "a4|letter", "The PDF's paper (default: a4)."},
      kApp, kLog, kTimeout}},
};

}  // namespace

// Returns the table itself by reference, in the order it is defined here; callers that list the
// commands see them in that order.
const std::vector<CliCommandHelp>& CliCommands() {
  return kCommands;
}

// A linear, case-sensitive comparison against each entry's name, where the first match wins:
// "write" finds its entry, while "Write" or "wirte" gives nullptr.
const CliCommandHelp* FindCliCommand(std::string_view name) {
  for (const CliCommandHelp& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

// The option comes without its "--", as in "port", and only this command's list is searched:
// "json" is true for scan and history but false for write.
bool CommandTakes(const CliCommandHelp& command, std::string_view option) {
  for (const CliOptionHelp& o : command.options)
    if (option == o.name) return true;
  return false;
}

// For backup this yields "usage: fieldset-cli backup --port DEVICE ...", a blank line, the text, a
// blank line, "Options:" and then one two-line block per option, such as "  --out FILE" followed
// by its text indented six spaces.
std::string CommandHelpText(const CliCommandHelp& command) {
  std::string text = std::string("usage: fieldset-cli ") + command.usage + "\n\n" + command.text + "\n";
  // The "Options:" heading is added only when the command lists at least one option, so a command
  // without options gets no empty heading.
  if (!command.options.empty()) text += "\nOptions:\n";
  for (const CliOptionHelp& o : command.options) {
    std::string head = std::string("  --") + o.name;
    // Dereferences value, so every entry needs a non-null string; an empty one prints the bare
    // name, for example "  --quiet".
    if (*o.value != '\0') head += std::string(" ") + o.value;
    text += head + "\n      " + o.text + "\n";
  }
  return text;
}

// UsageErrorText("diff", "--port is missing") returns "--port is missing\nTry 'fieldset-cli help
// diff'.\n", and an unknown command such as "wirte" points to "fieldset-cli help". `what` should
// carry no trailing newline of its own, or a blank line appears before the hint.
std::string UsageErrorText(std::string_view command, const std::string& what) {
  const std::string help = FindCliCommand(command) != nullptr ? "fieldset-cli help " + std::string(command)
                                                              : std::string("fieldset-cli help");
  return what + "\nTry '" + help + "'.\n";
}

}  // namespace fieldset
