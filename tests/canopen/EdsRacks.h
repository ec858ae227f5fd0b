#pragma once
// The configurations behind the golden CANopen EDS files in tests/fixtures.

#include "base/DateTime.h"
#include "canopen/CanopenRack.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"

namespace fieldset::testing {

struct EdsRack {
  SharedState state;
  bool online;
  LocalDateTime creation;
  LocalDateTime modification;
};

inline void GeneratePdos(SharedState& state) {
  state.Canopen.TransTypeText = {"0", "255"};
  GenerateDefaultPdos(state, Direction::Receive);
  GenerateDefaultPdos(state, Direction::Transmit);
}

// Node 12, 250 kbit/s, 4 slots: PX03 (32 DI), PX04 (32 DO), PX16 (4 DO, 4 DI),
// slot 3 empty. Node guarding; online, so the digital output error settings
// come from the block-1 bytes. The author's name is UTF-8.
inline EdsRack DigitalOnlyRack() {
  SharedState state = EmptyRack(4, 12);
  state.Rack.BaudCode = 4;
  Place(state, 0, PX03);
  Place(state, 1, PX04);
  Place(state, 2, PX16);
  state.Settings.UserDefinedFlags = 0;
  state.Canopen.GuardTime = 1000;
  state.Canopen.LifeTimeFactor = 3;
  state.Settings.EdsCreatedBy = "J\xC3\xBCrgen Gr\xC3\xB6\xC3\x9F";
  GeneratePdos(state);
  PrepareErrorSettings(state);
  state.Rack.SlotTable[1].ErrorMode[1] = 1;
  state.Rack.SlotTable[1].DoErrorValue[1] = 0x5A;
  state.Rack.SlotTable[2].ErrorMode[0] = 0;
  state.Rack.SlotTable[2].DoErrorValue[0] = 0x0F;
  BuildCanopenBlock1Image(state);
  return {state, true, {2026, 12, 11, 12, 35, 10}, {2026, 12, 11, 14, 36, 2}};
}

// Node 5, 1000 kbit/s, 2 slots: PX01 (8 AI: -10..10 V and -20..20 mA), PX02
// (4 AO: -10..10 V and 0..20 mA) with error values restored from a stored
// block 1, one of them -2.5 V. Heartbeat and time stamp.
inline EdsRack AnalogHeartbeatRack() {
  SharedState state = EmptyRack(2, 5);
  state.Rack.BaudCode = 7;
  Place(state, 0, PX01);
  for (std::size_t ch = 0; ch < 4; ++ch) SetRange(state, 0, ch, 0x00, -10, 20, false);
  for (std::size_t ch = 4; ch < 8; ++ch) SetRange(state, 0, ch, 0x04, -20, 40, true);
  Place(state, 1, PX02);
  SetRange(state, 1, 0, 0x00, -10, 20, false);
  SetRange(state, 1, 1, 0x00, -10, 20, false);
  SetRange(state, 1, 2, 0x01, 0, 20, true);
  SetRange(state, 1, 3, 0x01, 0, 20, true);
  state.Settings.UserDefinedFlags = 0x0C;
  state.Canopen.HeartbeatTime = 1000;
  state.Settings.EdsDescription = "Pump station I/O";
  GeneratePdos(state);
  state.Eeprom.Validity = ImageValidity::Usable;
  // 5 V mode 1; -2.5 V mode 0; 12.5 mA mode 2; 0 mA mode 1.
  state.Eeprom.Block1Image = {0x00014000, 0xFFFFDFFF, 0x00024FFF, 0x00010000, 0, 0, 0};
  PrepareErrorSettings(state);
  return {state, true, {2027, 1, 5, 0, 5, 0}, {2027, 1, 5, 23, 59, 59}};
}

// Node 127, 10 kbit/s, 8 slots: SX109 (10 AI), PX03, SX115, PX06 (9 DI bytes),
// SX116 (32 DO), PX05 (16 DO, 16 DI), PX23 (counter), SX112 (2 AO, 4..20 mA).
// Offline, node guarding with times 0.
inline EdsRack FullRack() {
  SharedState state = EmptyRack(8, 127);
  state.Rack.BaudCode = 0;
  Place(state, 0, SX109);
  for (std::size_t ch = 0; ch < 8; ++ch) SetRange(state, 0, ch, 0x05, -270, 1642, false);
  // Ranges a CANopen controller does not keep (its image holds channels 0
  // to 7): the file describes these channels at the first range of the list.
  SetRange(state, 0, 8, 0x07, 4, 20, true);
  SetRange(state, 0, 9, 0x1A, 0, 20, true);
  Place(state, 1, PX03);
  Place(state, 2, SX115);
  Place(state, 3, PX06);
  Place(state, 4, SX116);
  Place(state, 5, PX05);
  Place(state, 6, PX23);
  for (std::size_t ch = 0; ch < 8; ++ch) SetRange(state, 6, ch, 0x03, 0, 0, false);
  Place(state, 7, SX112);
  SetRangeAll(state, 7, 0x01, 4, 16, true);
  state.Settings.EdsDescription = "Line 3 / rack A";
  state.Settings.EdsCreatedBy = "M. Keller";
  GeneratePdos(state);
  PrepareErrorSettings(state);
  return {state, false, {2026, 3, 9, 12, 0, 0}, {2026, 3, 9, 13, 1, 30}};
}

}  // namespace fieldset::testing
