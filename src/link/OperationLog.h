#pragma once
// The start and end lines an operation leaves in the console log, when the
// link it runs over keeps one (a LoggingLink); over any other link nothing
// happens, so front ends and tests call these alike.

#include <string>
#include <string_view>

#include "link/Connect.h"
#include "link/EepromBackup.h"
#include "link/FinishRequest.h"
#include "link/SerialLink.h"

namespace fieldset {

void BeginLoggedOperation(SerialLink& link, std::string_view name);
void EndLoggedOperation(SerialLink& link, std::string_view outcome);
// A line of the program's own (the file a backup or an EDS file went to).
void LogNote(SerialLink& link, std::string_view text);

// The outcome as the end line words it.
const char* OutcomeText(OperationResult result);
const char* OutcomeText(FinishResult result);

// Names the operation and its outcome in the log for as long as it lives:
// Begin now, End with the outcome given last (or "not started" when none is).
class LoggedOperation {
 public:
  LoggedOperation(SerialLink& link, std::string_view name) : link_(link) { BeginLoggedOperation(link, name); }
  ~LoggedOperation() { EndLoggedOperation(link_, outcome_); }
  LoggedOperation(const LoggedOperation&) = delete;
  LoggedOperation& operator=(const LoggedOperation&) = delete;
  void Outcome(std::string_view text) { outcome_.assign(text); }

 private:
  SerialLink& link_;
  std::string outcome_ = "not started";
};

}  // namespace fieldset
