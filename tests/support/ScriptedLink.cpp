#include "support/ScriptedLink.h"

namespace fieldset::testing {

void ScriptedLink::Write(const std::string& bytes) {
  std::string line = bytes;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  written.push_back(line);
  if (!responder_) return;
  std::uint64_t at = now_;
  for (auto& chunk : responder_(line)) {
    at += chunk.afterMs;
    pending_.emplace_back(at, chunk.bytes);
  }
}

void ScriptedLink::Deliver() {
  while (!pending_.empty() && pending_.front().first <= now_) {
    chunks_.push_back(pending_.front().second);
    pending_.pop_front();
  }
}

std::size_t ScriptedLink::BytesWaiting() {
  Deliver();
  std::size_t n = 0;
  for (auto& c : chunks_) n += c.size();
  return n;
}

// A real port hands over whatever has arrived; here each read takes one
// chunk so that chunk edges stay where the script put them.
std::string ScriptedLink::ReadAll() {
  Deliver();
  if (chunks_.empty()) return {};
  std::string first = chunks_.front();
  chunks_.erase(chunks_.begin());
  return first;
}

void ScriptedLink::WaitForInput(std::uint64_t deadlineMs) {
  if (!pending_.empty() && pending_.front().first < deadlineMs)
    now_ = std::max(now_, pending_.front().first);
  else
    now_ = std::max(now_, deadlineMs);
  Deliver();
}

}  // namespace fieldset::testing
