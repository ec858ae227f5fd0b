#pragma once
// Helpers for the fault sweeps: a controller that falls silent or hangs up at
// a chosen line of an operation, with the EEPROM of another controller, and
// the checks every failed operation must pass.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ControllerEmulator.h"
#include "support/EmulatorLink.h"

namespace fieldset::testing {

enum class FaultKind { Silent, Hangup };

inline const char* FaultName(FaultKind kind) {
  return kind == FaultKind::Silent ? "silent" : "hang-up";
}

inline constexpr FaultKind kFaultKinds[] = {FaultKind::Silent, FaultKind::Hangup};

// Every word of an emulated controller's EEPROM, to compare before and after.
using Eeprom = std::array<std::array<std::uint32_t, 64>, 16>;

inline Eeprom Contents(const sim::ControllerEmulator& controller) {
  Eeprom e{};
  for (int block = 0; block < 16; ++block)
    for (int word = 0; word < 64; ++word) e[block][word] = controller.ReadLong(block, 4 * word);
  return e;
}

// The controller of `config` going quiet from the `line`-th line it receives.
inline sim::EmulatorConfig WithFault(sim::EmulatorConfig config, FaultKind kind, std::size_t line) {
  if (kind == FaultKind::Silent) {
    config.silentAfter = line;
  } else {
    config.hangupAfter = line;
  }
  return config;
}

// A controller of `config` whose EEPROM holds what `from` holds, firmware
// words included.
inline std::unique_ptr<sim::ControllerEmulator> WithEepromOf(const sim::ControllerEmulator& from,
                                                             const sim::EmulatorConfig& config) {
  auto fresh = std::make_unique<sim::ControllerEmulator>(config);
  for (int block = 0; block < 16; ++block)
    for (int address = 0; address < 256; address += 4)
      fresh->WriteLong(block, address, from.ReadLong(block, address));
  return fresh;
}

// What every failed exchange must leave behind, whatever line it failed at:
// the operation ended at the first required exchange that went unanswered
// (at most `ignoredAfter` answers that may fail without ending it follow
// it), and no exchange waited longer than the time-out. `waitsMs` are the
// operation's own pauses (Connect's two seconds for a sleeping serial bus).
struct SweepTiming {
  std::uint64_t elapsedMs = 0;
  std::size_t exchanges = 0;
  std::size_t linesReceived = 0;
};

inline void ExpectBoundedFailure(const SweepTiming& t, std::size_t faultLine, std::uint32_t timeoutMs,
                                 std::size_t ignoredAfter, std::uint64_t waitsMs = 0) {
  EXPECT_LE(t.elapsedMs, t.exchanges * timeoutMs + waitsMs) << t.exchanges << " exchanges";
  // Nothing reaches a quiet controller after the required exchange that
  // failed: the lines it got are the fault line and the ignored ones after it.
  EXPECT_LE(t.linesReceived, faultLine + ignoredAfter);
  EXPECT_GE(t.linesReceived, faultLine);
}

}  // namespace fieldset::testing
