#pragma once
// The module catalogue: which parallel-bus ID code or serial-bus module name
// means which module, and how identifying a slot fills its record and the
// rack summary (block lists and byte totals).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/SharedState.h"

namespace fieldset {

// One catalogue row. Channel counts per direction; the byte counts follow
// from them (digital: channels / 8 rounded up, analog: 2 per channel,
// counter: 4 per counter).
struct CatalogueEntry {
  std::string_view Key;        // ID code (parallel) or reported name (serial)
  std::string_view ModelName;  // what the slot record stores
  std::uint8_t ModuleCode;
  std::uint8_t ModuleType;
  std::uint8_t ChannelCount;
  std::uint8_t DoChannels;
  std::uint8_t DiChannels;
  std::uint8_t AoChannels;
  std::uint8_t AiChannels;
  std::uint8_t CounterChannels;
  std::string_view KindText;
};

// The 23 parallel-bus rows (keyed by the two-character ID code the
// controller reads from the module) and the 31 serial-bus rows (keyed by the
// name the module reports), in lookup order.
std::span<const CatalogueEntry> ParallelCatalogue();
std::span<const CatalogueEntry> SerialCatalogue();

// Identifies the module of `slot` (0..7) from its trimmed ID code and fills
// the slot record, appends its blocks to the rack summary, adds its bytes to
// the totals and sets state.Rack.SlotLabel[slot] to the model name. An unknown
// code (the comparison is case-sensitive) gives the empty record
// (ModuleCode 255) and leaves the label and the rack summary alone.
// Returns true when the catalogue knows the code.
bool IdentifyParallelModule(SharedState& state, std::uint8_t slot, std::string_view idCode);

// The same for a serial-bus module, keyed by its trimmed reported name; the
// label shows the trimmed name (an "SX121" is stored as "SX120").
bool IdentifySerialModule(SharedState& state, std::uint8_t slot, std::string_view reportedName);

// ID code of a parallel-bus model ("PX01" -> "03"); empty when the name is
// not a parallel-bus model.
std::string ParallelIdCodeOf(std::string_view modelName);

}  // namespace fieldset
