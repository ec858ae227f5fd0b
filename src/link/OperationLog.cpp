/*
 * Lets any code log operations over any SerialLink. Each call looks for a LoggingLink behind the
 * link and does nothing when there is none. The two result enums are mapped to the words of an
 * operation's end line.
 */
#include "link/OperationLog.h"

#include "link/LoggingLink.h"

namespace fieldset {

void BeginLoggedOperation(SerialLink& link, std::string_view name) {
  // dynamic_cast gives null for any other link, so the begin line is simply skipped there.
  if (auto* logging = dynamic_cast<LoggingLink*>(&link)) logging->BeginOperation(name);
}

void EndLoggedOperation(SerialLink& link, std::string_view outcome) {
  if (auto* logging = dynamic_cast<LoggingLink*>(&link)) logging->EndOperation(outcome);
}

void LogNote(SerialLink& link, std::string_view text) {
  if (auto* logging = dynamic_cast<LoggingLink*>(&link)) logging->log().Note(text, logging->NowMs());
}

const char* OutcomeText(OperationResult result) {
  switch (result) {
    case OperationResult::NotStarted:
      return "not started";
    case OperationResult::Cancelled:
      return "cancelled";
    case OperationResult::Failed:
      return "failed";
    case OperationResult::Done:
      return "done";
  }
  // Reached only for a value that no case names; the end line then carries an empty outcome.
  return "";
}

const char* OutcomeText(FinishResult result) {
  switch (result) {
    case FinishResult::NotStarted:
      return "not started";
    case FinishResult::Failed:
      return "failed";
    case FinishResult::Cancelled:
      return "cancelled";
    case FinishResult::FileFailed:
      // FileFailed gets its own wording, since online the EEPROM may already have been written.
      return "EDS file not written";
    case FinishResult::Done:
      return "done";
  }
  return "";
}

}  // namespace fieldset
