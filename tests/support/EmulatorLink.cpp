#include "support/EmulatorLink.h"

#include "ParallelIdCodes.h"

namespace fieldset::testing {

sim::EmulatorConfig FastConfig(int slotCount, std::vector<std::string> rack) {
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
