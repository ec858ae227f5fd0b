#include "changes/ChangeQuestions.h"

namespace fieldset {

std::vector<std::string> ChangeTexts(const std::vector<ChangeLine>& lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const ChangeLine& line : lines) texts.push_back(line.Text);
  return texts;
}

DescribeChangesFunction FinishChangeList(Application application) {
  return [application](const SharedState& state) {
    return ChangeTexts(ChangesBeforeFinish(state, application));
  };
}

DescribeChangesFunction RestoreChangeList(const EepromBackup& backup) {
  return [backup](const SharedState& state) { return ChangeTexts(ChangesBeforeRestore(state, backup)); };
}

DescribeChangesFunction ResetChangeList() {
  return [](const SharedState& state) { return ChangeTexts(ChangesBeforeReset(state)); };
}

}  // namespace fieldset
