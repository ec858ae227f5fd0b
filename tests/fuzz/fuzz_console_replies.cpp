// Whatever the controller prints, the console exchanges and Connect must end
// in success or a reported failure: the cuts at the markers, the number
// conversions, "data=" and the "!"..."{" of the module names, the header
// checks and the block reads.
//
// Input:
//   byte 0  bit 0: DeviceNet selected; bit 1: the console echoes each line;
//           bit 7: the exchanges and number helpers alone, without Connect
//   byte 1  the person's answers, bit i for the i-th question (then Yes)
//   byte 2  ConsoleTimeoutMs = 1 + 4 x byte
//   Connect: one reply directive per line written (Reply below).
//   Exchanges alone: per exchange a kind byte (bit 0: SendAndReadValue),
//           the command and the expected text (Text), then a directive.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "base/NumberText.h"
#include "link/Connect.h"
#include "link/Console.h"
#include "support/ScriptedLink.h"
#include "support/ScriptedOperator.h"

using fieldset::fuzzing::FuzzInput;
using fieldset::fuzzing::Require;
using fieldset::testing::Chunk;

namespace {

// A controller console whose data (port reads, module names, EEPROM longs)
// and whose manner of answering come from the input.
class FuzzedConsole {
 public:
  FuzzedConsole(FuzzInput& in, bool echo) : in_(in), echo_(echo) {}

  // A directive: a mode byte (low 3 bits what, high 5 bits the delay in ms
  // before the first byte), then what the mode reads:
  //   0..3 the proper reply;  4 raw text;  5 the proper reply in pieces
  //   (count - 1, then per piece a length (the last takes the rest), a
  //   delay and an edge-blank byte);
  //   6 nothing at all;  7 the proper reply and raw text after it.
  std::vector<Chunk> Reply(const std::string& line) {
    const std::uint8_t mode = in_.Byte();
    const std::uint64_t delay = mode >> 3;
    std::string text = (mode & 7) == 4 || (mode & 7) == 6 ? std::string{} : Proper(line);
    if (echo_) text = line + "\r\n" + text;
    switch (mode & 7) {
      case 4:
        return {{delay, text + in_.Text()}};
      case 5:
        return Pieces(text, delay);
      case 6:
        return {};
      case 7: {
        std::vector<Chunk> chunks{{delay, text}};
        chunks.push_back({static_cast<std::uint64_t>(in_.Byte() % 8), in_.Text()});
        return chunks;
      }
      default:
        return {{delay, text}};
    }
  }

  // A reply made of raw pieces, for the exchanges alone.
  std::vector<Chunk> RawReply() {
    std::vector<Chunk> chunks;
    const int count = in_.Byte() % 6;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t delay = in_.Byte() % 64;
      chunks.push_back({delay, in_.Text()});
    }
    return chunks;
  }

 private:
  enum class Level { Top, Eeprom, Editor, SerialBus };

  std::vector<Chunk> Pieces(const std::string& text, std::uint64_t delay) {
    std::vector<Chunk> chunks;
    const int count = 1 + in_.Byte() % 8;
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
      const std::size_t length = in_.Byte();
      const std::uint64_t after = in_.Byte() % 32;
      const std::uint8_t edges = in_.Byte();
      std::string piece = text.substr(at, i + 1 == count ? std::string::npos : length);
      at += piece.size();
      if (edges & 1) piece.insert(piece.begin(), ' ');
      if (edges & 2) piece.push_back(' ');
      chunks.push_back({i == 0 ? delay + after : after, piece});
    }
    return chunks;
  }

  std::string EditorLine() {
    const auto value = static_cast<std::int32_t>(in_.Word32());
    return "Long(" + std::to_string(address_) + ")=" + std::to_string(value) + "\r\n-->";
  }

  std::string Prompt() const {
    switch (level_) {
      case Level::Top:
        return "TRLCAN> ";
      case Level::Eeprom:
        return "[EEPROM:]";
      case Level::SerialBus:
        return "[COM0:]";
      case Level::Editor:
        break;
    }
    return "-->";
  }

  std::string Proper(const std::string& raw) {
    const std::string line = fieldset::TrimSpaces(raw);
    const auto starts = [&line](const char* word) { return line.rfind(word, 0) == 0; };
    if (level_ == Level::Editor) {
      if (line == "." || starts("block")) {
        level_ = Level::Eeprom;
        return Prompt();
      }
      address_ += 4;
      if (address_ >= 256) {
        level_ = Level::Eeprom;
        return Prompt();
      }
      return EditorLine();
    }
    if (line == "/q" || line == "exit") {
      level_ = Level::Top;
      return Prompt();
    }
    if (starts("inp")) {
      std::string data(1, static_cast<char>(in_.Byte()));
      data.push_back(static_cast<char>(in_.Byte()));
      return "data=" + data + "\r\n" + Prompt();
    }
    if (line == "use com0") level_ = Level::SerialBus;
    if (line == "use eeprom") level_ = Level::Eeprom;
    if (starts("el")) {
      address_ = static_cast<int>(fieldset::LeadingNumber(line.substr(2)));
      level_ = Level::Editor;
      return EditorLine();
    }
    if (starts("$")) return "!00" + in_.Text(24) + "{5A\r\n" + Prompt();
    return Prompt();
  }

  FuzzInput& in_;
  bool echo_;
  Level level_ = Level::Top;
  int address_ = 0;
};

void CheckNumberHelpers(const std::string& text) {
  const double number = fieldset::LeadingNumber(text);
  const std::uint32_t word = fieldset::ToUnsigned32(number);
  // A word travels to the long editor as signed text and comes back as a number.
  Require(fieldset::ToUnsigned32(fieldset::LeadingNumber(fieldset::SignedLongText(word))) == word);
  Require(fieldset::HexTextToNumber(fieldset::NumberToHexText(word)) == word);
  fieldset::HexTextToNumber(text);
  fieldset::TrimSpaces(text);
}

void ExchangesAlone(FuzzInput& in, fieldset::SharedState& state, bool echo) {
  FuzzedConsole peer(in, echo);
  fieldset::testing::ScriptedLink link([&peer](const std::string&) { return peer.RawReply(); });
  fieldset::Console console(state.Link, link);
  link.Open(1);
  for (int exchange = 0; exchange < 64 && !in.Done(); ++exchange) {
    const bool readValue = in.Byte() & 1;
    const std::string command = in.Text(32);
    const std::string expected = in.Text(32);
    CheckNumberHelpers(expected);
    const std::string marker = fieldset::TrimSpaces(expected);
    if (readValue) {
      double value = 0;
      if (console.SendAndReadValue(command, expected, value)) {
        Require(!marker.empty());
        fieldset::ToUnsigned32(value);
      }
    } else if (console.SendAndExpect(command, expected)) {
      Require(!marker.empty());
      // The reply is cut before the first marker.
      Require(console.Reply().find(marker) == std::string::npos);
    }
  }
}

void WholeConnect(FuzzInput& in, fieldset::SharedState& state, bool echo, std::uint8_t answers) {
  FuzzedConsole peer(in, echo);
  fieldset::testing::ScriptedLink link([&peer](const std::string& line) { return peer.Reply(line); });
  fieldset::Console console(state.Link, link);
  fieldset::testing::ScriptedOperator person;
  for (int i = 0; i < 8; ++i) person.answers.push_back((answers >> i) & 1);

  const fieldset::OperationResult result = fieldset::Connect(state, console, person, 1);
  if (std::getenv("FIELDSET_FUZZ_TRACE")) {
    // For writing seeds: the lines sent and how Connect ended.
    for (const auto& line : link.written) std::fprintf(stderr, "> %s\n", line.c_str());
    for (const auto& text : person.MessageTexts()) std::fprintf(stderr, "message: %s\n", text.c_str());
    std::fprintf(stderr, "result %d, valid %d, invalid %d, block 2: %zu words, input left %zu\n",
                 static_cast<int>(result), (state.Eeprom.Validity == fieldset::ImageValidity::Usable ? 1 : 0),
                 (state.Eeprom.Validity == fieldset::ImageValidity::Damaged), state.Eeprom.Block2Image.size(), in.Left());
  }
  Require(!link.IsOpen());
  Require(!state.Operation.Busy);
  if (result == fieldset::OperationResult::Failed) {
    Require(!person.messages.empty());
  } else {
    Require(result == fieldset::OperationResult::Done);
    Require(state.Rack.RackKnown);
    Require(state.Rack.SlotCount == 4 || state.Rack.SlotCount == 8);
    Require(state.Rack.NodeId < 128 && state.Rack.BaudCode <= 15);
    Require(state.Eeprom.Block2ImageCopy == state.Eeprom.Block2Image);
    fieldset::FirmwareText(state);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t flags = in.Byte();
  const std::uint8_t answers = in.Byte();
  fieldset::SharedState state;
  fieldset::ResetAtStartup(state);
  state.Session.SelectedApplication = (flags & 1) ? fieldset::Application::DeviceNet : fieldset::Application::CANopen;
  state.Link.ConsoleTimeoutMs = 1 + 4u * in.Byte();
  const bool echo = flags & 2;
  if (flags & 0x80)
    ExchangesAlone(in, state, echo);
  else
    WholeConnect(in, state, echo, answers);
  return 0;
}
