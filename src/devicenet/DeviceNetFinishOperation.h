#pragma once
// "Finish" of a DeviceNet configuration. Online it stores the whole
// configuration in the controller EEPROM (block 0 from address 40, block 1
// from 0, block 2 and the blocks after it) and then writes the EDS file;
// offline it writes the EDS file alone.

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/DateTime.h"
#include "link/Console.h"
#include "link/Operator.h"
#include "base/DateTime.h"
#include "base/EdsFormat.h"

namespace fieldset {

struct DeviceNetFinishRequest {
  // The main window's "Offline" option: nothing is sent to the controller.
  bool Offline = false;
  // COM number of the main window's port list entry (0: the list is empty).
  std::uint8_t PortNumber = 0;
  // Where "TAVODNS <node>.eds" goes.
  std::filesystem::path EdsFolder;
  // The EDSInfo texts of the connection window.
  std::string Description;
  std::string Author;
  // Stamped into the block-0 header and the EDS file.
  LocalDateTime Now;
  // For the controller's tools (the default) or strict readers.
  EdsFormat Format = EdsFormat::ControllerTools;
  // When given, receives what the writer had to change for a strict file.
  EdsWriteReport* EdsReport = nullptr;
};

enum class DeviceNetFinishResult {
  // Busy with another operation, or the port could not be opened ("Can't
  // open COM n!", no port at all): nothing was written.
  NotStarted,
  // The port was refused or the controller stopped answering ("Timeout"):
  // reported, port closed, Busy clear. The editor's controls are the user's
  // again; the EEPROM may be partly written.
  Failed,
  // The EEPROM was written (online) but the EDS file was not: reported with
  // its path and reason. The configuration is not finished.
  FileFailed,
  // Status "Produce .EDS file is OK".
  Done,
};

DeviceNetFinishResult FinishDeviceNet(Console& console, Operator& op, const DeviceNetFinishRequest& request);

// Status line after an online finish that wrote the EEPROM but not the file.
inline constexpr const char* EepromWrittenEdsFailedStatus = "EEPROM is written; the .EDS file is not";
// Status line after an offline finish whose file could not be written.
inline constexpr const char* EdsFailedStatus = "The .EDS file is not written";

}  // namespace fieldset
