#pragma once
// What both finishes (CANopen and DeviceNet) are asked to do and how they end.
// Online a finish stores the configuration in the controller EEPROM and then
// writes the EDS file; offline it writes the EDS file alone.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/DateTime.h"
#include "base/EdsFormat.h"
#include "link/ChangeQuestion.h"
#include "link/ControllerReads.h"
#include "link/EepromBackup.h"

namespace fieldset {

struct FinishRequest {
  // The main window's "Online" option; offline nothing is sent to the controller.
  bool Online = false;
  // COM number of the main window's port list entry (0: the list is empty).
  std::uint8_t PortNumber = 0;
  // The folder the EDS file goes to.
  std::filesystem::path EdsFolder;
  // The PC clock: the block-0 date words record when the controller was
  // configured, and the EDS file takes it too unless EdsTime is given.
  LocalDateTime Now;
  // DeviceNet: the EDSInfo texts of the connection window. CANopen keeps its
  // texts in the shared state.
  std::string Description = {};
  std::string Author = {};
  // For the controller's tools (the default) or strict readers.
  EdsFormat Format = EdsFormat::ControllerTools;
  // When given, receives what the writer had to change for a strict file.
  EdsWriteReport* EdsReport = nullptr;
  // The dates and times written into the EDS file, when they must not follow
  // the clock (SOURCE_DATE_EPOCH, for files that build alike). The EEPROM
  // always takes Now.
  std::optional<LocalDateTime> EdsTime = std::nullopt;
  // Online, before anything is written: receives the words about to be
  // overwritten. A save that fails stops the finish with nothing written.
  // Null: no backup.
  SaveBackupFunction SaveBackup = nullptr;
  // Online, before anything is sent or built: the change list the person
  // confirms ("Write") or cancels. The windows fill it through
  // WindowFinishRequest, fieldset-cli with FinishChangeList. Null: no question.
  DescribeChangesFunction DescribeChanges = nullptr;
  // Online: what this operation has read from the controller already (a
  // Connect of the same operation: fieldset-cli's write, Write Rack). The
  // finish reads only what it lacks. Null: it reads afresh.
  ControllerReads* Reads = nullptr;
  // An EDS file of the same name that says something else (another
  // controller set to the same node) is replaced only when the person says
  // so (MayReplaceEdsFile); kept, the finish ends FileFailed without a
  // message. False: replaced without a question (fieldset-cli's files).
  bool AskBeforeReplacingEds = false;

  LocalDateTime EdsDateTime() const { return EdsTime.value_or(Now); }
};

enum class FinishResult {
  // Busy with another operation, or the port could not be opened ("Can't
  // open COM n!", no port at all): nothing was written.
  NotStarted,
  // The port was refused, the backup could not be taken or saved, the
  // controller stopped answering ("Timeout", or the unverified text once the
  // marker was sent), or a word read back differed from the one written
  // ("EEPROM verify failed ..."): reported, port closed, Busy clear, no EDS
  // file, nothing counted as stored. The EEPROM may be partly written, with
  // its image marker 0.
  Failed,
  // The person cancelled at the change list: nothing was sent, built or
  // written, the state is as it was (status WriteCancelledStatus).
  Cancelled,
  // The EDS file could not be written: reported with its path and reason.
  // Online the EEPROM was written before.
  FileFailed,
  // The EDS file is written (status "Produce .EDS file is OK", offline
  // CANopen "Produce EDS file is OK").
  Done,
};

// Status line after an online finish that wrote the EEPROM but not the file.
inline constexpr const char* EepromWrittenEdsFailedStatus = "EEPROM is written; the .EDS file is not";
// Status line after an offline finish whose file could not be written.
inline constexpr const char* EdsFailedStatus = "The .EDS file is not written";

}  // namespace fieldset
