#include "link/Console.h"

#include <array>

#include "base/NumberText.h"

namespace fieldset {

namespace {
constexpr int kDrainPolls = 10;
constexpr std::string_view kEditorPrompt = "-->";
// Every prompt the console prints; each ends a reply.
constexpr std::array<std::string_view, 4> kPrompts = {"TRLCAN", "[EEPROM:]", "[COM0:]", kEditorPrompt};

struct FoundPrompt {
  std::size_t at = std::string::npos;
  std::string_view prompt;
};

// The first complete prompt in `text` from `from` on.
FoundPrompt FirstPrompt(std::string_view text, std::size_t from) {
  FoundPrompt first;
  for (const std::string_view prompt : kPrompts) {
    const std::size_t at = text.find(prompt, from);
    if (at < first.at) first = {at, prompt};
  }
  return first;
}

// Where the console's answer starts: after the echo of the line, when the
// reply begins with it (an echo split by blanks at piece edges is searched
// whole; no command the program sends holds a prompt).
std::size_t AfterEcho(std::string_view reply, std::string_view command) {
  return !command.empty() && reply.substr(0, command.size()) == command ? command.size() : 0;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A text as the person reads it in a message: between typographic quotes.
std::string InQuotes(std::string_view text) {
  return "\xE2\x80\x9C" + std::string(text) + "\xE2\x80\x9D";
}

// The start of a reply, for a message: a reply runs to pages at worst.
std::string Shortened(std::string_view text) {
  constexpr std::size_t kMost = 60;
  std::string shown(text.substr(0, kMost));
  for (char& c : shown)
    if (c == '\r' || c == '\n') c = ' ';
  return text.size() > kMost ? shown + "\xE2\x80\xA6" : shown;
}
// A line as the console shows it again, blanks left out: a reply handed
// over in pieces loses the blanks at their edges.
std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\t') kept += c;
  return kept;
}
}  // namespace

bool Console::EchoAgrees(std::string_view line, std::string_view reply) {
  damagedEcho_.clear();
  const std::size_t from = reply.find_first_not_of("\r\n");
  if (from == std::string_view::npos) return true;
  const std::size_t end = reply.find_first_of("\r\n", from);
  // No line break: the reply is a prompt alone, with no echo before it.
  if (end == std::string_view::npos) return true;
  const std::string_view first = reply.substr(from, end - from);
  const std::string shown = WithoutBlanks(first);
  const std::string sent = WithoutBlanks(line);
  // A command shown back exactly, alone on the first line, is an echo (a
  // number could be a long the editor shows).
  if (shown == sent && sent.find_first_not_of("+-0123456789") != std::string::npos) echoes_ = true;
  // The tail of the previous prompt may still come before the echo.
  if (!echoes_ || shown.ends_with(sent)) return true;
  damagedEcho_ = std::string(first);
  link_.LogNote("the console echoed " + Quoted(first) + " for the line " + Quoted(line));
  failure_ = "the line to the controller was damaged on its way: it took " + InQuotes(line) + " as " +
             InQuotes(Shortened(first));
  return false;
}

bool Console::SendLine(std::string_view command) {
  ++exchanges_;
  damagedEcho_.clear();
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
  if (!drained) {
    failure_ = "the line took nothing of " + InQuotes(TrimSpaces(command)) +
               (link_.IsOpen() ? " (the port does not send)"
                               : " (the port has closed: the cable or adapter may be gone)");
    return false;
  }
  // Give the windows one pass before the reply loop starts.
  link_.ProcessEvents();
  return true;
}

// Each chunk the port hands over loses the spaces at its edges; line breaks stay.
void Console::AppendWaiting(std::string& reply) {
  reply += TrimSpaces(link_.ReadAll());
}

template <typename Judge>
bool Console::Collect(std::string_view command, std::string& reply, std::string_view awaited, Judge judge) {
  if (!SendLine(command)) return false;
  reply.clear();
  const std::uint64_t start = link_.NowMs();
  const std::uint64_t deadline = start + settings_.ConsoleTimeoutMs;
  for (;;) {
    const std::uint64_t waited = link_.NowMs() - start;
    if (waited >= settings_.ConsoleTimeoutMs) {
      ++timedOut_;
      std::string note = "waited " + std::to_string(waited) + " ms for " + std::string(awaited) + ", in vain";
      if (!reply.empty()) note += "; the console printed: " + reply;
      link_.LogNote(note);
      const std::string sent = InQuotes(TrimSpaces(command));
      const std::string within = " within " + std::to_string(settings_.ConsoleTimeoutMs) + " ms";
      if (!link_.IsOpen())
        failure_ =
            "the port closed while waiting for the answer to " + sent + " (the cable or adapter may be gone)";
      else if (reply.empty())
        failure_ = "no answer from the controller" + within + " to " + sent;
      else
        failure_ = "the controller's answer to " + sent + " (" + InQuotes(Shortened(TrimSpaces(reply))) +
                   ") did not end in " + std::string(awaited) + within;
      return false;
    }
    if (link_.BytesWaiting() > 0) {
      AppendWaiting(reply);
      continue;
    }
    switch (judge(std::string_view(reply))) {
      case Verdict::Done:
        return true;
      case Verdict::Failed:
        return false;
      case Verdict::Waiting:
        break;
    }
    link_.WaitForInput(deadline);
  }
}

void Console::NoteOtherPrompt(std::string_view command, std::string_view awaited, std::string_view prompt,
                              std::string_view reply) {
  link_.LogNote("expected " + std::string(awaited) + ", the console answered with its prompt " +
                Quoted(prompt) + ": " + std::string(reply));
  failure_ = "the controller answered " + InQuotes(TrimSpaces(command)) + " with its prompt " +
             InQuotes(prompt) + " instead of " + std::string(awaited);
}

bool Console::SendAndExpect(std::string_view command, std::string_view expected) {
  return SendAndExpectEither(command, expected, {}) == 0;
}

int Console::SendAndExpectEither(std::string_view command, std::string_view first, std::string_view second) {
  const std::string markers[] = {TrimSpaces(first), TrimSpaces(second)};
  const std::string line = TrimSpaces(command);
  const std::string awaited =
      markers[1].empty() ? Quoted(markers[0]) : Quoted(markers[0]) + " or " + Quoted(markers[1]);
  int which = -1;
  std::string reply;
  const bool done = Collect(command, reply, awaited, [&](std::string_view collected) {
    const std::string text = TrimSpaces(collected);
    std::size_t at = std::string::npos;
    for (int m = 0; m < 2; ++m) {
      if (markers[m].empty()) continue;  // an empty marker never matches
      const std::size_t found = text.find(markers[m]);
      if (found < at) {
        at = found;
        which = m;
      }
    }
    if (which >= 0) {
      reply_ = text.substr(0, at);
      return Verdict::Done;
    }
    // The console has finished, with another prompt than the one awaited.
    const FoundPrompt other = FirstPrompt(text, AfterEcho(text, line));
    if (other.at == std::string::npos) return Verdict::Waiting;
    reply_ = text;
    NoteOtherPrompt(line, awaited, other.prompt, text);
    return Verdict::Failed;
  });
  const bool echoAgrees = EchoAgrees(line, TrimSpaces(reply));
  if (!done) {
    if (which < 0) reply_ = TrimSpaces(reply);
    return -1;
  }
  if (!echoAgrees) {
    // Everything the console printed, for the caller that puts right what
    // the damaged line did.
    reply_ = TrimSpaces(reply);
    return -1;
  }
  return which;
}

void Console::SendIgnoringResult(std::string_view command) {
  const std::string line = TrimSpaces(command);
  std::string reply;
  const bool ended = Collect(command, reply, "a prompt", [&](std::string_view collected) {
    const std::string text = TrimSpaces(collected);
    const FoundPrompt prompt = FirstPrompt(text, AfterEcho(text, line));
    if (prompt.at == std::string::npos) return Verdict::Waiting;
    reply_ = text.substr(0, prompt.at);
    return Verdict::Done;
  });
  if (!ended) reply_ = TrimSpaces(reply);
}

bool Console::SendAndReadValue(std::string_view command, std::string_view label, double& value,
                               std::string* valueText) {
  const std::string wanted = TrimSpaces(label);
  const std::string line = TrimSpaces(command);
  std::string reply;
  const bool done =
      Collect(command, reply, Quoted(kEditorPrompt) + " after " + Quoted(wanted), [&](std::string_view collected) {
        const std::string text = TrimSpaces(collected);
        const FoundPrompt prompt = FirstPrompt(text, AfterEcho(text, line));
        if (prompt.at == std::string::npos) return Verdict::Waiting;
        if (prompt.prompt != kEditorPrompt) {
          NoteOtherPrompt(line, Quoted(kEditorPrompt), prompt.prompt, text);
          return Verdict::Failed;
        }
        // The prompt means the console has finished printing.
        const std::size_t at = wanted.empty() ? std::string::npos : text.find(wanted);
        if (at == std::string::npos || at > prompt.at) {
          link_.LogNote("the editor showed another long than " + Quoted(wanted) + ": " + text);
          failure_ = "the controller's editor answered " + InQuotes(line) + " with " +
                     InQuotes(Shortened(text)) + " instead of " + InQuotes(wanted);
          return Verdict::Failed;
        }
        const std::size_t from = at + wanted.size();
        const std::size_t to = text.find(kEditorPrompt, from);
        const std::string_view between =
            std::string_view(text).substr(from, to == std::string::npos ? std::string::npos : to - from);
        value = LeadingNumber(between);
        if (valueText) *valueText = between;
        return Verdict::Done;
      });
  const bool echoAgrees = EchoAgrees(line, TrimSpaces(reply));
  // A failed reading leaves what the console printed, for the caller that
  // finds out where the editor stands.
  if (!done || !echoAgrees) reply_ = TrimSpaces(reply);
  return done && echoAgrees;
}

void Console::WaitMilliseconds(std::uint32_t ms) {
  const std::uint64_t start = link_.NowMs();
  while (link_.NowMs() - start < ms) {
    // What the console still prints (the end of a reply that failed) belongs
    // to nobody; taking it in lets the wait see only what arrives after.
    if (link_.BytesWaiting() > 0) {
      link_.ReadAll();
      continue;
    }
    link_.WaitForInput(start + ms);
  }
}

}  // namespace fieldset
