#pragma once
// The I/O map a PLC programmer works from: every channel of the rack, digital
// channels bit by bit, with the place the bus carries it (the PDO or assembly
// instance, byte and bit offset, bit length). It is read from the PDO and
// assembly tables the configuration builds, so it always says what the EDS
// file and the controller say.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

enum class ChannelKind : std::uint8_t { DigitalInput, DigitalOutput, AnalogInput, AnalogOutput, Counter };

// Where the bus carries one channel: a PDO (CANopen) or an assembly instance
// (DeviceNet). A channel the tables do not map has none.
struct IoPlacement {
  // CANopen: "TPDO1", "RPDO5"; the COB-ID the PDO table holds (bit 31 set:
  // not valid until the master gives the PDO one); the profile object
  // (0x6000 sub 1 carries the first digital input byte of the rack).
  std::string Pdo;
  std::uint32_t CobId = 0;
  std::uint16_t ObjectIndex = 0;
  std::uint8_t SubIndex = 0;
  // DeviceNet: the assembly instance ID (0x64 on) and the I/O connections
  // whose data it is ("Poll", "Bit-Strobe", "COS/Cyclic", joined by " ").
  int Assembly = 0;
  std::string Connections;
  int ByteOffset = 0;
  int BitOffset = 0;
  int BitLength = 0;
  // A connection may carry a module's own data instead of an assembly: the
  // slot's application object instance (slot + 1) then; 0 for an assembly.
  int ApplicationInstance = 0;
};

struct IoMapRow {
  int Slot = 0;
  std::string Model;
  ChannelKind Kind = ChannelKind::DigitalInput;
  int Channel = 0;  // within the module's data of that kind
  std::string Range;
  std::string Unit;
  std::string Tag;  // N5_S2_AI0
  std::optional<IoPlacement> Place;
};

struct IoMap {
  Application App = Application::CANopen;
  int NodeId = 0;
  std::vector<IoMapRow> Rows;
};

// Reads the map from the state: slot table and ranges, and the PDO tables
// (CANopen) or the assembly tables and connection choices (DeviceNet) as the
// configuration windows or a rack file left them. Rows run by slot, then
// DI, DO, AI, AO and counters, then channel; a channel mapped twice (a
// user-defined assembly may repeat a byte) has one row per place.
IoMap BuildIoMap(const SharedState& state);

// "DI", "DO", "AI", "AO", "CNT".
const char* ChannelKindText(ChannelKind kind);
// "input" or "output".
const char* ChannelDirectionText(ChannelKind kind);
// Where a DeviceNet placement's data is: the assembly instance ("0x66") or the
// module's application object data as the connection lists name it ("App.02").
std::string DeviceNetDataText(const IoPlacement& place);

// The suggested PLC tag: N<node>_S<slot>_<kind><channel>.
std::string ChannelTag(int nodeId, int slot, ChannelKind kind, int channel);

// The map as CSV (RFC 4180: CR LF line ends, fields with a comma, quote or
// line break quoted, quotes doubled), UTF-8 without byte order mark, with a
// header row; the columns depend on the application (README).
std::string IoMapCsv(const IoMap& map);

}  // namespace fieldset
