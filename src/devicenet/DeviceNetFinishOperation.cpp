#include "devicenet/DeviceNetFinishOperation.h"

#include "devicenet/DeviceNetEdsFile.h"
#include "devicenet/DeviceNetFinish.h"
#include "link/Block0Image.h"
#include "link/Connect.h"
#include "link/EepromTransfer.h"

namespace fieldset {

namespace {

constexpr std::string_view kEeprom = "[EEPROM:]";
constexpr const char* kEdsOk = "Produce .EDS file is OK";

// The console is at its top level after Connect (and after a backup); every
// exchange must succeed, the first failure ends the write.
ImageWriteResult WriteImages(Console& console, Operator& op) {
  if (!console.SendAndExpect("use eeprom", kEeprom)) return {ImageWriteResult::Status::Timeout};
  return WriteAndVerifyStateImages(console, op, console.state().Block2ImageCopy);
}

// A file that cannot be written is never reported as produced.
FinishResult WriteEds(const SharedState& state, Operator& op, const FinishRequest& request,
                      const char* failedStatus) {
  EdsWriteReport report;
  const FileWriteResult written =
      WriteDeviceNetEdsFile(request.EdsFolder, state, request.Description, request.Author, !request.Online,
                            request.EdsDateTime(), request.Format, &report);
  if (request.EdsReport) *request.EdsReport = report;
  if (!written.Ok) {
    op.SetStatus(failedStatus);
    op.ShowMessage(written.Error, {}, Operator::Icon::Warning);
    return FinishResult::FileFailed;
  }
  op.SetStatus(EdsWrittenStatus(kEdsOk, report));
  return FinishResult::Done;
}

FinishResult FinishOffline(Console& console, Operator& op, const FinishRequest& request) {
  SharedState& state = console.state();
  if (console.link().IsOpen()) console.link().Close();
  const FinishResult result = WriteEds(state, op, request, EdsFailedStatus);
  state.Busy = false;
  return result;
}

}  // namespace

FinishResult FinishDeviceNet(Console& console, Operator& op, const FinishRequest& request) {
  SharedState& state = console.state();
  if (request.Online && state.Busy) return FinishResult::NotStarted;
  // What the finish takes is what the person chose: a rack file saved now
  // captures it, texts included.
  state.EdsDescription = request.Description;
  state.EdsCreatedBy = request.Author;
  state.SettingsHeld = true;
  if (!request.Online) return FinishOffline(console, op, request);

  state.Busy = true;
  state.EepromBlock = 0;

  // Block 1 and block 2 first: word 1 of block 0 carries their sizes.
  state.StoredApplication = 1;
  PrepareDeviceNetImages(state);
  StoreBlock0Image(state, Application::DeviceNet, request.Now);

  SerialLink& link = console.link();
  switch (OpenControllerPort(link, op, request.PortNumber)) {
    case OperationResult::Done:
      break;
    case OperationResult::Failed:
      state.Busy = false;
      return FinishResult::Failed;
    case OperationResult::NotStarted:
      state.Busy = false;
      return FinishResult::NotStarted;
  }

  ImageWriteResult written{ImageWriteResult::Status::Timeout};
  if (BackupAndSave(console, op, StateImageWordCounts(state), request.Now, request.SaveBackup)) {
    written = WriteImages(console, op);
    if (!written.Ok()) ReportImageWriteFailure(op, written);
  }
  if (!written.Ok()) {
    if (link.IsOpen()) link.Close();
    state.Busy = false;
    return FinishResult::Failed;
  }
  if (link.IsOpen()) link.Close();
  RecordStoredConfiguration(state, request.Now);

  const FinishResult result = WriteEds(state, op, request, EepromWrittenEdsFailedStatus);
  state.Busy = false;
  return result;
}

}  // namespace fieldset
