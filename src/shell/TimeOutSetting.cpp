#include "shell/TimeOutSetting.h"

#include "base/NumberText.h"
#include "shell/SessionSettings.h"

namespace fieldset {

bool ApplyTimeOutText(SharedState& state, const std::string& text) {
  // Leading blanks skipped, trailing text ignored, like the console's numbers.
  const double value = LeadingNumber(text);
  if (value >= 100000 || !(value > 0)) return false;
  const double rounded = RoundHalfEven(value);
  if (rounded < 1) return false;  // 0.3 would round to a time-out of nothing
  SetConsoleTimeout(state, static_cast<std::uint32_t>(rounded));
  return true;
}

}  // namespace fieldset
