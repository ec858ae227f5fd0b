#pragma once
// "Finish" of a CANopen configuration. Online it stores the configuration in
// the controller EEPROM (block 0 from address 40, block 1 from 0, block 2 on)
// and then writes the EDS file; offline it writes the EDS file alone. The
// parameters typed in the window are validated and applied before this runs.

#include <cstdint>
#include <filesystem>

#include "base/DateTime.h"
#include "link/Console.h"
#include "link/Operator.h"
#include "base/DateTime.h"
#include "base/EdsFormat.h"

namespace fieldset {

struct CanopenFinishRequest {
  // The main window's "Online" option; offline nothing is sent to the controller.
  bool Online = false;
  // COM number of the main window's port list entry (0: the list is empty).
  std::uint8_t PortNumber = 0;
  // Where "COPn<node>.eds" goes.
  std::filesystem::path EdsFolder;
  // Stamped into the block-0 header and the EDS file.
  LocalDateTime Now;
  // For the controller's tools (the default) or strict readers.
  EdsFormat Format = EdsFormat::ControllerTools;
  // When given, receives what the writer had to change for a strict file.
  EdsWriteReport* EdsReport = nullptr;
};

enum class CanopenFinishResult {
  // Busy with another operation, or the port could not be opened ("Can't
  // open COM n!", no port at all): nothing was written.
  NotStarted,
  // The port was refused or the controller stopped answering ("Timeout"):
  // reported, port closed, Busy clear, no EDS file. The EEPROM may be partly
  // written.
  Failed,
  // The EDS file could not be written: reported with its path and reason.
  // Online the EEPROM was written before.
  FileFailed,
  // Offline "Produce EDS file is OK", online "Produce .EDS file is OK".
  Done,
};

// The finish step. Online: builds the three images from the shared state
// (block 1 first, since block 0 records its size), writes them through the
// console, and only then counts them as the stored configuration
// (EepromConfigValid 1, configuration date). OutputErrorBytes, filled for the
// EDS file, is empty again afterwards.
CanopenFinishResult FinishPDO(Console& console, Operator& op, const CanopenFinishRequest& request);

// After a failed exchange: the port is closed and the controller is free again.
void ProcessCanopenError(Console& console);

// Status line after an online finish that wrote the EEPROM but not the file.
inline constexpr const char* CanopenEepromWrittenEdsFailedStatus = "EEPROM is written; the .EDS file is not";
// Status line after an offline finish whose file could not be written.
inline constexpr const char* CanopenEdsFailedStatus = "The EDS file is not written";

}  // namespace fieldset
