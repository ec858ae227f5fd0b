#pragma once
// Talks to an in-process ControllerEmulator the way the configuration
// program does: a command line with one carriage return, the output
// collected until nothing more is due, on a fake clock.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ControllerEmulator.h"

namespace fieldset::sim::testing {

inline EmulatorConfig InstantConfig() {
  EmulatorConfig config;
  config.paceBaud = 0;
  config.latencyMs = 0;
  config.rack = DefaultRack(8);
  return config;
}

class EmulatorDriver {
 public:
  explicit EmulatorDriver(EmulatorConfig config) : emulator(std::move(config)) {}

  // Sends `line` + CR and returns all output the line produced.
  std::string Send(std::string_view line) {
    emulator.Receive(std::string(line) + "\r", nowMs);
    return Drain();
  }

  std::string Drain() {
    std::string out;
    while (auto due = emulator.NextOutputDueMs()) {
      if (*due > nowMs) nowMs = *due;
      out += emulator.TakeOutput(nowMs);
    }
    return out;
  }

  // The text printed before `marker`, or nothing when the marker is absent.
  std::optional<std::string> Expect(std::string_view line, std::string_view marker) {
    const std::string out = Send(line);
    const auto at = out.find(marker);
    if (at == std::string::npos) return std::nullopt;
    return out.substr(0, at);
  }

  // The number between `label` and the "-->" prompt.
  std::optional<std::int64_t> ReadValue(std::string_view line, std::string_view label) {
    const std::string out = Send(line);
    const auto prompt = out.find("-->");
    const auto at = out.find(label);
    if (prompt == std::string::npos || at == std::string::npos || at > prompt) return std::nullopt;
    std::string_view text = std::string_view(out).substr(at + label.size(), prompt - at - label.size());
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || std::string_view(ptr, 2) != "\r\n") return std::nullopt;
    return value;
  }

  // The two characters after "data=" of a port read.
  std::optional<std::string> PortRead(std::string_view line) {
    auto before = Expect(line, "TRLCAN");
    if (!before) return std::nullopt;
    const auto at = before->find("data=");
    if (at == std::string::npos || at + 7 > before->size()) return std::nullopt;
    return before->substr(at + 5, 2);
  }

  ControllerEmulator emulator;
  std::uint64_t nowMs = 0;
};

}  // namespace fieldset::sim::testing
