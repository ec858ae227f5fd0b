#include "link/EepromTransfer.h"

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

bool ReadInto(Console& console, const std::string& command, int address, std::vector<std::uint32_t>& words,
              std::size_t index, TransferDirection direction) {
  double value = 0;
  std::string text;
  if (!console.SendAndReadValue(command, Label(address), value, &text) || !IsLongText(text)) return false;
  if (value < -2147483648.0 || value > 4294967295.0) return false;
  if (direction == TransferDirection::Read) {
    if (words.size() <= index) words.resize(index + 1);
    words[index] = ToUnsigned32(value);
  }
  return true;
}

// The exchange that read index `index` succeeded. Reading, it brought word
// `index` (the one after the last is not a word of the image); writing, it
// answered the editor with word `index` - 1.
void CountWord(Console& console, std::size_t index, std::size_t count, TransferDirection direction) {
  if (direction == TransferDirection::Read ? index < count : index >= 1) console.WordMoved();
}
}  // namespace

bool EnterEepromConsole(Console& console) {
  console.SendAndExpect("exit", "TRLCAN");
  console.SendAndExpect(".", kEepromPrompt);
  return console.SendAndExpect("exit", "TRLCAN") && console.SendAndExpect("use eeprom", kEepromPrompt);
}

bool TransferEditorRun(Console& console, int startAddress, std::size_t count,
                       std::vector<std::uint32_t>& words, TransferDirection direction) {
  if (direction == TransferDirection::Write && words.size() < count) words.resize(count, 0);
  if (!ReadInto(console, "el " + std::to_string(startAddress), startAddress, words, 0, direction))
    return false;
  CountWord(console, 0, count, direction);
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string text = WordText(words[i - 1]);
    if (!ReadInto(console, text, startAddress + 4 * static_cast<int>(i), words, i, direction)) return false;
    CountWord(console, i, count, direction);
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
  if (editorOpen && console.state().ConsoleReply.find(Label(252)) != std::string::npos) return false;
  console.WordMoved();
  return true;
}

bool TransferBlockChain(Console& console, std::size_t count, std::vector<std::uint32_t>& words,
                        TransferDirection direction) {
  SharedState& state = console.state();
  if (direction == TransferDirection::Write && words.size() < count) words.resize(count, 0);
  state.EepromBlock = 2;
  if (!console.SendAndExpect("block 2", kEepromPrompt)) return false;
  if (!ReadInto(console, "el 0", 0, words, 0, direction)) return false;
  CountWord(console, 0, count, direction);
  for (std::size_t i = 1; i <= count; ++i) {
    if (i % kLongsPerBlock == 0) {
      // Word i - 1 belongs at address 252, the last long of the block; on
      // reading it was read already. The block command typed at whatever
      // prompt follows the store leaves the editor.
      if (direction == TransferDirection::Write) {
        bool editorOpen = false;
        if (!StoreLastLongOfBlock(console, words[i - 1], editorOpen)) return false;
      }
      ++state.EepromBlock;
      if (!console.SendAndExpect("block " + SignedText(state.EepromBlock), kEepromPrompt)) return false;
      if (!ReadInto(console, "el 0", 0, words, i, direction)) return false;
      if (direction == TransferDirection::Read) CountWord(console, i, count, direction);
      continue;
    }
    const int address = 4 * static_cast<int>(i) - 256 * (state.EepromBlock - 2);
    if (!ReadInto(console, WordText(words[i - 1]), address, words, i, direction)) return false;
    CountWord(console, i, count, direction);
  }
  return console.SendAndExpect(".", kEepromPrompt);
}

bool WriteConfigurationImages(Console& console, std::vector<std::uint32_t> block0, std::size_t block0Words,
                              std::vector<std::uint32_t> block1, std::size_t block1Words,
                              std::vector<std::uint32_t> block2, std::size_t block2Words) {
  if (block0.size() < block0Words) block0.resize(block0Words, 0);
  std::vector<std::uint32_t> marker;
  if (block0Words > 0) marker.push_back(std::exchange(block0[0], 0));
  return TransferWords(console, 0, 40, block0Words, block0, TransferDirection::Write) &&
         TransferWords(console, 1, 0, block1Words, block1, TransferDirection::Write) &&
         TransferBlockChain(console, block2Words, block2, TransferDirection::Write) &&
         (marker.empty() || TransferWords(console, 0, 40, 1, marker, TransferDirection::Write));
}

namespace {
std::size_t WordsOf(std::int32_t bytes) {
  return bytes > 0 ? static_cast<std::size_t>(bytes / 4) : 0;
}

constexpr std::string_view kTop = "TRLCAN";
constexpr int kMarkerAddress = 40;

// "el 40" and the long the editor shows there, as the console printed it.
bool ReadMarker(Console& console, std::uint32_t& value) {
  std::vector<std::uint32_t> read;
  if (!ReadInto(console, "el " + std::to_string(kMarkerAddress), kMarkerAddress, read, 0,
                TransferDirection::Read))
    return false;
  value = read[0];
  return true;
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
    op.ShowMessage(text);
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
    console.SendAndExpect("exit", kTop);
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
      console.SendAndExpect(".", kEepromPrompt);
      ClearImageMarker(console);
      console.SendAndExpect("exit", kTop);
      return Mismatch({EepromCheck::Status::Mismatch, 0, kMarkerAddress, marker, shown});
    }
    // The marker read back is the proof; the editor is left without
    // answering it, so nothing more is stored.
    console.SendAndExpect(".", kEepromPrompt);
  }
  console.SendAndExpect("exit", kTop);
  return {};
}

ImageWriteResult WriteAndVerifyStateImages(Console& console, Operator& op,
                                           const std::vector<std::uint32_t>& block2) {
  const SharedState& state = console.state();
  return WriteAndVerifyImages(console, op, state.Block0Image, WordsOf(state.Block0Size), state.Block1Image,
                              WordsOf(state.Block1Size), block2, WordsOf(state.Block2Size));
}

bool WriteStateImages(Console& console, const std::vector<std::uint32_t>& block2) {
  const SharedState& state = console.state();
  return WriteConfigurationImages(console, state.Block0Image, WordsOf(state.Block0Size), state.Block1Image,
                                  WordsOf(state.Block1Size), block2, WordsOf(state.Block2Size));
}

void RecordStoredConfiguration(SharedState& state, const LocalDateTime& now) {
  state.EepromConfigValid = 1;
  state.EepromConfigInvalid = false;
  state.ConfigYear = static_cast<std::int16_t>(now.Year);
  state.ConfigMonth = static_cast<std::uint8_t>(now.Month);
  state.ConfigDay = static_cast<std::uint8_t>(now.Day);
  state.ConfigHour = static_cast<std::uint8_t>(now.Hour);
  state.ConfigMinute = static_cast<std::uint8_t>(now.Minute);
  state.ConfigSecond = static_cast<std::uint8_t>(now.Second);
}

}  // namespace fieldset
