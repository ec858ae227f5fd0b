/*
 * Builds the module information grid: row 0 holds the headings and row i + 1 describes slot i, for
 * at most SlotCount and at most eight slots. Rows past SlotCount stay six empty strings. A slot
 * without a model name shows "None", and counter channels have no column.
 */
#include "modules/ModuleInfo.h"

namespace fieldset {

TextGrid ModuleInfoGrid(const SharedState& state) {
  TextGrid grid(9, std::vector<std::string>(6));
  grid[0] = {"Slot No.", "Name", "DO Ch No.", "AO Ch No.", "DI Ch No.", "AI Ch No."};
  for (int i = 0; i < state.Rack.SlotCount && i < 8; ++i) {
    const SlotRecord& r = state.Rack.SlotTable[static_cast<std::size_t>(i)];
    grid[static_cast<std::size_t>(i) + 1] = {std::to_string(i),
                                             r.ModelName.empty() ? "None" : r.ModelName,
                                             std::to_string(r.DoChannels),
                                             std::to_string(r.AoChannels),
                                             std::to_string(r.DiChannels),
                                             std::to_string(r.AiChannels)};
  }
  return grid;
}

}  // namespace fieldset
