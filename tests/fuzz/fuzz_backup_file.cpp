// Whatever an EEPROM backup file holds, reading it must end with a backup or a
// message naming what is wrong, without crashing, hanging or undefined
// behaviour; and a backup that was read is written again as a file that reads
// back the same.
//
// Input: the bytes of the file, as ReadEepromBackupFile hands them on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/EepromBackupFile.h"

using namespace fieldset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const EepromBackupFileResult result = ParseEepromBackup(bytes);
  if (result.backup.has_value() == !result.error.empty()) std::abort();
  for (const char c : result.error) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) std::abort();
  }
  if (!result.backup) return 0;
  const EepromBackupFileResult again = ParseEepromBackup(EepromBackupJson(*result.backup));
  if (!again.backup) std::abort();
  const EepromBackup& a = *result.backup;
  const EepromBackup& b = *again.backup;
  if (a.App != b.App || a.NodeId != b.NodeId || a.BaudCode != b.BaudCode || a.Firmware != b.Firmware ||
      a.SlotCount != b.SlotCount || a.Slots != b.Slots || !(a.Blocks == b.Blocks))
    std::abort();
  return 0;
}
