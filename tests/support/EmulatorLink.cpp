/*
 * Joins what the program wrote through the emulator link into one text or into lines, and builds
 * emulator configs with pacing and latency at zero from a short list of slot names.
 */
#include "support/EmulatorLink.h"

#include <utility>

#include "ParallelIdCodes.h"

namespace fieldset::testing {

std::string EmulatorLink::Sent() const {
  std::string all;
  for (const std::string& bytes : writes) all += bytes;
  return all;
}

std::vector<std::string> EmulatorLink::SentLines() const {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : Sent()) {
    if (c == '\r') {
      // Each carriage return closes a line and is dropped; characters after the last one form no
      // entry.
      lines.push_back(std::exchange(line, {}));
    } else {
      line += c;
    }
  }
  return lines;
}

sim::EmulatorConfig FastConfig(int slotCount, const std::vector<std::string>& rack) {
  sim::EmulatorConfig config;
  config.slotCount = slotCount;
  config.paceBaud = 0;
  config.latencyMs = 0;
  for (const auto& item : rack) {
    sim::RackSlot slot;
    if (item == "-" || item.empty()) {
      slot.kind = sim::RackSlot::Kind::Empty;
    } else if (item.rfind("PX", 0) == 0) {
      slot.kind = sim::RackSlot::Kind::Parallel;
      slot.text = sim::ParallelIdCode(item).value_or("??");
    } else if (item.rfind("id:", 0) == 0) {
      slot.kind = sim::RackSlot::Kind::Parallel;
      slot.text = item.substr(3);
    } else {
      slot.kind = sim::RackSlot::Kind::Serial;
      slot.text = item;
    }
    config.rack.push_back(slot);
  }
  return config;
}

}  // namespace fieldset::testing
