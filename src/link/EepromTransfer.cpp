#include "link/EepromTransfer.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/NumberText.h"
#include "link/Progress.h"

namespace fieldset {

namespace {
constexpr std::string_view kEepromPrompt = "[EEPROM:]";
constexpr std::string_view kEditorPrompt = "-->";
constexpr std::size_t kLongsPerBlock = 64;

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

bool ReadLong(Console& console, int address, std::uint32_t& value) {
  return ShowLong(console, "el " + std::to_string(address), address, &value) &&
         console.SendAndExpect(".", kEepromPrompt);
}

bool TransferEditorRun(Console& console, int startAddress, std::size_t count,
                       std::vector<std::uint32_t>& words, TransferDirection direction) {
  if (direction == TransferDirection::Read) {
    words.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
      if (!ReadLong(console, startAddress + 4 * static_cast<int>(i), words[i])) return false;
      console.WordMoved();
    }
    return true;
  }
  if (words.size() < count) words.resize(count, 0);
  if (!ShowLong(console, "el " + std::to_string(startAddress), startAddress, nullptr)) return false;
  // Each word typed is stored, and the editor shows the next long.
  for (std::size_t i = 1; i <= count; ++i) {
    if (!ShowLong(console, WordText(words[i - 1]), startAddress + 4 * static_cast<int>(i), nullptr))
      return false;
    console.WordMoved();
  }
  return console.SendAndExpect(".", kEepromPrompt);
}

bool TransferWords(Console& console, int block, int startAddress, std::size_t count,
                   std::vector<std::uint32_t>& words, TransferDirection direction) {
  return console.SendAndExpect("block " + std::to_string(block), kEepromPrompt) &&
         TransferEditorRun(console, startAddress, count, words, direction);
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

bool TransferBlockChain(Console& console, std::size_t count, std::vector<std::uint32_t>& words,
                        TransferDirection direction) {
  int block = 2;
  if (direction == TransferDirection::Read) {
    words.clear();
    words.reserve(count);
    for (std::size_t done = 0; done < count; done += kLongsPerBlock) {
      const std::size_t take = std::min(count - done, kLongsPerBlock);
      std::vector<std::uint32_t> part;
      if (!TransferWords(console, block, 0, take, part, direction)) return false;
      words.insert(words.end(), part.begin(), part.end());
      if (done + take < count) ++block;
    }
    return true;
  }
  if (words.size() < count) words.resize(count, 0);
  if (!console.SendAndExpect("block 2", kEepromPrompt)) return false;
  if (!ShowLong(console, "el 0", 0, nullptr)) return false;
  for (std::size_t i = 1; i <= count; ++i) {
    if (i % kLongsPerBlock == 0) {
      // Word i - 1 belongs at address 252, the last long of the block. The
      // block command typed at whatever prompt follows the store leaves the
      // editor.
      bool editorOpen = false;
      if (!StoreLastLongOfBlock(console, words[i - 1], editorOpen)) return false;
      ++block;
      if (!console.SendAndExpect("block " + SignedText(block), kEepromPrompt)) return false;
      if (!ShowLong(console, "el 0", 0, nullptr)) return false;
      continue;
    }
    const int address = 4 * static_cast<int>(i) - 256 * (block - 2);
    if (!ShowLong(console, WordText(words[i - 1]), address, nullptr)) return false;
    console.WordMoved();
  }
  return console.SendAndExpect(".", kEepromPrompt);
}

namespace {
std::size_t WordsOf(std::int32_t bytes) {
  return bytes > 0 ? static_cast<std::size_t>(bytes / 4) : 0;
}

constexpr int kMarkerAddress = 40;

// "el 40" and the long the editor shows there, as the console printed it.
bool ReadMarker(Console& console, std::uint32_t& value) {
  return ShowLong(console, "el " + std::to_string(kMarkerAddress), kMarkerAddress, &value);
}

ImageWriteResult Mismatch(const EepromCheck& check) {
  return {ImageWriteResult::Status::Mismatch, check};
}
}  // namespace

std::string ImageWriteResult::Message() const {
  switch (Result) {
    case Status::Written:
      return {};
    case Status::Timeout:
      return "Timeout";
    case Status::Unverified:
      return UnverifiedWriteMessage;
    case Status::Mismatch:
      return Check.Message();
  }
  return {};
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

ImageWriteResult WriteAndVerifyImages(Console& console, Operator& op, std::vector<std::uint32_t> block0,
                                      std::size_t block0Words, std::vector<std::uint32_t> block1,
                                      std::size_t block1Words, std::vector<std::uint32_t> block2,
                                      std::size_t block2Words) {
  using Status = ImageWriteResult::Status;
  if (block0.size() < block0Words) block0.resize(block0Words, 0);
  const bool hasMarker = block0Words > 0;
  const std::uint32_t marker = hasMarker ? std::exchange(block0[0], 0) : 0;
  {
    ProgressPhase phase(console, op, PhaseWrite, block0Words + block1Words + block2Words);
    if (!TransferWords(console, 0, kMarkerAddress, block0Words, block0, TransferDirection::Write) ||
        !TransferWords(console, 1, 0, block1Words, block1, TransferDirection::Write) ||
        !TransferBlockChain(console, block2Words, block2, TransferDirection::Write))
      return {Status::Timeout};
  }
  // Checked while the header still reads as erased: an image is never
  // vouched for before every word of it has been read back.
  const EepromCheck check =
      VerifyEepromRuns(console, op, ImageRuns(block0, block0Words, block1, block1Words, block2, block2Words));
  if (check.Result == EepromCheck::Status::Timeout) return {Status::Timeout};
  if (!check.Ok()) {
    ClearImageMarker(console);
    console.SendIgnoringResult("exit");
    return Mismatch(check);
  }
  if (hasMarker) {
    std::uint32_t shown = 0;
    if (!console.SendAndExpect("block 0", kEepromPrompt) || !ReadMarker(console, shown))
      return {Status::Timeout};
    // From this line on the controller may hold the whole configuration.
    double next = 0;
    if (!console.SendAndReadValue(WordText(marker), Label(kMarkerAddress + 4), next) ||
        !console.SendAndExpect(".", kEepromPrompt) || !ReadMarker(console, shown))
      return {Status::Unverified};
    if (shown != marker) {
      console.SendIgnoringResult(".");
      ClearImageMarker(console);
      console.SendIgnoringResult("exit");
      return Mismatch({EepromCheck::Status::Mismatch, 0, kMarkerAddress, marker, shown});
    }
    // The marker read back is the proof; the editor is left without
    // answering it, so nothing more is stored.
    console.SendIgnoringResult(".");
  }
  console.SendIgnoringResult("exit");
  return {};
}

ImageWriteResult WriteAndVerifyStateImages(const SharedState& state, Console& console, Operator& op,
                                           const std::vector<std::uint32_t>& block2) {
  return WriteAndVerifyImages(console, op, state.Eeprom.Block0Image, WordsOf(state.Eeprom.Block0Size),
                              state.Eeprom.Block1Image, WordsOf(state.Eeprom.Block1Size), block2,
                              WordsOf(state.Eeprom.Block2Size));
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
