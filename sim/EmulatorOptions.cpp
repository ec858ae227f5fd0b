/*
 * Turns the program's arguments into EmulatorOptions: a filled EmulatorConfig plus the help,
 * version and error results. Arguments are first normalised so that "--name=value" becomes two
 * words. A single loop then handles each name, and the first bad word stops parsing with only the
 * error set. After the loop come the defaults and checks that depend on other options, whatever
 * order they were given in. The rack is padded to the slot count at the end. Rack lists, the
 * default rack and the usage and version texts are built here too.
 */
#include "EmulatorOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "ParallelIdCodes.h"

namespace fieldset::sim {

namespace {

// Accepts only a text that is wholly a base-10 number within [low, high]. For example, "12a"
// leaves ptr short of end, and "+5" or " 5" make from_chars fail, so each gives nullopt. "007"
// gives 7.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, T low, T high) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

// The cast to unsigned char keeps toupper defined for bytes above 127. Only ASCII letters change.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// A reported module name must be non-empty and made only of non-blank ASCII characters other than
// '!' and '{'.
bool IsPrintableName(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c > ' ' && c < 127 && c != '!' && c != '{'; });
}

// Forms are tried in a fixed order: "-", then "id:", then "name:", then a model word. The model
// word is matched case-insensitively, so "sx105" becomes a serial slot named "SX105". Anything
// else, including a bare "id:" that is not taken as an id item, yields nullopt.
std::optional<RackSlot> ParseRackItem(std::string_view item) {
  if (item == "-") return RackSlot{};
  if (item.size() > 3 && item.substr(0, 3) == "id:") {
    const std::string_view code = item.substr(3);
    const bool printable = std::all_of(code.begin(), code.end(), [](char c) { return c > ' ' && c < 127; });
    // The parallel ID code must be exactly two non-blank printable characters.
    if (code.size() != 2 || !printable) return std::nullopt;
    return RackSlot{RackSlot::Kind::Parallel, std::string(code)};
  }
  if (item.size() > 5 && item.substr(0, 5) == "name:") {
    if (!IsPrintableName(item.substr(5))) return std::nullopt;
    return RackSlot{RackSlot::Kind::Serial, std::string(item.substr(5))};
  }
  const std::string model = Upper(item);
  if (auto code = ParallelIdCode(model)) return RackSlot{RackSlot::Kind::Parallel, *code};
  // "SX" followed by three characters that parse as 101..132. "SX1050" fails on length, and
  // "SX100" fails on range.
  if (model.size() == 5 && model.substr(0, 2) == "SX") {
    if (auto number = ParseNumber<int>(std::string_view(model).substr(2), 101, 132)) {
      return RackSlot{RackSlot::Kind::Serial, model};
    }
  }
  return std::nullopt;
}

// The first '.' and the first ':' split the version, and the first two '-' after the colon split
// the date. The day is everything after the second dash, so "2007-11-05-1" has day "05-1" and
// fails. For example, "1.02:2007-11-05" gives major 1, minor 2, year 2007, month 11 and day 5.
std::optional<FirmwareId> ParseFirmware(std::string_view text) {
  // MAJOR.MINOR:YYYY-MM-DD; month and day are taken as bytes so that a
  // controller with a broken date can be staged.
  const auto dot = text.find('.');
  const auto colon = text.find(':');
  // A colon before the dot, as in "1:2007.1", is rejected rather than parsed.
  if (dot == std::string_view::npos || colon == std::string_view::npos || colon < dot) return std::nullopt;
  const std::string_view date = text.substr(colon + 1);
  const auto dash1 = date.find('-');
  const auto dash2 = dash1 == std::string_view::npos ? dash1 : date.find('-', dash1 + 1);
  if (dash2 == std::string_view::npos) return std::nullopt;
  auto major = ParseNumber<int>(text.substr(0, dot), 0, 255);
  auto minor = ParseNumber<int>(text.substr(dot + 1, colon - dot - 1), 0, 255);
  auto year = ParseNumber<int>(date.substr(0, dash1), 0, 65535);
  auto month = ParseNumber<int>(date.substr(dash1 + 1, dash2 - dash1 - 1), 0, 255);
  auto day = ParseNumber<int>(date.substr(dash2 + 1), 0, 255);
  if (!major || !minor || !year || !month || !day) return std::nullopt;
  return FirmwareId{*major, *minor, *year, *month, *day};
}

}  // namespace

// The fixed list always parses, so its error text is ignored. Resizing to 4 keeps PX05, SX105,
// PX02 and SX113, and resizing to 8 keeps all eight items.
std::vector<RackSlot> DefaultRack(int slotCount) {
  std::string error;
  std::vector<RackSlot> rack = ParseRackList("PX05,SX105,PX02,SX113,PX23,SX132,PX03,-", error);
  rack.resize(static_cast<std::size_t>(slotCount));
  return rack;
}

// Each comma-separated item must parse. An empty item from ",,", from a trailing comma or from an
// empty list fails like any other. On failure the result is empty, so callers test `error`, not
// the vector.
std::vector<RackSlot> ParseRackList(std::string_view list, std::string& error) {
  std::vector<RackSlot> rack;
  std::size_t start = 0;
  while (true) {
    const auto comma = list.find(',', start);
    const std::string_view item =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    auto slot = ParseRackItem(item);
    if (!slot) {
      error = "--rack: \"" + std::string(item) + "\" is not PX01..PX23, SX101..SX132, id:XY, name:NAME or -";
      return {};
    }
    rack.push_back(*slot);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return rack;
}

// argv[0], the program name, is skipped.
EmulatorOptions ParseEmulatorOptions(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseEmulatorOptions(args);
}

EmulatorOptions ParseEmulatorOptions(const std::vector<std::string>& rawArgs) {
  EmulatorOptions options;
  EmulatorConfig& config = options.config;

  // "--name=value" is taken as "--name value".
  std::vector<std::string> args;
  for (const std::string& arg : rawArgs) {
    const auto eq = arg.find('=');
    // Only words starting with "--" are split, and only at the first '='. "--rack=a=b" gives
    // "--rack" and "a=b". "--eeprom=" gives an empty value that the option then rejects.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      args.push_back(arg.substr(0, eq));
      args.push_back(arg.substr(eq + 1));
    } else {
      args.push_back(arg);
    }
  }

  // Both flags record whether the option was given, so the defaults after the loop do not override
  // it.
  bool rackGiven = false;
  bool baudGiven = false;
  std::size_t i = 0;
  // The returned copy keeps whatever was set before the failure. Every caller returns it at once,
  // so parsing ends at the first error.
  auto fail = [&](std::string text) {
    options.error = std::move(text);
    return options;
  };
  // Consumes the next word as the value even if it starts with "--". For example, "--node --slots"
  // tries "--slots" as a number and fails.
  auto value = [&](std::string_view& out) {
    if (i + 1 >= args.size()) return false;
    out = args[++i];
    return true;
  };
  // Upper bound for the fault counts.
  constexpr std::size_t kMaxCount = 1'000'000'000;

  // Options may repeat: a later value replaces an earlier one, and flags without a value simply
  // stay on.
  for (; i < args.size(); ++i) {
    const std::string& name = args[i];
    std::string_view v;
    if (name == "--help" || name == "-h") {
      options.showHelp = true;
      continue;
    }
    if (name == "--version") {
      options.showVersion = true;
      continue;
    }
    if (name == "--chunks") {
      config.chunks = true;
      continue;
    }
    if (name == "--split") {
      config.split = true;
      continue;
    }
    if (name == "--verbose") {
      config.verbose = true;
      continue;
    }
    if (name == "--until-stdout-closed") {
      config.untilStdoutClosed = true;
      continue;
    }
    // Every name listed here takes at least one value word. "--slow-after" takes a second one,
    // read further down.
    const bool known = name == "--slots" || name == "--rack" || name == "--node" || name == "--baud" ||
                       name == "--app" || name == "--firmware" || name == "--eeprom" || name == "--pace" ||
                       name == "--latency" || name == "--silent-after" || name == "--hangup-after" ||
                       name == "--garble-after" || name == "--slow-after" || name == "--chunk-gap" ||
                       name == "--seed" || name == "--link" || name == "--editor-end" || name == "--editor-other" ||
                       name == "--echo";
    if (!known) return fail("unknown option " + name);
    if (!value(v)) return fail(name + " needs a value");

    if (name == "--slots") {
      if (v != "8" && v != "4") return fail("--slots takes 8 or 4");
      config.slotCount = v == "8" ? 8 : 4;
    } else if (name == "--rack") {
      std::string error;
      // A later --rack replaces the whole earlier list.
      config.rack = ParseRackList(v, error);
      if (!error.empty()) return fail(error);
      rackGiven = true;
    } else if (name == "--node") {
      // The full switch range is accepted here. The DeviceNet limit is checked after the loop,
      // since --app may come later.
      auto n = ParseNumber<int>(v, 0, 255);
      if (!n) return fail("--node takes 0..255");
      config.nodeId = *n;
    } else if (name == "--baud") {
      auto n = ParseNumber<int>(v, 0, 255);
      if (!n) return fail("--baud takes 0..255");
      config.baudCode = *n;
      baudGiven = true;
    } else if (name == "--app") {
      if (v == "canopen") {
        config.application = Application::Canopen;
      } else if (v == "devicenet") {
        config.application = Application::DeviceNet;
      } else {
        return fail("--app takes canopen or devicenet");
      }
    } else if (name == "--firmware") {
      auto firmware = ParseFirmware(v);
      if (!firmware) return fail("--firmware takes MAJOR.MINOR:YYYY-MM-DD, e.g. 1.02:2007-11-05");
      config.firmware = *firmware;
    } else if (name == "--editor-end") {
      if (v == "close") {
        config.editorEnd = EditorEnd::Close;
      } else if (v == "next") {
        config.editorEnd = EditorEnd::Next;
      } else if (v == "wrap") {
        config.editorEnd = EditorEnd::Wrap;
      } else {
        return fail("--editor-end takes close, next or wrap");
      }
    } else if (name == "--editor-other") {
      if (v == "error") {
        config.editorOther = EditorOther::Error;
      } else if (v == "close") {
        config.editorOther = EditorOther::Close;
      } else if (v == "step") {
        config.editorOther = EditorOther::Step;
      } else {
        return fail("--editor-other takes error, close or step");
      }
    } else if (name == "--echo") {
      if (v != "on" && v != "off") return fail("--echo takes on or off");
      config.echo = v == "on";
    } else if (name == "--eeprom") {
      if (v.empty()) return fail("--eeprom needs a file name");
      config.eepromFile = std::string(v);
    } else if (name == "--pace") {
      // Zero is allowed and means no pacing. ControllerEmulator divides by paceBaud only when it
      // is not zero.
      auto n = ParseNumber<std::uint32_t>(v, 0, 100'000'000);
      if (!n) return fail("--pace takes a baud rate, or 0 for no pacing");
      config.paceBaud = *n;
    } else if (name == "--latency") {
      auto n = ParseNumber<std::uint32_t>(v, 0, 600'000);
      if (!n) return fail("--latency takes milliseconds (0..600000)");
      config.latencyMs = *n;
    } else if (name == "--chunk-gap") {
      auto n = ParseNumber<std::uint32_t>(v, 0, 60'000);
      if (!n) return fail("--chunk-gap takes milliseconds (0..60000)");
      config.chunkGapMs = *n;
    } else if (name == "--seed") {
      // Any 64-bit value, zero included, seeds the generator.
      auto n = ParseNumber<std::uint64_t>(v, 0, UINT64_MAX);
      if (!n) return fail("--seed takes a whole number");
      config.seed = *n;
    } else if (name == "--link") {
      if (v.empty()) return fail("--link needs a path");
      config.linkPath = std::string(v);
    } else {
      // The only names left are the fault counts. These must be at least 1, since a count of 0 in
      // the config means off and cannot be asked for here.
      auto n = ParseNumber<std::size_t>(v, 1, kMaxCount);
      if (!n) return fail(name + " takes a command count from 1 on");
      if (name == "--silent-after") config.silentAfter = *n;
      if (name == "--hangup-after") config.hangupAfter = *n;
      if (name == "--garble-after") config.garbleAfter = *n;
      if (name == "--slow-after") {
        std::string_view ms;
        // The delay is the word after the count, so "--slow-after 3 500" sets slowAfter 3 and
        // slowMs 500.
        if (!value(ms)) return fail("--slow-after takes a count and milliseconds");
        auto delay = ParseNumber<std::uint32_t>(ms, 0, 600'000);
        if (!delay) return fail("--slow-after takes milliseconds (0..600000) after the count");
        config.slowAfter = *n;
        config.slowMs = *delay;
      }
    }
  }

  // Runs after the loop, so "--app devicenet" in any position gives baud code 0 unless --baud was
  // given.
  if (!baudGiven) config.baudCode = config.application == Application::DeviceNet ? 0 : 3;
  // DeviceNet node numbers must fit two decimal digits, so "--node 150 --app devicenet" fails even
  // though --node itself accepted 150.
  if (config.application == Application::DeviceNet && config.nodeId > 99) {
    return fail("--node takes 0..99 with --app devicenet (two decimal switches)");
  }
  if (!rackGiven) {
    config.rack = DefaultRack(config.slotCount);
  } else if (static_cast<int>(config.rack.size()) > config.slotCount) {
    return fail("--rack lists more slots than the rack has (--slots " + std::to_string(config.slotCount) +
                ")");
  }
  // For example, "--slots 4 --rack PX05,-" has two entries and gains two empty slots.
  config.rack.resize(static_cast<std::size_t>(config.slotCount));
  return options;
}

// The option list printed for --help. It restates the ranges and defaults enforced above.
std::string EmulatorUsage() {
  return R"(Usage: trellis-sim [options]
Serves an emulated Trellis controller console on a pseudo-terminal. The first
line of standard output is the device path; the console serves until killed.

Rack and switches
  --slots 8|4            rack type (default 8)
  --rack LIST            one item per slot, comma-separated: PX01..PX23,
                         id:XY (parallel ID code XY), SX101..SX132,
                         name:NAME (serial module reporting NAME), - (empty)
                         (default PX05,SX105,PX02,SX113,PX23,SX132,PX03,-)
  --node N               node-ID switches (default 1)
  --baud B               baud-rate switches (default 3 CANopen, 0 DeviceNet)
  --app canopen|devicenet  how the node-ID switches encode N (default canopen)
  --firmware M.mm:Y-M-D  firmware words of block 0 (default 1.02:2007-11-05)
EEPROM
  --eeprom FILE          keep the EEPROM in FILE (raw 4096-byte image)
  --editor-end close|next|wrap  after the last long of a block the editor
                         closes, goes on at Long(256)= or wraps to Long(0)=
                         (default next)
  --editor-other error|close|step  a line at the editor that is no number:
                         "Error: bad value" and the same long again, close
                         the editor, or step on; nothing stored (default error)
  --echo on|off          show each typed line back before the reply (default on)
Line
  --pace BAUD            pace of an 8N1 line, received and sent (default 115200,
                         0: none)
  --latency MS           thinking time per command (default 1)
  --link PATH            also make a symlink PATH to the device
  --verbose              log every command line to standard error
  --until-stdout-closed  stop when the reader of standard output goes away
Faults (counts start at 1 and cover every line received)
  --silent-after N       answer nothing from the N-th line on
  --hangup-after N       close the line at the N-th line
  --garble-after N       change characters of the replies from the N-th line on
  --slow-after N MS      delay the replies from the N-th line on by MS
  --chunks               split output at random points, blanks at chunk edges
  --chunk-gap MS         pause between chunks (default 2)
  --split                split output at random points into pieces of 1..64
                         bytes, 0.5..16 ms apart, nothing added
  --seed S               seed of the random faults (default 1)
Information
  -h, --help             print this option list and exit
  --version              print the version and exit
)";
}

std::string EmulatorVersion() {
  // The version text is the program name followed by the FIELDSET_VERSION macro.
  return std::string("trellis-sim ") + FIELDSET_VERSION;
}

}  // namespace fieldset::sim
