#include "link/ChangeQuestion.h"

namespace fieldset {

bool ConfirmWrite(Operator& op, const DescribeChangesFunction& describe, const SharedState& state) {
  if (!describe) return true;
  if (op.ConfirmChanges(describe(state))) return true;
  op.SetStatus(WriteCancelledStatus);
  return false;
}

}  // namespace fieldset
