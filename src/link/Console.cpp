#include "link/Console.h"

#include "base/NumberText.h"

namespace fieldset {

namespace {
constexpr int kDrainPolls = 10;
constexpr std::string_view kEditorPrompt = "-->";
}  // namespace

bool Console::SendLine(std::string_view command) {
  ++exchanges_;
  // Whatever arrived after the previous exchange succeeded belongs to nobody.
  if (link_.BytesWaiting() > 0) link_.ReadAll();
  link_.Write(TrimSpaces(command) + "\r");
  bool drained = false;
  for (int poll = 0; poll < kDrainPolls; ++poll) {
    if (link_.OutputPending() == 0) {
      drained = true;
      break;
    }
  }
  if (!drained) return false;
  // Give the windows one pass before the reply loop starts.
  link_.ProcessEvents();
  return true;
}

// Each chunk the port hands over loses the spaces at its edges; line breaks stay.
void Console::AppendWaiting(std::string& reply) {
  reply += TrimSpaces(link_.ReadAll());
}

bool Console::SendAndExpect(std::string_view command, std::string_view expected) {
  return SendAndExpectEither(command, expected, {}) == 0;
}

int Console::SendAndExpectEither(std::string_view command, std::string_view first, std::string_view second) {
  if (!SendLine(command)) return -1;
  state_.ConsoleReply.clear();
  const std::string markers[] = {TrimSpaces(first), TrimSpaces(second)};
  const std::uint64_t start = link_.NowMs();
  const std::uint64_t deadline = start + state_.ConsoleTimeoutMs;
  for (;;) {
    if (link_.NowMs() - start >= state_.ConsoleTimeoutMs) {
      ++timedOut_;
      return -1;
    }
    if (link_.BytesWaiting() > 0) {
      AppendWaiting(state_.ConsoleReply);
      continue;
    }
    const std::string reply = TrimSpaces(state_.ConsoleReply);
    int which = -1;
    std::size_t at = std::string::npos;
    for (int m = 0; m < 2; ++m) {
      if (markers[m].empty()) continue;  // an empty marker never matches
      const std::size_t found = reply.find(markers[m]);
      if (found < at) {
        at = found;
        which = m;
      }
    }
    if (which >= 0) {
      state_.ConsoleReply = reply.substr(0, at);
      return which;
    }
    link_.WaitForInput(deadline);
  }
}

bool Console::SendAndReadValue(std::string_view command, std::string_view label, double& value,
                               std::string* valueText) {
  if (!SendLine(command)) return false;
  std::string reply;
  const std::string wanted = TrimSpaces(label);
  const std::uint64_t start = link_.NowMs();
  const std::uint64_t deadline = start + state_.ConsoleTimeoutMs;
  for (;;) {
    if (link_.NowMs() - start >= state_.ConsoleTimeoutMs) {
      ++timedOut_;
      return false;
    }
    if (link_.BytesWaiting() > 0) {
      AppendWaiting(reply);
      continue;
    }
    const std::size_t prompt = reply.find(kEditorPrompt);
    if (prompt == std::string::npos) {
      link_.WaitForInput(deadline);
      continue;
    }
    // The prompt means the console has finished printing.
    const std::string text = TrimSpaces(reply);
    const std::size_t at = wanted.empty() ? std::string::npos : text.find(wanted);
    if (at == std::string::npos) return false;
    const std::size_t from = at + wanted.size();
    const std::size_t to = text.find(kEditorPrompt, from);
    const std::string_view between =
        std::string_view(text).substr(from, to == std::string::npos ? std::string::npos : to - from);
    value = LeadingNumber(between);
    if (valueText) *valueText = between;
    return true;
  }
}

void Console::WaitMilliseconds(std::uint32_t ms) {
  const std::uint64_t start = link_.NowMs();
  while (link_.NowMs() - start < ms) link_.WaitForInput(start + ms);
}

}  // namespace fieldset
