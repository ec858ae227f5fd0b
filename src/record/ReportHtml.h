#pragma once
// The commissioning report of one controller, as an HTML document: what was
// set and written, for the plant's file and a signature. Qt's text document
// lays it out for the PDF and the printer (record/ReportDocument.h); the
// browser reads the same text.

#include <string>

#include "base/SharedState.h"

namespace fieldset {

// What the report says beyond the configuration the state holds: when it was
// made and what the last write did.
struct ReportFacts {
  std::string Date;  // "2026-12-12 10:00"
  std::string ProgramVersion;
  std::string Port;        // "COM 1 (/dev/ttyUSB0)"; empty offline
  std::string EdsFile;     // empty: none written yet
  std::string EdsSha256;   // lower-case hex
  std::string BackupFile;  // the backup taken before the write; empty: none
  // The read-back after the write, in words: "Every word written was read
  // back and matched.", "Write failed: Timeout", "Offline: nothing written
  // to a controller."
  std::string ReadBack;
};

// UTF-8 HTML 4 with inline styles only (what QTextDocument understands):
// title, controller, a drawing of the rack, the module table, the range of
// every channel, the PDO or assembly tables, the I/O map, the output error
// settings (CANopen), the communication settings or the DeviceNet
// connections, the EDS file and its SHA-256, the backup, the read-back and
// room for signatures.
std::string CommissioningReportHtml(const SharedState& state, const ReportFacts& facts);

// The text with &, <, > and " made entities.
std::string HtmlEscaped(const std::string& text);

}  // namespace fieldset
