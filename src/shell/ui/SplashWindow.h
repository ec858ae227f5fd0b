#pragma once
// The splash shown for one second at start.

namespace fieldset {

// Shows the splash, lets one second pass on a monotonic clock while the
// events run, closes it. Midnight cannot stall it.
void ShowSplashForOneSecond();

}  // namespace fieldset
