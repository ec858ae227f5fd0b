#pragma once
// The default PDOs of the CiA 401 I/O profile, built from the rack's block
// lists: digital bytes in PDO 1 (then 5, 6, ...), analog channels in PDOs 2 to
// 4 (then after the last digital PDO). Counter inputs are never mapped.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/SharedState.h"

namespace fieldset {

inline constexpr std::uint32_t RxIdleCobId = 0xC0000000;
inline constexpr std::uint32_t TxIdleCobId = 0x80000000;

// What did not fit into the 16 PDOs of a direction. The PDOs hold what fits
// in the usual order; the rest is only reachable through the profile objects.
struct PdoGenerationResult {
  int DigitalBytesLeftOut = 0;
  int AnalogChannelsLeftOut = 0;
  // Empty when everything was mapped; otherwise a sentence for the user, e.g.
  // "Only 16 receive PDOs fit: 5 analog output channels were left out of the PDOs."
  std::string Message;
  bool Complete() const { return DigitalBytesLeftOut == 0 && AnalogChannelsLeftOut == 0; }
};

// Rebuilds RxPdoTable/RxPdoCount (receive) or TxPdoTable/TxPdoCount
// (transmit) from the block lists, the byte totals and NodeId.
PdoGenerationResult GenerateDefaultPdos(SharedState& state, Direction direction);

}  // namespace fieldset
