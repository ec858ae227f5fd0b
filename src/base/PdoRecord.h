#pragma once
// A PDO (CANopen) or an assembly instance (DeviceNet): both live in the
// same two 16-entry tables of the shared state.

#include <array>
#include <cstdint>
#include <string>

namespace fieldset {

// Which way a PDO or an assembly carries data, seen from the controller: it
// receives the outputs (RxPDOs, output assemblies) and transmits the inputs
// (TxPDOs, input assemblies).
enum class Direction : std::uint8_t { Receive, Transmit };

// Mapping value of the second byte of a 16-bit object mapped at the position before.
inline constexpr std::uint32_t MapContinuation = 13;
inline constexpr std::size_t PdoTableSize = 16;
inline constexpr std::size_t PdoPositions = 8;

struct PdoRecord {
  std::uint32_t CobId = 0;
  std::uint8_t TransTypeIndex = 0;
  std::uint8_t MapCount = 0;
  std::int32_t InhibitTime = 0;
  std::int32_t EventTimer = 0;
  std::array<std::uint32_t, PdoPositions> Mapping{};
  std::array<std::string, PdoPositions> MapSlot{"--", "--", "--", "--", "--", "--", "--", "--"};
  std::array<std::string, PdoPositions> MapChannel{"--", "--", "--", "--", "--", "--", "--", "--"};
};

using PdoTable = std::array<PdoRecord, PdoTableSize>;

}  // namespace fieldset
