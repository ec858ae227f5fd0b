#include "link/EepromTransfer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/NumberText.h"
#include "link/Progress.h"

namespace fieldset {

namespace {
constexpr std::string_view kEepromPrompt = "[EEPROM:]";
constexpr std::string_view kEditorPrompt = "-->";

std::string Label(int address) {
  return "Long(" + std::to_string(address) + ")=";
}

// The line that answers the editor: the long to store, as the console takes it.
std::string WordText(std::uint32_t word) {
  return TrimSpaces(SignedLongText(word));
}

// The editor prints a long as signed decimal digits (blanks and the line
// break before its prompt aside). Anything else is a reply damaged on the
// line: read as a number it would be answered back and stored, so a mere
// read would overwrite the long.
bool IsLongText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "el A" or a word typed at the editor: the editor then shows the long at
// `address` (the next one when a word was typed). On reading, that long is
// kept as word `index`.
bool ShowLong(Console& console, const std::string& command, int address, std::uint32_t* value) {
  double shown = 0;
  std::string text;
  if (!console.SendAndReadValue(command, Label(address), shown, &text) || !IsLongText(text)) return false;
  if (shown < -2147483648.0 || shown > 4294967295.0) return false;
  if (value) *value = ToUnsigned32(shown);
  return true;
}

}  // namespace

bool EnterEepromConsole(Console& console) {
  console.SendIgnoringResult("exit");
  console.SendIgnoringResult(".");
  return console.SendAndExpect("exit", "TRLCAN") && console.SendAndExpect("use eeprom", kEepromPrompt);
}

namespace {

constexpr int kLastLong = 252;

// One reading: "el A", the long shown, ".". Nothing is put right here.
bool ReadOnce(Console& console, int address, std::uint32_t& value) {
  return ShowLong(console, "el " + std::to_string(address), address, &value) &&
         console.SendAndExpect(".", kEepromPrompt);
}

// The editor at `address` holds something else than `value` because the line
// turned the "." after a read into a number: `value` is typed back and read
// back. The editor is closed.
bool PutBack(Console& console, int address, std::uint32_t value, const std::string& took) {
  std::uint32_t now = 0;
  if (!ShowLong(console, "el " + std::to_string(address), address, &now)) return false;
  if (now == value) return console.SendAndExpect(".", kEepromPrompt);
  bool stored = false;
  if (address == kLastLong) {
    bool editorOpen = false;
    stored =
        StoreLastLongOfBlock(console, value, editorOpen) && (!editorOpen || console.SendAndExpect(".", kEepromPrompt));
  } else {
    stored = ShowLong(console, WordText(value), address + 4, nullptr) && console.SendAndExpect(".", kEepromPrompt);
  }
  std::uint32_t check = 0;
  if (!stored || !ReadOnce(console, address, check) || check != value) {
    console.FailWith("the line turned the \xE2\x80\x9C.\xE2\x80\x9D that closes the editor into \xE2\x80\x9C" + took +
                     "\xE2\x80\x9D, which the controller stored at address " + std::to_string(address) +
                     " in place of " + std::to_string(value) + "; putting it back failed");
    return false;
  }
  console.NoteRepair("The line turned the \xE2\x80\x9C.\xE2\x80\x9D that closes the editor into \xE2\x80\x9C" + took +
                     "\xE2\x80\x9D: the controller stored " + std::to_string(now) + " at address " +
                     std::to_string(address) + "; its long " + std::to_string(value) +
                     " was typed back and read back.");
  return true;
}

// True when the text of `longer` is that of `shorter` with one character
// added: a reading the line could have made of it (a blank or a line break
// before or after the digit turned into a digit).
bool OneCharMore(std::uint32_t longer, std::uint32_t shorter) {
  const std::string a = std::to_string(longer);
  const std::string b = std::to_string(shorter);
  if (a.size() != b.size() + 1) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a.substr(0, i) + a.substr(i + 1) == b) return true;
  return false;
}

}  // namespace

bool CloseEditor(Console& console, int address, std::uint32_t shown) {
  const int end = console.SendAndExpectEither(".", kEepromPrompt, kEditorPrompt);
  if (end == 0) return true;
  // The "." did not arrive as sent. The editor still open shows that it took
  // the line as a value (stored, then the next long) or refused it; an echo
  // tells what it took where the editor closed all the same (after the last
  // long of a block).
  const std::string echo = console.DamagedEcho();
  const bool editorOpen = end == 1 || console.Reply().find(kEditorPrompt) != std::string::npos;
  const bool tookNumber = !echo.empty() && IsLongText(echo);
  if (!editorOpen && !tookNumber) return false;
  if (editorOpen && !console.SendAndExpect(".", kEepromPrompt)) return false;
  return PutBack(console, address, shown, echo.empty() ? std::string("a value") : echo);
}

std::optional<EditorPosition> EditorShows(std::string_view reply) {
  const std::size_t prompt = reply.rfind(kEditorPrompt);
  if (prompt == std::string_view::npos) return std::nullopt;
  const std::size_t label = reply.rfind("Long(", prompt);
  if (label == std::string_view::npos) return std::nullopt;
  const std::size_t close = reply.find(")=", label);
  if (close == std::string_view::npos || close > prompt) return std::nullopt;
  const std::string_view digits = reply.substr(label + 5, close - label - 5);
  const std::string_view value = reply.substr(close + 2, prompt - close - 2);
  if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos ||
      !IsLongText(value))
    return std::nullopt;
  const double shown = LeadingNumber(value);
  if (shown < -2147483648.0 || shown > 4294967295.0) return std::nullopt;
  return EditorPosition{static_cast<int>(LeadingNumber(digits)), ToUnsigned32(shown)};
}

namespace {
bool ReadLongOnce(Console& console, int address, std::uint32_t& value) {
  return ShowLong(console, "el " + std::to_string(address), address, &value) && CloseEditor(console, address, value);
}
}  // namespace

bool ReadLong(Console& console, int address, std::uint32_t& value) {
  // Without an echo, a "." the line turns into a digit after the last long
  // of a block is stored unseen by an editor that closes there: only a
  // second reading shows it.
  if (address == kLastLong) return ReadLongAgreed(console, -1, address, value);
  return ReadLongOnce(console, address, value);
}

bool ReadLongAgreed(Console& console, int block, int address, std::uint32_t& value) {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  if (!ReadLongOnce(console, address, first) || !ReadLongOnce(console, address, second)) return false;
  if (first == second) {
    value = first;
    return true;
  }
  std::uint32_t third = 0;
  if (!ReadLongOnce(console, address, third)) return false;
  if (third == first || third == second) {
    // Without an echo, a "." the line turned into a digit after the last
    // long of a block is stored by an editor that closes there, unseen: the
    // long then reads as that digit from the second reading on.
    if (address == kLastLong && third == second && second <= 9 && first > 9 && !OneCharMore(first, second)) {
      if (!PutBack(console, address, first, std::to_string(second))) return false;
      value = first;
      return true;
    }
    value = third;
    return true;
  }
  console.FailWith("the line is unreliable: " + (block >= 0 ? "block " + std::to_string(block) + ", " : "") +
                   "address " + std::to_string(address) + " read as " + std::to_string(first) + ", " +
                   std::to_string(second) + " and " + std::to_string(third));
  return false;
}

bool StoreLastLongOfBlock(Console& console, std::uint32_t word, bool& editorOpen) {
  // After the store the editor either closes or shows another long with its
  // prompt (256 on, or 0 of the same block again): nothing is stored there.
  // The same label again means the value was refused.
  const int end = console.SendAndExpectEither(WordText(word), kEepromPrompt, kEditorPrompt);
  if (end < 0) return false;
  editorOpen = end == 1;
  if (editorOpen && console.Reply().find(Label(252)) != std::string::npos) return false;
  console.WordMoved();
  return true;
}

namespace {
constexpr int kMarkerAddress = 40;
}  // namespace

std::string ImageWriteResult::Message() const {
  switch (Result) {
    case Status::Written:
    case Status::AlreadyHeld:
      return {};
    case Status::Timeout:
      return "Timeout";
    case Status::Unverified:
      return UnverifiedWriteMessage;
    case Status::Stopped:
      return InterruptedMessage;
    case Status::Mismatch:
      return Check.Message();
  }
  return {};
}

void TellRepairs(Operator& op, const Console& console, std::size_t from) {
  const std::vector<std::string>& repairs = console.Repairs();
  if (repairs.size() <= from) return;
  std::string detail;
  for (std::size_t i = from; i < repairs.size(); ++i) detail += (detail.empty() ? "" : "\n") + repairs[i];
  op.ShowMessageWithDetail("The line damaged a command to the controller; what it changed was put back and read back.",
                           detail, {}, Operator::Icon::Information);
}

void ReportImageWriteFailure(Operator& op, const ImageWriteResult& result) {
  const std::string text = result.Message();
  op.SetStatus(text);
  if (result.Result == ImageWriteResult::Status::Mismatch)
    op.ShowMessage(text, "Error", Operator::Icon::Error);
  else
    op.ShowMessage(text, {}, Operator::Icon::Error);
}

bool ClearImageMarker(Console& console) {
  double value = 0;
  return console.SendAndExpect("block 0", kEepromPrompt) &&
         console.SendAndReadValue("el " + std::to_string(kMarkerAddress), Label(kMarkerAddress), value) &&
         console.SendAndReadValue("0", Label(kMarkerAddress + 4), value) &&
         console.SendAndExpect(".", kEepromPrompt);
}

void RecordStoredConfiguration(SharedState& state, const LocalDateTime& now) {
  state.Eeprom.Validity = ImageValidity::Usable;
  state.Eeprom.ConfigYear = static_cast<std::int16_t>(now.Year);
  state.Eeprom.ConfigMonth = static_cast<std::uint8_t>(now.Month);
  state.Eeprom.ConfigDay = static_cast<std::uint8_t>(now.Day);
  state.Eeprom.ConfigHour = static_cast<std::uint8_t>(now.Hour);
  state.Eeprom.ConfigMinute = static_cast<std::uint8_t>(now.Minute);
  state.Eeprom.ConfigSecond = static_cast<std::uint8_t>(now.Second);
}

}  // namespace fieldset
