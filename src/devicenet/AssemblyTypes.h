#pragma once
// The DeviceNet meaning of the PDO tables: output and input assembly
// instances, their mapping entries and the two ways they are numbered.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/PdoRecord.h"
#include "base/SharedState.h"

namespace fieldset {

// Output assemblies live in RxPdoTable, input assemblies in TxPdoTable.
enum class Side : std::uint8_t { Output, Input };

// Received data is the output side, transmitted data the input side.
Side SideOf(Direction direction);
Direction DirectionOf(Side side);
Side OtherSide(Side side);

PdoTable& AssemblyTable(SharedState& state, Side side);
const PdoTable& AssemblyTable(const SharedState& state, Side side);
std::uint8_t& AssemblyCount(SharedState& state, Side side);
std::uint8_t AssemblyCount(const SharedState& state, Side side);
// The rack's block list of the side and its used length (never above 8).
const IoBlock* SideBlocks(const SharedState& state, Side side);
std::size_t SideBlockCount(const SharedState& state, Side side);

// Bit of UserDefinedFlags / NextUserDefinedFlags that marks the side as
// user-defined: 1 for outputs, 2 for inputs.
std::uint8_t UserDefinedBit(Side side);

// What one mapping entry carries, in its bits 23..16.
enum MapKind : std::uint8_t {
  DoByte = 1,
  AoChannel = 2,
  DiByte = 3,
  AiChannel = 4,
  CounterValue = 5,
};

// kind x 65536 + slot x 256 + index.
inline constexpr std::uint32_t MappingEntry(std::uint8_t kind, std::uint8_t slot, std::uint8_t index) {
  return static_cast<std::uint32_t>(kind) * 65536u + static_cast<std::uint32_t>(slot) * 256u + index;
}
inline constexpr std::uint32_t EntryKind(std::uint32_t entry) {
  return entry / 65536u;
}
inline constexpr std::uint32_t EntrySlot(std::uint32_t entry) {
  return (entry % 65536u) / 256u;
}
inline constexpr std::uint32_t EntryIndex(std::uint32_t entry) {
  return entry % 256u;
}

// Byte positions one unit of the kind occupies: a digital byte 1, an analog
// channel 2 (one 16-bit word), a counter 4 (one 32-bit value).
int UnitWidth(std::uint8_t kind);

// Instance ID the master addresses (shown in hex: 64, 65, ...): outputs
// first from 0x64, the inputs right after them.
int OutputInstanceId(int position);
int InputInstanceId(const SharedState& state, int position);
int InstanceId(const SharedState& state, Side side, int position);

// 1-based sequence number, outputs first: what the default generation puts
// into CobId and what the connection settings store.
int OutputSequenceNumber(int position);
int InputSequenceNumber(const SharedState& state, int position);

// Channels carried by a digital byte: "00~07", "08~15", "16~19" for the
// third byte of a 20-channel module.
std::string ByteRangeText(int byteIndex, int channels);

// Empties one byte position: entry 0, texts "--".
void EmptyPosition(PdoRecord& record, std::size_t position);
// Empties positions from..7.
void EmptyPositionsFrom(PdoRecord& record, std::size_t from);

}  // namespace fieldset
