#include "ConsoleInterpreter.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

namespace fieldset::sim {

namespace {

constexpr std::string_view kTopPrompt = "TRLCAN> ";
constexpr std::string_view kEepromPrompt = "[EEPROM:]";
constexpr std::string_view kSerialPrompt = "[COM0:]";
constexpr std::string_view kLineEnd = "\r\n";

// Ports the console's "inp" reads.
constexpr int kNodeSwitchPort = 0x3A0;
constexpr int kBaudSwitchPort = 0x3C0;
constexpr int kRackTypePort = 0x1C0;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string Hex2(int value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string HelpText(ConsoleLevel level) {
  switch (level) {
    case ConsoleLevel::Top:
      return "inp ADDR, use eeprom, use com0, /q, exit\r\n";
    case ConsoleLevel::Eeprom:
      return "block N, el ADDR, exit\r\n";
    case ConsoleLevel::SerialBus:
      return "/slot N, $00M, /q\r\n";
    case ConsoleLevel::Editor:
      break;
  }
  return {};
}

}  // namespace

ConsoleInterpreter::ConsoleInterpreter(const EmulatorConfig& config, EmulatorEeprom& eeprom)
    : config_(config), eeprom_(eeprom) {}

std::string ConsoleInterpreter::TakeSaveError() {
  return std::exchange(saveError_, {});
}

std::string ConsoleInterpreter::Execute(std::string_view rawLine) {
  const std::string_view line = Trim(rawLine);
  const auto blank = line.find_first_of(" \t");
  const std::string word = Lower(line.substr(0, blank));
  const std::string_view argument =
      blank == std::string_view::npos ? std::string_view{} : Trim(line.substr(blank));

  if (level_ != ConsoleLevel::Editor && (word == "help" || word == "?")) return HelpText(level_) + Prompt();
  switch (level_) {
    case ConsoleLevel::Top:
      return Top(word, argument);
    case ConsoleLevel::Eeprom:
      return Eeprom(word, argument);
    case ConsoleLevel::Editor:
      return Editor(line, word, argument);
    case ConsoleLevel::SerialBus:
      return SerialBus(line, word, argument);
  }
  return Prompt();
}

std::string ConsoleInterpreter::Top(std::string_view word, std::string_view argument) {
  if (word.empty() || word == "/q" || word == "exit") return Prompt();
  if (word == "inp") {
    if (argument.empty()) return Error("missing address") + Prompt();
    std::string data = PortRead(argument);
    if (data.empty()) return Error("bad address") + Prompt();
    return "data=" + data + std::string(kLineEnd) + Prompt();
  }
  if (word == "use") {
    const std::string device = Lower(argument);
    if (device == "eeprom") {
      level_ = ConsoleLevel::Eeprom;
    } else if (device == "com0") {
      level_ = ConsoleLevel::SerialBus;
    } else {
      return Error("unknown device") + Prompt();
    }
    return Prompt();
  }
  return Error("unknown command") + Prompt();
}

std::string ConsoleInterpreter::Eeprom(std::string_view word, std::string_view argument) {
  if (word.empty()) return Prompt();
  if (word == "exit" || word == "/q") {
    level_ = ConsoleLevel::Top;
    return Prompt();
  }
  if (word == "block") {
    auto block = ParseDecimal<int>(argument);
    if (!block || *block < 0 || *block >= EmulatorEeprom::kBlocks)
      return Error("bad block number") + Prompt();
    block_ = *block;
    return Prompt();
  }
  if (word == "el") {
    auto address = ParseDecimal<int>(argument);
    if (!address || !EmulatorEeprom::ValidAddress(block_, *address)) return Error("bad address") + Prompt();
    address_ = *address;
    level_ = ConsoleLevel::Editor;
    return EditorPrompt();
  }
  return Error("unknown command") + Prompt();
}

std::string ConsoleInterpreter::Editor(std::string_view line, std::string_view word,
                                       std::string_view argument) {
  if (line == ".") {
    level_ = ConsoleLevel::Eeprom;
    return Prompt();
  }
  if (word == "block") {
    // Leaves the editor without storing, as the chain transfers rely on.
    auto block = ParseDecimal<int>(argument);
    if (!block || *block < 0 || *block >= EmulatorEeprom::kBlocks)
      return Error("bad block number") + EditorPrompt();
    block_ = *block;
    level_ = ConsoleLevel::Eeprom;
    return Prompt();
  }
  if (!line.empty()) {
    // Accepted as signed (the usual form) or as the unsigned reading of the
    // same 32 bits; anything wider would be cut, so it is refused.
    auto value = ParseDecimal<std::int64_t>(line);
    if (!value || *value < INT32_MIN || *value > static_cast<std::int64_t>(UINT32_MAX)) {
      // A number too wide is always refused; what a line that is no number
      // at all does is the controller's own.
      const std::string_view digits = line.substr(line.front() == '-' || line.front() == '+' ? 1 : 0);
      const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
      if (number || config_.editorOther == EditorOther::Error) return Error("bad value") + EditorPrompt();
      if (config_.editorOther == EditorOther::Close) {
        level_ = ConsoleLevel::Eeprom;
        return Prompt();
      }
      // EditorOther::Step: on as after an empty line, nothing stored.
    } else if (!eeprom_.WriteLong(EditorBlock(), address_ % EmulatorEeprom::kBlockBytes,
                                  static_cast<std::uint32_t>(*value))) {
      saveError_ = eeprom_.LastError();
    }
  }
  // An empty line steps on without storing, as in a memory monitor.
  if ((address_ + 4) % EmulatorEeprom::kBlockBytes == 0) {
    // The last long of a block.
    const bool lastBlock = EditorBlock() + 1 >= EmulatorEeprom::kBlocks;
    if (config_.editorEnd == EditorEnd::Wrap) {
      address_ = 0;
      return EditorPrompt();
    }
    if (config_.editorEnd == EditorEnd::Close || lastBlock) {
      level_ = ConsoleLevel::Eeprom;
      return Prompt();
    }
  }
  address_ += 4;
  return EditorPrompt();
}

std::string ConsoleInterpreter::SerialBus(std::string_view line, std::string_view word,
                                          std::string_view argument) {
  if (word.empty()) return Prompt();
  if (word == "/q" || word == "exit") {
    level_ = ConsoleLevel::Top;
    return Prompt();
  }
  if (word == "/slot") {
    auto slot = ParseDecimal<int>(argument);
    if (!slot || *slot < 0 || *slot > 7) return Error("bad slot number") + Prompt();
    slot_ = *slot;
    return Prompt();
  }
  if (line.front() == '$') return ModuleAnswer(line) + std::string(kLineEnd) + Prompt();
  return Error("unknown command") + Prompt();
}

std::string ConsoleInterpreter::PortRead(std::string_view argument) const {
  std::string_view digits = argument;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.remove_prefix(2);
  int port = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, port, 16);
  if (digits.empty() || ec != std::errc() || ptr != end || port < 0 || port > 0xFFFF) return {};

  auto slotRead = [&](int slot) -> const RackSlot* {
    if (slot >= config_.slotCount || slot >= static_cast<int>(config_.rack.size())) return nullptr;
    const RackSlot& entry = config_.rack[static_cast<std::size_t>(slot)];
    return entry.kind == RackSlot::Kind::Parallel ? &entry : nullptr;
  };

  if (port == kNodeSwitchPort) {
    // The node switches read inverted, and the two hex digits are printed
    // low nibble first. DeviceNet racks set the node as two decimal digits.
    const int n = config_.nodeId;
    const int raw = config_.application == Application::DeviceNet ? (n / 10) * 16 + n % 10 : n;
    const std::string text = Hex2(255 - raw);
    return {text[1], text[0]};
  }
  if (port == kBaudSwitchPort) return Hex2(255 - config_.baudCode);
  if (port == kRackTypePort) return config_.slotCount == 8 ? "50" : "51";

  // The slot ID ports answer only in the written form the configuration
  // program uses: "0x0" + the address for slots 0..3, "0x1" + the low byte
  // for slots 4..7. Slot 1's address 0x180 equals slot 6's; the form tells
  // them apart ("0x0180" slot 1, "0x180" slot 6). Any other form of these
  // addresses reads the idle bus.
  struct SlotPort {
    std::string_view form;
    int slot;
  };
  static constexpr SlotPort kSlotPorts[] = {{"0x0100", 0}, {"0x0180", 1}, {"0x0200", 2}, {"0x0280", 3},
                                            {"0x140", 4},  {"0x160", 5},  {"0x180", 6},  {"0x1A0", 7}};
  for (const SlotPort& entry : kSlotPorts) {
    if (argument != entry.form) continue;
    if (entry.slot < 4) {
      const RackSlot* slot = slotRead(entry.slot);
      return slot ? slot->text : "FF";
    }
    const RackSlot* slot = config_.slotCount == 8 ? slotRead(entry.slot) : nullptr;
    // An upper slot with no parallel module reads back the low byte of its
    // own address, as does every upper slot of a 4-slot rack.
    return slot ? slot->text : Hex2(port);
  }
  return "FF";  // nothing drives the bus
}

std::string ConsoleInterpreter::ModuleAnswer(std::string_view line) const {
  // "$" + two address characters + the command. A serial module answers
  // "!" + the address + its name + "{" + a two-digit checksum to "M", and
  // "?" + the address to anything else. With no module on the routed slot
  // the pass-through prints "!" + the address alone.
  const std::string address(line.substr(1, 2));
  const std::string_view command = line.size() > 3 ? line.substr(3) : std::string_view{};
  const RackSlot* module = nullptr;
  if (slot_ < config_.slotCount && slot_ < static_cast<int>(config_.rack.size()) &&
      config_.rack[static_cast<std::size_t>(slot_)].kind == RackSlot::Kind::Serial) {
    module = &config_.rack[static_cast<std::size_t>(slot_)];
  }
  if (!module) return "!" + address;
  if (command != "M") return "?" + address;
  std::string answer = "!" + address + module->text + "{";
  int sum = 0;
  for (char c : answer) sum += static_cast<unsigned char>(c);
  return answer + Hex2(sum);
}

std::string ConsoleInterpreter::EditorPrompt() const {
  const auto value =
      static_cast<std::int32_t>(eeprom_.ReadLong(EditorBlock(), address_ % EmulatorEeprom::kBlockBytes));
  return "Long(" + std::to_string(address_) + ")=" + std::to_string(value) + std::string(kLineEnd) + "-->";
}

int ConsoleInterpreter::EditorBlock() const {
  return block_ + address_ / EmulatorEeprom::kBlockBytes;
}

std::string ConsoleInterpreter::Prompt() const {
  switch (level_) {
    case ConsoleLevel::Top:
      return std::string(kTopPrompt);
    case ConsoleLevel::Eeprom:
      return std::string(kEepromPrompt);
    case ConsoleLevel::Editor:
      return EditorPrompt();
    case ConsoleLevel::SerialBus:
      return std::string(kSerialPrompt);
  }
  return {};
}

std::string ConsoleInterpreter::Error(std::string_view text) const {
  return "Error: " + std::string(text) + std::string(kLineEnd);
}

}  // namespace fieldset::sim
