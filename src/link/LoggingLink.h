#pragma once
// A serial link that records the conversation in a ConsoleLog on its way
// through: what is written, what is read, the port opening and closing. Put
// in front of the real link once, it logs every operation without their
// code knowing. It adds one log line per line sent or reply received and no
// copies of the bytes beyond the log's own.

#include <string_view>

#include "link/ConsoleLog.h"
#include "link/SerialLink.h"

namespace fieldset {

class LoggingLink : public SerialLink {
 public:
  LoggingLink(SerialLink& inner, ConsoleLog& log) : inner_(inner), log_(log) {}

  // The start and end line of an operation, timed on the link's clock.
  void BeginOperation(std::string_view name) { log_.BeginOperation(name, inner_.NowMs()); }
  void EndOperation(std::string_view outcome) { log_.EndOperation(outcome, inner_.NowMs()); }

  PortOpenResult Open(std::uint8_t portNumber) override;
  void Close() override;
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Write(const std::string& bytes) override;
  std::size_t BytesWaiting() override { return inner_.BytesWaiting(); }
  std::string ReadAll() override;
  std::size_t OutputPending() override { return inner_.OutputPending(); }
  void ClearInput() override { inner_.ClearInput(); }
  std::uint64_t NowMs() override { return inner_.NowMs(); }
  void ProcessEvents() override { inner_.ProcessEvents(); }
  void WaitForInput(std::uint64_t deadlineMs) override { inner_.WaitForInput(deadlineMs); }
  void LogNote(std::string_view text) override { log_.Note(text, inner_.NowMs()); }
  std::string DeviceOf(std::uint8_t portNumber) const override { return inner_.DeviceOf(portNumber); }

  SerialLink& inner() { return inner_; }
  ConsoleLog& log() { return log_; }

 private:
  SerialLink& inner_;
  ConsoleLog& log_;
};

}  // namespace fieldset
