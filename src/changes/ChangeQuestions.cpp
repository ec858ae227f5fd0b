/*
 * Wraps the change-list builders as DescribeChangesFunction hooks that return only the lines'
 * texts; each hook takes the current state and the controller's fresh reads.
 */
#include "changes/ChangeQuestions.h"

namespace fieldset {

std::vector<std::string> ChangeTexts(const std::vector<ChangeLine>& lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const ChangeLine& line : lines) texts.push_back(line.Text);
  return texts;
}

DescribeChangesFunction FinishChangeList(Application application) {
  // The application is captured by value.
  return [application](const SharedState& state, const ControllerReads& fresh) {
    return ChangeTexts(ChangesBeforeFinish(state, application, fresh));
  };
}

DescribeChangesFunction RestoreChangeList(const EepromBackup& backup) {
  // The backup is copied into the hook, so the hook does not depend on the caller's copy staying
  // alive.
  return [backup](const SharedState&, const ControllerReads& fresh) {
    return ChangeTexts(ChangesBeforeRestore(backup, fresh));
  };
}

DescribeChangesFunction ResetChangeList() {
  return [](const SharedState&, const ControllerReads& fresh) { return ChangeTexts(ChangesBeforeReset(fresh)); };
}

}  // namespace fieldset
