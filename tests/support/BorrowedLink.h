#pragma once
// A handle on another link: every call goes on to it. fieldset-cli's tests
// give each run one on the test's controller, which outlives each command as
// a real one does; a link that watches the line overrides what it watches.

#include <cstdint>
#include <string>

#include "link/SerialLink.h"

namespace fieldset::testing {

class BorrowedLink : public SerialLink {
 public:
  explicit BorrowedLink(SerialLink& line) : line_(line) {}
  PortOpenResult Open(std::uint8_t n) override { return line_.Open(n); }
  void Close() override { line_.Close(); }
  bool IsOpen() const override { return line_.IsOpen(); }
  void Write(const std::string& bytes) override { line_.Write(bytes); }
  std::size_t BytesWaiting() override { return line_.BytesWaiting(); }
  std::string ReadAll() override { return line_.ReadAll(); }
  std::size_t OutputPending() override { return line_.OutputPending(); }
  void ClearInput() override { line_.ClearInput(); }
  std::uint64_t NowMs() override { return line_.NowMs(); }
  void ProcessEvents() override { line_.ProcessEvents(); }
  void WaitForInput(std::uint64_t deadlineMs) override { line_.WaitForInput(deadlineMs); }

 private:
  SerialLink& line_;
};

}  // namespace fieldset::testing
