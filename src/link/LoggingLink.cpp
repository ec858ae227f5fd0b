/*
 * Passes every call on to the inner link and writes a line to the ConsoleLog for each port
 * opening, closing, write and non-empty read, timed on the inner link's clock.
 */
#include "link/LoggingLink.h"

namespace fieldset {

PortOpenResult LoggingLink::Open(std::uint8_t portNumber) {
  PortOpenResult result = inner_.Open(portNumber);
  std::string text = "COM" + std::to_string(portNumber);
  // The log text is built from the open result: a port 5 already taken logs "COM5 in use".
  switch (result.status) {
    case PortOpenResult::Status::Opened:
      text += " opened";
      break;
    case PortOpenResult::Status::NotFound:
      text += " not found";
      break;
    case PortOpenResult::Status::InUse:
      text += " in use";
      break;
    case PortOpenResult::Status::OtherError:
      text += " not opened: " + result.errorText;
      break;
  }
  log_.Note(text, inner_.NowMs());
  return result;
}

void LoggingLink::Close() {
  // Checked before closing, so closing an already closed port leaves no log line.
  const bool wasOpen = inner_.IsOpen();
  inner_.Close();
  if (wasOpen) log_.Note("port closed", inner_.NowMs());
}

void LoggingLink::Write(const std::string& bytes) {
  log_.Sent(bytes, inner_.NowMs());
  inner_.Write(bytes);
}

std::string LoggingLink::ReadAll() {
  std::string bytes = inner_.ReadAll();
  // Empty reads are not logged, so polling adds no lines.
  if (!bytes.empty()) log_.Received(bytes, inner_.NowMs());
  return bytes;
}

}  // namespace fieldset
