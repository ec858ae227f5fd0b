#pragma once
// Application objects (class 0x64): one instance per rack slot, instance
// number = slot + 1, describing the module with fourteen attributes. They are
// not stored anywhere; they are computed from the slot table when needed.

#include <array>
#include <cstdint>
#include <string>

#include "base/SharedState.h"

namespace fieldset {

inline constexpr std::size_t ApplicationAttributeCount = 14;
inline constexpr std::uint8_t ApplicationObjectClass = 0x64;

// Attribute numbers of an application object's process data in connection paths.
inline constexpr std::uint8_t AttributeDoData = 0x14;
inline constexpr std::uint8_t AttributeAoData = 0x15;
inline constexpr std::uint8_t AttributeDiData = 0x16;
inline constexpr std::uint8_t AttributeAiData = 0x17;

// "Name(Att.1)" .. "AI Num.(Att.14)".
const std::array<std::string, ApplicationAttributeCount>& ApplicationAttributeLabels();

// The fourteen attribute texts of the slot's instance, attribute 1 first.
// A slot outside the table gives the texts of an empty slot.
std::array<std::string, ApplicationAttributeCount> ApplicationObjectAttributes(const SharedState& state,
                                                                               int slot);

// Attribute 3: the module's stored range codes as the controller expects
// them for this module family.
std::string ConfigureAttributeText(const SlotRecord& record);

// Attribute 5: the module's process data bytes; counter bytes are not part of it.
int ApplicationDataLength(const SlotRecord& record);

}  // namespace fieldset
