#pragma once
// Files fieldset-cli reads (rack files, EEPROM backups) come from the person's
// command line and may be anything a path can name: a device that never ends
// (/dev/zero), a FIFO that blocks until a writer comes, a folder, a file of
// gigabytes. Only a regular file of bounded size is read, and what the path is
// otherwise is said.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/FileOutput.h"

namespace fieldset {

// Rack files and backups hold a few kilobytes; 1 MiB leaves room for any real
// one and keeps a mistaken path from taking the machine's memory.
inline constexpr std::uintmax_t MaxInputFileBytes = 1024 * 1024;

struct InputFileResult {
  std::optional<std::string> bytes;
  // "PATH: is a FIFO, not a regular file"; the path shown escaped.
  std::string error;
};

// `what` names the file in the size message ("a rack file").
InputFileResult ReadInputFile(const std::filesystem::path& path, const std::string& what);

}  // namespace fieldset
