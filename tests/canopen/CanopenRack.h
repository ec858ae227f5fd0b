/*
 * Supplies catalogue module rows and helpers that turn them into a SharedState for tests.
 * EmptyRack resets the state and marks all slot records unknown. Place copies one row into a slot
 * record, derives its byte sizes, appends at most one input block and one output block to the rack
 * lists, and adds to the per-kind byte totals. SetRange and SetRangeAll then write the range
 * fields for channels. Block lists grow in the order of the Place calls, and ranges can only be
 * set once Place has given the slot its ChannelCount.
 */
#pragma once
// Racks for the CANopen tests, built by hand the way identification fills the
// slot records, the block lists and the byte totals.

#include <cstdint>
#include <string>

#include "base/SharedState.h"

namespace fieldset::testing {

// channelCount bounds SetRangeAll's loop, while the per-kind counts drive the byte sizes and the
// blocks.
struct ModuleRow {
  const char* model;
  std::uint8_t code;
  std::uint8_t type;
  std::uint8_t channelCount;
  std::uint8_t doChannels, diChannels, aoChannels, aiChannels, counterChannels;
  const char* kindText;
};

// model, code, type, channels, DO, DI, AO, AI, counters, kind
inline constexpr ModuleRow PX01{"PX01", 17, 130, 8, 0, 0, 0, 8, 0, "AI(0x03)"};
inline constexpr ModuleRow PX02{"PX02", 24, 131, 4, 0, 0, 4, 0, 0, "AO(0x02)"};
inline constexpr ModuleRow PX03{"PX03", 40, 128, 32, 0, 32, 0, 0, 0, "DI(0x01)"};
inline constexpr ModuleRow PX04{"PX04", 41, 129, 32, 32, 0, 0, 0, 0, "DO(0x00)"};
inline constexpr ModuleRow PX05{"PX05", 42, 132, 32, 16, 16, 0, 0, 0, "DO&DI"};
inline constexpr ModuleRow PX06{"PX06", 48, 128, 8, 0, 8, 0, 0, 0, "DI(0x01)"};
inline constexpr ModuleRow PX07{"PX07", 51, 128, 16, 0, 16, 0, 0, 0, "DI(0x01)"};
inline constexpr ModuleRow PX12{"PX12", 56, 129, 16, 16, 0, 0, 0, 0, "DO(0x00)"};
inline constexpr ModuleRow PX15{"PX15", 60, 129, 6, 6, 0, 0, 0, 0, "DO(0x00)"};
inline constexpr ModuleRow PX16{"PX16", 63, 132, 8, 4, 4, 0, 0, 0, "DO&DI"};
inline constexpr ModuleRow PX23{"PX23", 80, 130, 8, 0, 0, 0, 0, 8, "AI(0x03)"};
inline constexpr ModuleRow SX101{"SX101", 13, 2, 4, 0, 0, 0, 4, 0, "AI(0x03)"};
inline constexpr ModuleRow SX105{"SX105", 17, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"};
inline constexpr ModuleRow SX109{"SX109", 18, 2, 10, 0, 0, 0, 10, 0, "AI(0x03)"};
inline constexpr ModuleRow SX112{"SX112", 22, 3, 2, 0, 0, 2, 0, 0, "AO(0x02)"};
inline constexpr ModuleRow SX113{"SX113", 24, 3, 4, 0, 0, 4, 0, 0, "AO(0x02)"};
inline constexpr ModuleRow SX114{"SX114", 26, 3, 2, 0, 0, 2, 0, 0, "AO(0x02)"};
inline constexpr ModuleRow SX115{"SX115", 40, 0, 32, 0, 32, 0, 0, 0, "DI(0x01)"};
inline constexpr ModuleRow SX116{"SX116", 41, 1, 32, 32, 0, 0, 0, 0, "DO(0x00)"};
inline constexpr ModuleRow SX126{"SX126", 63, 4, 8, 4, 4, 0, 0, 0, "DO&DI"};
// SX132 mixes digital outputs with counters, so Place gives it a counter input block and a digital
// output block.
inline constexpr ModuleRow SX132{"SX132", 82, 6, 2, 2, 0, 0, 0, 2, "AI(0x03)"};

// A CANopen rack of `slotCount` empty slots (ModuleCode 255), block lists free.
inline SharedState EmptyRack(std::uint8_t slotCount, std::uint8_t nodeId) {
  SharedState state;
  // The reset runs before the rack fields are written, so it cannot undo them.
  ResetAtStartup(state);
  LoadBaudRateText(state, Application::CANopen);
  state.Rack.SlotCount = slotCount;
  state.Rack.NodeId = nodeId;
  // Every record in the table is marked, not only the first slotCount, so slots past the count
  // also read as empty.
  for (auto& record : state.Rack.SlotTable) record.ModuleCode = UnknownModule;
  return state;
}

// at() checks the index against the MaxSlots bound and throws std::out_of_range instead of writing
// past the end. The post-increment leaves the count naming the next free entry after a successful
// append.
inline void AppendBlock(std::array<IoBlock, MaxSlots>& blocks, std::uint8_t& count, IoBlock block) {
  blocks.at(count++) = block;
}

// Fills the slot record and the rack summary as identification does:
// the input block before the output block.
inline void Place(SharedState& state, std::uint8_t slot, const ModuleRow& row) {
  SlotRecord& r = state.Rack.SlotTable.at(slot);
  r.ModelName = row.model;
  r.ModuleCode = row.code;
  r.ModuleType = row.type;
  r.ChannelCount = row.channelCount;
  r.KindText = row.kindText;
  r.DoChannels = row.doChannels;
  r.DiChannels = row.diChannels;
  r.AoChannels = row.aoChannels;
  r.AiChannels = row.aiChannels;
  r.CounterChannels = row.counterChannels;
  // Digital sizes round up to whole bytes: PX16's 4 channels give 1 byte, PX07's 16 give 2, and
  // 255 give 32. Each analog channel takes 2 bytes and each counter 4.
  r.DoBytes = static_cast<std::uint8_t>((row.doChannels + 7) / 8);
  r.DiBytes = static_cast<std::uint8_t>((row.diChannels + 7) / 8);
  r.AoBytes = static_cast<std::uint8_t>(2 * row.aoChannels);
  r.AiBytes = static_cast<std::uint8_t>(2 * row.aiChannels);
  r.CounterBytes = static_cast<std::uint8_t>(4 * row.counterChannels);

  // A module gets only one input block, with digital ahead of analog and analog ahead of counters.
  // Digital blocks carry their byte count in the last field; analog and counter blocks carry their
  // channel count.
  if (r.DiChannels > 0) {
    AppendBlock(state.Rack.InputBlocks, state.Rack.InputBlockCount, {slot, KindDigital, r.DiChannels, r.DiBytes});
    state.Rack.DiByteCount += r.DiBytes;
  } else if (r.AiChannels > 0) {
    AppendBlock(state.Rack.InputBlocks, state.Rack.InputBlockCount, {slot, KindAnalog, r.AiChannels, r.AiChannels});
    state.Rack.AiByteCount += r.AiBytes;
  } else if (r.CounterChannels > 0) {
    AppendBlock(state.Rack.InputBlocks, state.Rack.InputBlockCount,
                {slot, KindCounter, r.CounterChannels, r.CounterChannels});
    state.Rack.CounterByteCount += r.CounterBytes;
  }
  // Outputs follow the same rule, digital ahead of analog; counters never form an output block.
  if (r.DoChannels > 0) {
    AppendBlock(state.Rack.OutputBlocks, state.Rack.OutputBlockCount, {slot, KindDigital, r.DoChannels, r.DoBytes});
    state.Rack.DoByteCount += r.DoBytes;
  } else if (r.AoChannels > 0) {
    AppendBlock(state.Rack.OutputBlocks, state.Rack.OutputBlockCount, {slot, KindAnalog, r.AoChannels, r.AoChannels});
    state.Rack.AoByteCount += r.AoBytes;
  }
}

// The range derivation's result for one channel.
inline void SetRange(SharedState& state, std::uint8_t slot, std::size_t channel, std::uint8_t code, float min,
                     float span, bool current) {
  SlotRecord& r = state.Rack.SlotTable.at(slot);
  r.RangeCode.at(channel) = code;
  r.RangeMin.at(channel) = min;
  r.RangeSpan.at(channel) = span;
  r.CurrentRange.at(channel) = current ? 1 : 0;
}

inline void SetRangeAll(SharedState& state, std::uint8_t slot, std::uint8_t code, float min, float span,
                        bool current) {
  // Runs ChannelCount times, so it must follow Place, which sets that count. Each channel gets the
  // same code, minimum, span and range kind.
  for (std::size_t ch = 0; ch < state.Rack.SlotTable.at(slot).ChannelCount; ++ch) {
    SetRange(state, slot, ch, code, min, span, current);
  }
}

}  // namespace fieldset::testing
