#pragma once
// The EEPROM backup file: JSON, one object
//   {"format": "fieldset-eeprom-backup", "version": 1,
//    "created": "2026-12-12T10:00:00", "application": "CANopen",
//    "nodeId": 5, "baudCode": 3, "firmware": "1.02---2007/11/05",
//    "slotCount": 4, "slots": ["PX05", "SX105", "", "PX01"],
//    "blocks": [{"block": 0, "address": 0, "words": [258, ...]}, ...]}
// Words are unsigned 32-bit numbers. A run of words that reaches the end of
// its block goes on in the next (the chain from block 2, up to block 7);
// blocks 0 and 1 do not continue.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/FileOutput.h"
#include "files/InputFile.h"
#include "link/EepromBackup.h"

namespace fieldset {

inline constexpr const char* BackupFormat = "fieldset-eeprom-backup";
inline constexpr int BackupVersion = 1;
inline constexpr std::uintmax_t MaxBackupFileBytes = MaxInputFileBytes;

struct EepromBackupFileResult {
  std::optional<EepromBackup> backup;
  // "$.blocks[1].words[3]: what is wrong", with the file's path in front
  // when it comes from ReadEepromBackupFile.
  std::string error;
};

std::string EepromBackupJson(const EepromBackup& backup);
EepromBackupFileResult ParseEepromBackup(std::string_view bytes);

// Refuses anything but a regular file of at most MaxBackupFileBytes, and
// says what the path is otherwise (ReadInputFile).
EepromBackupFileResult ReadEepromBackupFile(const std::filesystem::path& path);
FileWriteResult WriteEepromBackupFile(const std::filesystem::path& path, const EepromBackup& backup);

// "eeprom-backup-20261212-100000-canopen-node5-ttyUSB0.json" (no port name: no last part)
std::string EepromBackupFileName(const EepromBackup& backup, const std::string& portName = {});
// That name in `folder`, with "-2", "-3", ... before ".json" while the name
// is taken, so two backups in the same second keep both.
std::filesystem::path UniqueBackupPath(const std::filesystem::path& folder, const EepromBackup& backup,
                                       const std::string& portName = {});

}  // namespace fieldset
