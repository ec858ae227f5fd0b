#pragma once
// One rack slot as the catalogue and the range editor see it, and the two
// block lists that summarise the rack's inputs and outputs.

#include <array>
#include <cstdint>
#include <string>

namespace fieldset {

inline constexpr std::uint8_t NoSlot = 8;         // "no slot selected" in every slot selection
inline constexpr std::uint8_t FreeBlockSlot = 9;  // a block-list entry with this slot is free
inline constexpr std::uint8_t UnknownModule = 255;
inline constexpr std::size_t MaxSlots = 8;

// ModuleType: bit 7 = parallel-bus module; bits 0..6 = class.
enum ModuleClass : std::uint8_t {
  ClassDigitalInput = 0,
  ClassDigitalOutput = 1,
  ClassAnalogInput = 2,
  ClassAnalogOutput = 3,
  ClassMixedDigital = 4,
  ClassCounterWithOutputs = 6,
};

inline std::uint8_t ModuleClassOf(std::uint8_t moduleType) {
  return moduleType & 0x7F;
}

struct SlotRecord {
  std::uint8_t ModuleType = 0;
  std::uint8_t ModuleCode = 0;
  std::uint8_t ChannelCount = 0;
  std::array<std::uint8_t, 17> RangeIndex{};
  std::array<std::uint8_t, 17> RangeCode{};
  std::array<std::uint8_t, 9> DoErrorValue{};
  std::array<float, 9> AoErrorValue{};
  std::array<float, 17> RangeSpan{};
  std::array<float, 17> RangeMin{};
  std::array<std::uint8_t, 17> CurrentRange{};
  std::array<std::uint8_t, 9> ErrorMode{};
  std::string ModelName;
  std::string KindText;
  std::uint8_t DoBytes = 0;
  std::uint8_t AoBytes = 0;
  std::uint8_t DiBytes = 0;
  std::uint8_t AiBytes = 0;
  std::uint8_t CounterBytes = 0;
  std::uint8_t DoChannels = 0;
  std::uint8_t DiChannels = 0;
  std::uint8_t AoChannels = 0;
  std::uint8_t AiChannels = 0;
  std::uint8_t CounterChannels = 0;
};

enum IoKind : std::uint8_t { KindDigital = 0, KindAnalog = 1, KindCounter = 2 };

struct IoBlock {
  std::uint8_t Slot = FreeBlockSlot;
  std::uint8_t Kind = 0;
  std::uint8_t Channels = 0;
  // Data units in this direction: bytes (digital), channels (analog), counters (counter).
  std::uint8_t Size = 0;
};

}  // namespace fieldset
