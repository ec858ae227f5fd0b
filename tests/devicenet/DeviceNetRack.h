#pragma once
// Racks for the DeviceNet tests: catalogue modules by model name, and
// hand-made modules for channel counts no catalogue module has.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/SharedState.h"
#include "modules/Catalogue.h"

namespace fieldset::testing {

// Empties the rack and gives it `slotCount` slots, all unknown (ModuleCode 255).
inline void NewRack(SharedState& state, int slotCount = 8) {
  ClearSlotTable(state);
  ClearRackSummary(state);
  state.Rack.SlotCount = static_cast<std::uint8_t>(slotCount);
  for (int s = 0; s < slotCount; ++s) IdentifyParallelModule(state, static_cast<std::uint8_t>(s), "");
}

// Puts a catalogue module ("PX03", "SX101") into the slot; slots must be
// filled in ascending order, as the scan does.
inline void PutModule(SharedState& state, int slot, std::string_view model) {
  const std::string idCode = ParallelIdCodeOf(model);
  const auto s = static_cast<std::uint8_t>(slot);
  if (!idCode.empty()) {
    IdentifyParallelModule(state, s, idCode);
  } else {
    IdentifySerialModule(state, s, model);
  }
}

// A rack of catalogue modules: {slot, model} pairs in ascending slot order.
inline SharedState Rack(const std::vector<std::pair<int, std::string_view>>& modules, int slotCount = 8) {
  SharedState state;
  NewRack(state, slotCount);
  for (const auto& [slot, model] : modules) PutModule(state, slot, model);
  return state;
}

struct HandModule {
  std::string Name;
  std::uint8_t ModuleType = 0;
  std::uint8_t DoChannels = 0;
  std::uint8_t DiChannels = 0;
  std::uint8_t AoChannels = 0;
  std::uint8_t AiChannels = 0;
  std::uint8_t Counters = 0;
};

// A module the catalogue does not have, filled in as identification would.
inline void PutHandModule(SharedState& state, int slot, const HandModule& m) {
  SlotRecord& r = state.Rack.SlotTable[slot];
  const auto s = static_cast<std::uint8_t>(slot);
  r.ModuleCode = 99;
  r.ModuleType = m.ModuleType;
  r.ModelName = m.Name;
  r.KindText = "DI(0x01)";
  r.DoChannels = m.DoChannels;
  r.DiChannels = m.DiChannels;
  r.AoChannels = m.AoChannels;
  r.AiChannels = m.AiChannels;
  r.CounterChannels = m.Counters;
  r.ChannelCount =
      static_cast<std::uint8_t>(m.DoChannels + m.DiChannels + m.AoChannels + m.AiChannels + m.Counters);
  r.DoBytes = static_cast<std::uint8_t>((m.DoChannels + 7) / 8);
  r.DiBytes = static_cast<std::uint8_t>((m.DiChannels + 7) / 8);
  r.AoBytes = static_cast<std::uint8_t>(2 * m.AoChannels);
  r.AiBytes = static_cast<std::uint8_t>(2 * m.AiChannels);
  r.CounterBytes = static_cast<std::uint8_t>(4 * m.Counters);
  const auto addInput = [&](IoBlock block) { state.Rack.InputBlocks[state.Rack.InputBlockCount++] = block; };
  const auto addOutput = [&](IoBlock block) { state.Rack.OutputBlocks[state.Rack.OutputBlockCount++] = block; };
  if (m.DiChannels) addInput({s, KindDigital, m.DiChannels, r.DiBytes});
  if (m.AiChannels) addInput({s, KindAnalog, m.AiChannels, m.AiChannels});
  if (m.Counters) addInput({s, KindCounter, m.Counters, m.Counters});
  if (m.DoChannels) addOutput({s, KindDigital, m.DoChannels, r.DoBytes});
  if (m.AoChannels) addOutput({s, KindAnalog, m.AoChannels, m.AoChannels});
  state.Rack.DiByteCount += r.DiBytes;
  state.Rack.AiByteCount += r.AiBytes;
  state.Rack.CounterByteCount += r.CounterBytes;
  state.Rack.DoByteCount += r.DoBytes;
  state.Rack.AoByteCount += r.AoBytes;
}

}  // namespace fieldset::testing
