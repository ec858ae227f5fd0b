#include "rack/RackFinish.h"

#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenFinish.h"
#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"

namespace fieldset {

FinishResult FinishRack(Console& console, Operator& op, FinishRequest request) {
  const SharedState& state = console.state();
  if (state.SelectedApplication == Application::CANopen) return FinishPDO(console, op, request);
  request.Description = state.EdsDescription;
  request.Author = state.EdsCreatedBy;
  return FinishDeviceNet(console, op, request);
}

std::filesystem::path RackEdsFile(const SharedState& state, const std::filesystem::path& folder) {
  return folder / (state.SelectedApplication == Application::CANopen ? CanopenEdsFileName(state.NodeId)
                                                                     : DeviceNetEdsFileName(state));
}

}  // namespace fieldset
