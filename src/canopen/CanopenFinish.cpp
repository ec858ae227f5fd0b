#include "canopen/CanopenFinish.h"

#include <sstream>

#include "base/FileOutput.h"
#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenParameters.h"
#include "canopen/OutputErrors.h"
#include "link/Block0Image.h"
#include "link/Connect.h"
#include "link/EdsReplace.h"
#include "link/EepromTransfer.h"
#include "link/OperationState.h"
#include "link/StoredImages.h"
#include "link/WriteSequence.h"

namespace fieldset {

namespace {

constexpr const char* kOfflineOk = "Produce EDS file is OK";
constexpr const char* kOnlineOk = "Produce .EDS file is OK";

}  // namespace

// Block 1 (output error settings, and the bytes the EDS file describes),
// then block 0 whose word 1 carries the sizes of blocks 1 and 2, and the
// three parameter words of block 2.
void PrepareCanopenImages(SharedState& state, const LocalDateTime& now) {
  // The generated PDOs are not stored: the controller builds them again.
  state.Settings.UserDefinedFlags = static_cast<std::uint8_t>(state.Settings.UserDefinedFlags & ~0x03u);
  BuildCanopenBlock1Image(state);
  StoreBlock2Image(state, BuildCanopenBlock2Image(state), CanopenBlock2Size);
  StoreBlock0Image(state, Application::CANopen, now);
}

namespace {

// nullopt: the person kept the file of the same name that was there.
std::optional<FileWriteResult> WriteEdsFile(const SharedState& state, Operator& op,
                                            const FinishRequest& request, EdsWriteReport& report) {
  std::ostringstream text;
  report = WriteCanopenEds(text, state, request.Online, request.EdsDateTime(), request.EdsDateTime(),
                           request.Format);
  if (request.EdsReport) *request.EdsReport = report;
  const std::filesystem::path path = request.EdsFolder / CanopenEdsFileName(state.Rack.NodeId);
  if (request.AskBeforeReplacingEds && !MayReplaceEdsFile(op, path, text.str())) {
    op.SetStatus(EdsKeptStatus(path, request.Online));
    return std::nullopt;
  }
  return WriteFileWhole(path, text.str());
}

FinishResult FinishOffline(SharedState& state, Operator& op, const FinishRequest& request) {
  EdsWriteReport report;
  const std::optional<FileWriteResult> file = WriteEdsFile(state, op, request, report);
  state.Canopen.OutputErrorBytes.clear();
  OperationEnds(state);
  if (!file) return FinishResult::FileFailed;
  const FileWriteResult& written = *file;
  if (!written.Ok) {
    op.SetStatus(EdsFailedStatus);
    op.ShowMessage(written.Error, {}, Operator::Icon::Warning);
    return FinishResult::FileFailed;
  }
  op.SetStatus(EdsWrittenStatus(kOfflineOk, report));
  return FinishResult::Done;
}

}  // namespace

void ProcessCanopenError(SharedState& state, Console& console) {
  if (console.link().IsOpen()) console.link().Close();
  OperationEnds(state);
}

FinishResult FinishPDO(SharedState& state, Console& console, Operator& op, const FinishRequest& request) {
  if (state.Operation.Busy) return FinishResult::NotStarted;
  // What the finish takes is what the person chose: a rack file saved now
  // captures it.
  state.Settings.SettingsHeld = true;
  if (!request.Online) return FinishOffline(state, op, request);

  // The images are built on a copy: until the person says "Write" and every
  // word is read back, the state keeps what the controller held.
  SharedState built = state;
  PrepareCanopenImages(built, request.Now);
  WriteSteps steps = ImageWriteSteps(built, Application::CANopen);
  steps.CheckRack = [&state](const ControllerIdentity& found) { return SameRackAsConnect(state, found); };
  const WriteSequenceResult written =
      RunWriteSequence(state, console, op, steps,
                       {request.PortNumber, request.Now, request.SaveBackup, request.DescribeChanges, request.Reads});
  if (written.Outcome != WriteOutcome::Written) return FinishResultOf(written.Outcome);

  PrepareCanopenImages(state, request.Now);
  RecordStoredConfiguration(state, request.Now);
  EdsWriteReport report;
  const std::optional<FileWriteResult> eds = WriteEdsFile(state, op, request, report);
  state.Canopen.OutputErrorBytes.clear();
  if (!eds) return FinishResult::FileFailed;
  const FileWriteResult& file = *eds;
  if (!file.Ok) {
    op.SetStatus(EepromWrittenEdsFailedStatus);
    op.ShowMessage(
        "The configuration was written to the controller, but the EDS file could not be written: " + file.Error,
        {}, Operator::Icon::Warning);
    return FinishResult::FileFailed;
  }
  op.SetStatus(EdsWrittenStatus(kOnlineOk, report));
  return FinishResult::Done;
}

}  // namespace fieldset
