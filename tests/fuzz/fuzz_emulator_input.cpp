// Whatever arrives on the emulator's console line, and whatever its command
// line says, it must answer without crashing, and every byte it announces
// as due must leave when asked for.
//
// Input:
//   byte 0  bit 0: a command line first (arguments up to an empty one, each
//           ended by a NUL byte); otherwise a config from the bytes below
//   config: a flags byte (bit 0: 4 slots, bit 1: DeviceNet, bit 2: chunks,
//           bit 3: verbose), node, baud, pace (index), latency, silent-,
//           hang-up-, garble- and slow-after counts, slow ms / 10, chunk
//           gap, seed, firmware (major, minor, year (2), month, day), then
//           one byte per slot: 0 empty, below 0x80 a PX model, below 0xF0
//           an SX model, else a raw ID code (even) or name (odd) (Text)
//   then the line: per piece a clock byte (bit 7: microsecond clock; the
//   rest the time to advance), the bytes (Text), and whether to take the
//   output at once (bit 0 of the next byte)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "ControllerEmulator.h"
#include "EmulatorOptions.h"
#include "FuzzInput.h"
#include "ParallelIdCodes.h"

using fieldset::fuzzing::FuzzInput;
using fieldset::fuzzing::Require;
using namespace fieldset::sim;

namespace {

constexpr std::uint32_t kPaces[] = {0, 1, 300, 9600, 115200, 1'000'000, 100'000'000};

RackSlot SlotFrom(FuzzInput& in) {
  const std::uint8_t choice = in.Byte();
  char model[8];
  if (choice == 0) return {};
  if (choice < 0x80) {
    std::snprintf(model, sizeof model, "PX%02d", 1 + choice % 23);
    return {RackSlot::Kind::Parallel, ParallelIdCode(model).value_or("FF")};
  }
  if (choice < 0xF0) {
    std::snprintf(model, sizeof model, "SX%03d", 101 + choice % 32);
    return {RackSlot::Kind::Serial, model};
  }
  return {choice % 2 == 0 ? RackSlot::Kind::Parallel : RackSlot::Kind::Serial, in.Text(12)};
}

EmulatorConfig ConfigFrom(FuzzInput& in) {
  EmulatorConfig config;
  const std::uint8_t flags = in.Byte();
  config.slotCount = (flags & 1) ? 4 : 8;
  config.application = (flags & 2) ? Application::DeviceNet : Application::Canopen;
  config.chunks = flags & 4;
  config.verbose = flags & 8;
  config.nodeId = in.Byte();
  config.baudCode = in.Byte();
  config.paceBaud = kPaces[in.Byte() % std::size(kPaces)];
  config.latencyMs = in.Byte();
  config.silentAfter = in.Byte();
  config.hangupAfter = in.Byte();
  config.garbleAfter = in.Byte();
  config.slowAfter = in.Byte();
  config.slowMs = 10u * in.Byte();
  config.chunkGapMs = in.Byte() % 8;
  config.seed = in.Byte();
  config.firmware.major = in.Byte();
  config.firmware.minor = in.Byte();
  config.firmware.year = in.Word16();
  config.firmware.month = in.Byte();
  config.firmware.day = in.Byte();
  for (int slot = 0; slot < config.slotCount; ++slot) config.rack.push_back(SlotFrom(in));
  return config;
}

// Hands out everything due by `nowUs`; whatever the emulator announces as
// due must come out when its time is reached.
void TakeDue(ControllerEmulator& emulator, std::uint64_t nowUs) {
  emulator.TakeOutputUs(nowUs);
  const auto due = emulator.NextOutputDueUs();
  if (due && *due <= nowUs) Require(!emulator.TakeOutputUs(nowUs).empty());
}

void Drive(FuzzInput& in, const EmulatorConfig& config) {
  ControllerEmulator emulator(config);
  Require(emulator.StartError().empty());
  std::uint64_t nowUs = 0;
  for (int piece = 0; piece < 256 && !in.Done(); ++piece) {
    const std::uint8_t clock = in.Byte();
    const std::string bytes = in.Text();
    const bool takeNow = in.Byte() & 1;
    if (clock & 0x80) {
      nowUs += clock & 0x7F;
      emulator.ReceiveUs(bytes, nowUs);
    } else {
      nowUs = (nowUs / 1000 + clock) * 1000;
      emulator.Receive(bytes, nowUs / 1000);
    }
    if (takeNow) TakeDue(emulator, nowUs);
    emulator.TakeDiagnostics();
    if (emulator.HungUp()) Require(emulator.TakeOutputUs(nowUs + 1'000'000'000).empty());
  }
  // Everything queued leaves, byte after byte, in bounded time.
  std::size_t left = 0;
  for (std::size_t step = 0; step < 10'000'000; ++step) {
    const auto due = emulator.NextOutputDueUs();
    if (!due) break;
    left = emulator.TakeOutputUs(std::max(nowUs, *due)).size();
    Require(left > 0);
    nowUs = std::max(nowUs, *due);
  }
  Require(!emulator.NextOutputDueUs());
  emulator.NextOutputDueMs();
  emulator.LastOutputDueUs();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  if (!(in.Byte() & 1)) {
    Drive(in, ConfigFrom(in));
    return 0;
  }
  std::vector<std::string> args{"trellis-sim"};
  while (!in.Done() && args.size() < 24) {
    std::string arg = in.Until(0);
    if (arg.empty()) break;
    args.push_back(std::move(arg));
  }
  std::string rackError;
  ParseRackList(args.back(), rackError);
  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  EmulatorOptions options = ParseEmulatorOptions(static_cast<int>(argv.size()), argv.data());
  if (!options.ok()) return 0;
  Require(static_cast<int>(options.config.rack.size()) == options.config.slotCount);
  // The fuzzer must not write files.
  options.config.eepromFile.clear();
  Drive(in, options.config);
  return 0;
}
