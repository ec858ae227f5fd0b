#pragma once
// The Trellis controller as its console cable sees it: bytes in, bytes out,
// with a clock for pacing. Usable in-process by tests (pace 0, latency 0 for
// instant answers) and served on a pseudo-terminal by trellis-sim.
//
// Typed characters are echoed at once; a line end (CR, LF or CR LF) echoes
// CR LF, and after the latency the console prints its reply and the prompt
// (ConsoleInterpreter.h). Faults and chunking act on top of that.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "ConsoleInterpreter.h"
#include "EmulatorConfig.h"
#include "EmulatorEeprom.h"
#include "OutputSchedule.h"

namespace fieldset::sim {

class ControllerEmulator {
 public:
  explicit ControllerEmulator(EmulatorConfig config);
  ControllerEmulator(const ControllerEmulator&) = delete;
  ControllerEmulator& operator=(const ControllerEmulator&) = delete;

  // Not empty when the EEPROM file could not be loaded or created; the
  // emulator then runs on an in-memory EEPROM and leaves the file alone.
  const std::string& StartError() const { return startError_; }
  // The EEPROM file could be read but not written: it is served as it is
  // and never changed.
  bool EepromReadOnly() const { return eeprom_.ReadOnly(); }

  // Bytes from the PC, arrived at `nowMs`.
  void Receive(std::string_view bytes, std::uint64_t nowMs);
  // Bytes due to the PC by `nowMs`. With chunking on, one call never spans
  // the edge between two chunks, so a reader sees each chunk on its own.
  std::string TakeOutput(std::uint64_t nowMs);
  // When more output becomes due, if any is pending.
  std::optional<std::uint64_t> NextOutputDueMs() const;

  // The same on a microsecond clock, for a server that wants to keep the
  // exact pace of a fast line; LastOutputDueUs is when everything queued
  // will have left.
  void ReceiveUs(std::string_view bytes, std::uint64_t nowUs);
  std::string TakeOutputUs(std::uint64_t nowUs);
  std::optional<std::uint64_t> NextOutputDueUs() const;
  std::optional<std::uint64_t> LastOutputDueUs() const;

  // The line was closed by --hangup-after; nothing more comes or goes.
  bool HungUp() const { return hungUp_; }

  std::uint32_t ReadLong(int block, int address) const { return eeprom_.ReadLong(block, address); }
  void WriteLong(int block, int address, std::uint32_t value);

  // Lines received so far, every line counted (silent ones too).
  std::size_t CommandsReceived() const { return commands_; }
  ConsoleLevel Level() const { return interpreter_.Level(); }
  const EmulatorConfig& Config() const { return config_; }

  // Lines for the operator's log: EEPROM save failures and, with verbose
  // on, every received line. Emptied by the call.
  std::string TakeDiagnostics() { return std::exchange(diagnostics_, {}); }

 private:
  static constexpr std::size_t kMaxLineLength = 255;

  void EndLine(std::string& echo, std::uint64_t nowUs);
  bool Quiet(std::size_t lineNumber) const;
  void Emit(std::string text, std::uint64_t readyUs);
  void Garble(std::string& text);

  EmulatorConfig config_;
  EmulatorEeprom eeprom_;
  ConsoleInterpreter interpreter_;
  OutputSchedule schedule_;
  std::mt19937_64 random_;

  std::string line_;
  bool lastWasCr_ = false;
  std::uint64_t rxLastNs_ = 0;  // when the last received byte was in (paced line)
  std::size_t commands_ = 0;
  bool hungUp_ = false;
  std::string startError_;
  std::string diagnostics_;
};

}  // namespace fieldset::sim
