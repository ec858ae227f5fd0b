/*
 * Runs the finish of the selected application on a rack already applied to the state, and names
 * the EDS file that finish writes. For CANopen the request goes to FinishPDO unchanged; for
 * DeviceNet, FinishRack overwrites its description and author with the state's EDS texts before
 * FinishDeviceNet runs.
 */
#include "rack/RackFinish.h"

#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenFinish.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"

namespace fieldset {

FinishResult FinishRack(SharedState& state, Console& console, Operator& op, FinishRequest request) {
  if (state.Session.SelectedApplication == Application::CANopen) return FinishPDO(state, console, op, request);
  // Any Description or Author the caller put into the request is replaced here, even with empty
  // texts.
  request.Description = state.Settings.EdsDescription;
  request.Author = state.Settings.EdsCreatedBy;
  return FinishDeviceNet(state, console, op, request);
}

std::filesystem::path RackEdsFile(const SharedState& state, const std::filesystem::path& folder) {
  return folder / (state.Session.SelectedApplication == Application::CANopen ? CanopenEdsFileName(state.Rack.NodeId)
                                                                             : DeviceNetEdsFileName(state));
}

}  // namespace fieldset
