#pragma once
// How the main window's writes end, in the words of the history of writes.

#include "link/Connect.h"
#include "link/FinishRequest.h"
#include "record/WriteHistory.h"

namespace fieldset {

// Done is done; a cancel at the change list is cancelled; anything else (the
// port not opened, a time-out, a failed read-back, an EDS file not written)
// failed.
WriteOutcome HistoryOutcome(OperationResult result);
WriteOutcome HistoryOutcome(FinishResult result);

}  // namespace fieldset
