#include "record/RecordState.h"

#include "link/Operator.h"
#include "modules/RackChanges.h"
#include "rack/RackApply.h"
#include "rack/RackCapture.h"
#include "shell/SessionSettings.h"

namespace fieldset {

namespace {

// Applying what the state already holds asks nothing new; what it would tell
// the person was told when the settings were made.
class SilentOperator : public Operator {
 public:
  void ShowMessage(const std::string&, const std::string&, Icon) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
  bool AskOkCancel(const std::string&, const std::string&) override { return true; }
  void SetStatus(const std::string&) override {}
  bool ConfirmChanges(const std::vector<std::string>&) override { return false; }
};

}  // namespace

SharedState ConfigurationForRecord(const SharedState& state) {
  SharedState copy = state;
  if (!state.Rack.RackKnown) return copy;
  SilentOperator quiet;
  const RackTarget target = state.Session.OfflineMode ? RackTarget::Offline : RackTarget::Controller;
  SharedState applied = state;
  if (ApplyRackFile(applied, CaptureRackFile(state), target, quiet).Applied()) {
    // An offline apply starts from a fresh state: what the rack was read
    // from stays the state's own.
    ChooseOffline(applied, state.Session.OfflineMode);
    CopyFirmware(applied, state);
    return applied;
  }
  return copy;
}

}  // namespace fieldset
