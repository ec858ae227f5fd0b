#pragma once
// The communication parameters of the CANopen configuration: error control
// (heartbeat or node guarding with their times), the synchronous window, the
// time stamp protocol. They are kept in EEPROM block 2 as three words.

#include <cstdint>
#include <string>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

inline constexpr std::uint8_t HeartbeatFlag = 0x04;  // UserDefinedFlags bit 2; clear = node guarding
inline constexpr std::uint8_t TimeStampFlag = 0x08;  // UserDefinedFlags bit 3

// What the window shows after loading: the option choices and the box texts.
struct CanopenParameterView {
  bool Heartbeat = false;  // "Heartbeat Protocol" (else "Node Guarding Protocol")
  bool TimeStamp = false;  // "Time Stamp Protocol" (else "None (default)")
  std::string HeartbeatText = "0";
  std::string GuardTimeText = "0";
  std::string LifeFactorText = "0";
  std::string SyncWindowText = "0";
};

// Loads the parameters as the CANopen window opens. With a kept stored
// configuration (Validity Usable) they come from Block2Image: flags from
// word 0 b3, the heartbeat or guard time from bits 23..8, the life-time
// factor from b0 (guarding only), the synchronous window from word 1; the
// time of the protocol not chosen becomes 0. Otherwise everything is 0 and
// node guarding without time stamp is chosen. The flag bits follow the
// options chosen (as the option clicks would set them).
CanopenParameterView LoadCanopenParameters(SharedState& state);

// What the window shows of parameters the state holds already (chosen
// earlier from a rack file or in a finish): the options from the flag bits,
// the boxes from the times, the synchronous window as its shortest decimal.
CanopenParameterView ParameterViewOf(const SharedState& state);

// The texts of the boxes and the options as "Finish" reads them.
struct CanopenParameterInput {
  std::string HeartbeatText;
  std::string GuardTimeText;
  std::string LifeFactorText;
  std::string SyncWindowText;
  bool Heartbeat = false;
  bool TimeStamp = false;
};

struct CanopenParameterCheck {
  // Empty when the parameters are accepted; otherwise the message to show
  // (e.g. "Guard Time is overflow") and nothing may be written.
  std::string Message;
  bool Heartbeat = false;
  bool TimeStamp = false;
  // Rounded with halves to even. Only the times of the chosen protocol are
  // read and checked; the others stay 0 here and are not applied.
  std::uint32_t HeartbeatTime = 0;
  std::uint32_t GuardTime = 0;
  std::uint8_t LifeTimeFactor = 0;
  double SyncWindowLength = 0;  // as entered
  bool Ok() const { return Message.empty(); }
};

// Each box is read as its leading decimal number; a box that holds none
// counts as 0. Heartbeat and guard time 0..65535, life factor 0..255,
// synchronous window 0..4294967295.
CanopenParameterCheck ValidateCanopenParameters(const CanopenParameterInput& input);

// Stores an accepted check in the shared state: the times of the chosen
// protocol, the synchronous window and the flag bits 2 and 3.
void ApplyCanopenParameters(SharedState& state, const CanopenParameterCheck& check);

// The three block-2 words: flags, time and life-time factor; synchronous
// window; PDO counts. Bits 0 and 1 of the flags are written as 0, because the
// generated PDOs are never stored (the controller rebuilds them).
std::vector<std::uint32_t> BuildCanopenBlock2Image(const SharedState& state);

// Byte size of the CANopen block-2 image.
inline constexpr std::int32_t CanopenBlock2Size = 12;

}  // namespace fieldset
