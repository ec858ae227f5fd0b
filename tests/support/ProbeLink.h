#pragma once
// A link whose ports answer the probe as given: absent, in use or present.

#include <map>

#include "link/SerialLink.h"

namespace fieldset::testing {

class ProbeLink : public SerialLink {
 public:
  std::map<int, PortOpenResult::Status> ports;  // ports not listed are absent

  PortOpenResult Open(std::uint8_t n) override {
    ++opens;
    auto it = ports.find(n);
    if (it == ports.end()) return {PortOpenResult::Status::NotFound, "no such port", {}};
    if (it->second == PortOpenResult::Status::Opened) open_ = true;
    return {it->second, "port text", {}};
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Write(const std::string&) override {}
  std::size_t BytesWaiting() override { return 0; }
  std::string ReadAll() override { return {}; }
  std::size_t OutputPending() override { return 0; }
  void ClearInput() override {}
  std::uint64_t NowMs() override { return now; }
  void ProcessEvents() override {}
  void WaitForInput(std::uint64_t deadline) override { now = deadline; }

  int opens = 0;
  std::uint64_t now = 0;

 private:
  bool open_ = false;
};

}  // namespace fieldset::testing
