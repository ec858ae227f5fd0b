#pragma once
// The rack file as JSON (the README describes every member):
//   {"format": "fieldset-rack", "version": 1, "application": "CANopen",
//    "slotCount": 4, "nodeId": 5, "baudCode": 3,
//    "slots": ["PX05", "SX101", "None", "None"], "ranges": {"1": [2, 2, 2, 2]},
//    "canopen": {...}}            or "devicenet": {...}
// One reader and one writer for fieldset-cli and the windows. A fault is
// named by its JSON path ("$.slots[2]: ..."), so the person finds it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/FileOutput.h"
#include "rack/RackFile.h"

namespace fieldset {

struct RackFileResult {
  std::optional<RackFile> rack;
  // "$.slots[2]: what is wrong"; with the file's path in front when it comes
  // from LoadRackFile.
  std::string error;
};

// Reads a rack file's text. Every member must be known, apart from
// "controller" (what scan saw, for the person), which is passed over.
RackFileResult ReadRackFile(std::string_view text);

// Refuses anything but a regular file of at most MaxInputFileBytes, saying
// what the path is otherwise, then reads it.
RackFileResult LoadRackFile(const std::filesystem::path& path);

// The JSON text of a rack file, with "format" and "version": the settings of
// its application only (the other application's are not written), and
// "controller" when the record carries notes.
std::string RackFileJson(const RackFile& rack);

// Writes the file whole (temporary file, then rename).
FileWriteResult SaveRackFile(const std::filesystem::path& path, const RackFile& rack);

}  // namespace fieldset
