#pragma once
// A serial link whose far end is a script: each line written is answered by
// chunks that arrive after given delays on a fake clock.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/SerialLink.h"

namespace fieldset::testing {

struct Chunk {
  std::uint64_t afterMs = 0;
  std::string bytes;
};

class ScriptedLink : public SerialLink {
 public:
  using Responder = std::function<std::vector<Chunk>(const std::string& line)>;

  explicit ScriptedLink(Responder responder = {}) : responder_(std::move(responder)) {}

  PortOpenResult Open(std::uint8_t) override {
    open_ = true;
    return {};
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

  void Write(const std::string& bytes) override;
  std::size_t BytesWaiting() override;
  std::string ReadAll() override;
  std::size_t OutputPending() override { return stuckOutput ? 1 : 0; }
  void ClearInput() override { received_.clear(); }

  std::uint64_t NowMs() override { return now_; }
  void ProcessEvents() override {}
  void WaitForInput(std::uint64_t deadlineMs) override;

  bool stuckOutput = false;
  std::vector<std::string> written;  // every line written, without its CR

 private:
  void Deliver();

  Responder responder_;
  bool open_ = false;
  std::uint64_t now_ = 1000;
  std::deque<std::pair<std::uint64_t, std::string>> pending_;  // due time, bytes
  std::string received_;
  std::vector<std::string> chunks_;  // delivered but unread, each read hands one chunk
};

}  // namespace fieldset::testing
