#pragma once
// The history of every write to a controller: one JSON object per line in a
// file beside the backups (the application data folder), appended and
// flushed as each write ends, so months later one can say what was written
// to node 5, when, through which port, and from which backup it comes back.
//
// A kill during an append leaves at most a damaged last line; reading skips
// a damaged line with a warning and keeps every other one, and the next
// append starts on a line of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fieldset {

// Operation keys: "finish" (the CANopen or DeviceNet window's Finish),
// "write-rack" (Write Rack to Controller, fieldset-cli write), "restore",
// "reset".
inline constexpr const char* HistoryFinish = "finish";
inline constexpr const char* HistoryWriteRack = "write-rack";
inline constexpr const char* HistoryRestore = "restore";
inline constexpr const char* HistoryReset = "reset";

enum class WriteOutcome { Done, Failed, Cancelled };
const char* WriteOutcomeText(WriteOutcome outcome);  // "done", "failed", "cancelled"

struct HistoryEntry {
  std::string Time;  // local, ISO 8601 without zone: 2026-12-12T10:00:00
  std::string ProgramVersion;
  std::string Port;    // the port list entry ("COM 1") or the device given
  std::string Device;  // the system's device ("/dev/ttyUSB0"); empty when not known
  int NodeId = 0;
  std::string Application;  // "CANopen" or "DeviceNet"
  std::string Operation;    // one of the keys above
  WriteOutcome Result = WriteOutcome::Done;
  std::string Message;               // why it failed or was cancelled; empty when done
  std::vector<std::string> Changes;  // the change list the person confirmed or cancelled
  std::string BackupFile;            // the backup taken before the write; empty: none
  std::string EdsFile;               // the EDS file written; empty: none
  std::string EdsSha256;             // lower-case hex of the EDS file's bytes
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// DataFolder() + "/history.jsonl": beside the backups folder.
std::filesystem::path DefaultHistoryFile();

// One line of the file, without its line end.
std::string HistoryLine(const HistoryEntry& entry);
// The entry of one line; none for a line that is not one.
std::optional<HistoryEntry> ParseHistoryLine(const std::string& line);

// Appends the entry as one line and flushes it to the system. The folder is
// made when missing. Empty on success, else the path and the reason.
std::string AppendHistoryEntry(const std::filesystem::path& file, const HistoryEntry& entry);

struct HistoryRead {
  std::vector<HistoryEntry> Entries;  // in the order written
  // "history.jsonl, line 7: damaged (cut off while written?), skipped"; an
  // unreadable file is one warning.
  std::vector<std::string> Warnings;
};
// A missing file is an empty history without warning.
HistoryRead ReadHistory(const std::filesystem::path& file);

// What a front end knows after a write; RecordWrite adds the time, the
// program version and the EDS file's checksum.
std::string RecordWrite(const std::filesystem::path& historyFile, HistoryEntry entry);

// The SHA-256 of a file's bytes, lower-case hex; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& file);

// fieldset-cli history: one entry a line ("2026-12-12 10:00:00  node 5
// CANopen  write-rack  done  COM 1 (/dev/ttyUSB0) ...") or, with `json`, a
// JSON array of the entries. `node` filters.
std::string HistoryText(const std::vector<HistoryEntry>& entries, std::optional<int> node, bool json);

}  // namespace fieldset
