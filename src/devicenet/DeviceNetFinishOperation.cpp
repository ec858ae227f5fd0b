/*
 * Finishes a DeviceNet configuration. The person's EDS texts are first recorded in the settings.
 * Offline, the link is closed and only the EDS file is written. Online, the EEPROM images are
 * built on a copy of the state and written through the shared write sequence, which checks the
 * rack against the live state. Only after a full write are the same images built into the live
 * state, the stored configuration recorded and the EDS file written. All EDS output passes through
 * WriteEds, which composes the whole text in memory before it touches the disk.
 */
#include "devicenet/DeviceNetFinishOperation.h"

#include <sstream>

#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetEdsFile.h"
#include "devicenet/DeviceNetFinish.h"
#include "link/Block0Image.h"
#include "link/Connect.h"
#include "link/EdsReplace.h"
#include "link/EepromTransfer.h"
#include "link/OperationState.h"
#include "link/StoredImages.h"
#include "link/WriteSequence.h"

namespace fieldset {

namespace {

constexpr const char* kEdsOk = "Produce .EDS file is OK";

// A file that cannot be written is never reported as produced.
FinishResult WriteEds(const SharedState& state, Operator& op, const FinishRequest& request,
                      const char* failedStatus) {
  std::ostringstream text;
  // The text is composed whole in memory first, so the replace question and the write both see the
  // exact bytes that would be stored.
  const EdsWriteReport report = WriteDeviceNetEds(text, state, request.Description, request.Author,
                                                  !request.Online, request.EdsDateTime(), request.Format);
  // EdsReport is an optional out-pointer; when the caller passes none, the report is only used for
  // the status text.
  if (request.EdsReport) *request.EdsReport = report;
  const std::filesystem::path path = request.EdsFolder / DeviceNetEdsFileName(state);
  // If the person declines to replace the existing file, the file stays untouched and the result
  // is FileFailed with a "kept" status, not a success.
  if (request.AskBeforeReplacingEds && !MayReplaceEdsFile(op, path, text.str())) {
    op.SetStatus(EdsKeptStatus(path, request.Online));
    return FinishResult::FileFailed;
  }
  const FileWriteResult written = WriteFileWhole(path, text.str());
  if (!written.Ok) {
    op.SetStatus(failedStatus);
    op.ShowMessage(written.Error, {}, Operator::Icon::Warning);
    return FinishResult::FileFailed;
  }
  op.SetStatus(EdsWrittenStatus(kEdsOk, report));
  return FinishResult::Done;
}

// Offline path: an open link is closed first, and OperationEnds runs whether or not the EDS file
// could be written.
FinishResult FinishOffline(SharedState& state, Console& console, Operator& op, const FinishRequest& request) {
  if (console.link().IsOpen()) console.link().Close();
  const FinishResult result = WriteEds(state, op, request, EdsFailedStatus);
  OperationEnds(state);
  return result;
}

}  // namespace

FinishResult FinishDeviceNet(SharedState& state, Console& console, Operator& op, const FinishRequest& request) {
  // An online finish during a running operation returns before anything, settings included, is
  // changed.
  if (request.Online && state.Operation.Busy) return FinishResult::NotStarted;
  // What the finish takes is what the person chose: a rack file saved now
  // captures it, texts included.
  state.Settings.EdsDescription = request.Description;
  state.Settings.EdsCreatedBy = request.Author;
  state.Settings.SettingsHeld = true;
  if (!request.Online) return FinishOffline(state, console, op, request);

  // Built on a copy: until every word is read back, the state keeps what
  // the controller held. Block 1 and block 2 first: word 1 of block 0
  // carries their sizes.
  const auto build = [&request](SharedState& target) {
    SetStoredApplication(target, 1);
    PrepareDeviceNetImages(target);
    StoreBlock0Image(target, Application::DeviceNet, request.Now);
  };
  // The images are built on this copy, so a failed or cancelled write leaves the live state's
  // images as the controller still holds them.
  SharedState built = state;
  build(built);
  WriteSteps steps = ImageWriteSteps(built, Application::DeviceNet);
  // The rack check compares the controller found against the live state, not against the copy
  // being written.
  steps.CheckRack = [&state](const ControllerIdentity& found) { return SameRackAsConnect(state, found); };
  const WriteSequenceResult written =
      RunWriteSequence(state, console, op, steps,
                       {request.PortNumber, request.Now, request.SaveBackup, request.DescribeChanges, request.Reads});
  // Any outcome other than a full write is mapped to its finish result, and no EDS file is
  // produced.
  if (written.Outcome != WriteOutcome::Written) return FinishResultOf(written.Outcome);

  // The same build is repeated on the live state, so it now holds exactly the images that were
  // written.
  build(state);
  RecordStoredConfiguration(state, request.Now);
  // An EDS failure here gets its own status, because the EEPROM already holds the configuration.
  return WriteEds(state, op, request, EepromWrittenEdsFailedStatus);
}

}  // namespace fieldset
