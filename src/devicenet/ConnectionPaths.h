#pragma once
// The I/O connections of the DeviceNet slave (poll, bit strobe,
// change-of-state/cyclic): the lists the user picks their data from, the
// connection path each item stands for, and the block-1 EEPROM image that
// stores the choices.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SharedState.h"
#include "devicenet/UserMessage.h"

namespace fieldset {

enum ConnectionKind : std::uint8_t { ConnectionPoll = 0, ConnectionStrobe = 1, ConnectionCosCyclic = 2 };
inline constexpr std::size_t ConnectionKinds = 3;

// DefaultConnection values: 0 Poll, 1 Strobe, 2 COS, 3 Cyclic.
inline constexpr std::uint8_t DefaultConnectionCount = 4;

// Words of the DeviceNet block-1 image; its byte size is 28.
inline constexpr std::size_t DeviceNetBlock1Words = 7;

inline constexpr std::uint8_t AssemblyObjectClass = 0x04;
inline constexpr std::uint8_t AssemblyDataAttribute = 3;
// The consumed side of COS/Cyclic always goes to the acknowledge handler.
inline constexpr std::uint8_t AcknowledgeHandlerClass = 0x2B;

struct ConnectionPath {
  std::uint8_t Class = AssemblyObjectClass;
  std::uint8_t Instance = 0;
  std::uint8_t Attribute = AssemblyDataAttribute;

  bool operator==(const ConnectionPath&) const = default;
};

// The consumed (output data) list: "None", "OUTPUT 01(Assembly)" ...,
// "OUTPUT nn(DO,App.ss)", "OUTPUT nn(AO,App.ss)". All three kinds share it.
std::vector<std::string> ConsumedConnectionList(const SharedState& state);
// The produced (input data) list: "None", "INPUT  01(Assembly)" ...,
// "INPUT  nn(DI,App.ss)", "INPUT  nn(AI,App.ss)" for analog inputs and then
// for counters.
std::vector<std::string> ProducedConnectionList(const SharedState& state);

// Class, instance and attribute of the list item at `position` with `text`.
// Assemblies are named by their sequence number, application object data by
// the instance (slot + 1) and the data attribute; "None" and anything else
// gives the assembly class with instance 0.
ConnectionPath GetDNSInfo(const SharedState& state, int position, std::string_view text);

// b3 = list position, b2 = class, b1 = instance, b0 = attribute.
std::uint32_t ConnectionPathWord(std::uint8_t position, const ConnectionPath& path);

// The bit-strobe connection carries at most 8 bytes: choosing an
// application object's data that may be longer is refused with this message
// (title "Error"). Assemblies are never longer than 8 bytes.
std::optional<UserMessage> StrobeLengthRefusal(const SharedState& state, int position, std::string_view text);

// Item text at a list position; empty for a position the list does not have.
std::string ListItemText(const std::vector<std::string>& list, int position);

// The seven words of EEPROM block 1 from DefaultConnection, ProducedChoice
// and ConsumedChoice and the lists as they are now.
std::vector<std::uint32_t> DeviceNetBlock1Image(const SharedState& state);

}  // namespace fieldset
