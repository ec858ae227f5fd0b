/*
 * Moves the CANopen communication parameters between EEPROM block 2, the shared state and the
 * window's box texts. LoadCanopenParameters unpacks the stored words into the state,
 * ParameterViewOf shows values the state already holds, ValidateCanopenParameters reads and
 * range-checks the boxes, ApplyCanopenParameters stores an accepted check, and
 * BuildCanopenBlock2Image packs the state back into words. Word 0 holds the flags in bits 31..24,
 * the chosen protocol's time in 23..8 and the life-time factor in 7..0.
 */
#include "canopen/CanopenParameters.h"

#include "base/SettingRanges.h"

#include <algorithm>
#include <charconv>

#include "base/NumberText.h"

namespace fieldset {

namespace {

std::uint32_t WordAt(const std::vector<std::uint32_t>& words, std::size_t index) {
  // Words missing from a short block-2 image read as 0.
  return index < words.size() ? words[index] : 0;
}

void SetFlag(std::uint8_t& flags, std::uint8_t flag, bool on) {
  flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
}

// The shortest decimal that reads back as the same number: "5000", "2500.5".
std::string DecimalText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

CanopenParameterView ParameterViewOf(const SharedState& state) {
  CanopenParameterView view;
  view.Heartbeat = (state.Settings.UserDefinedFlags & HeartbeatFlag) != 0;
  view.TimeStamp = (state.Settings.UserDefinedFlags & TimeStampFlag) != 0;
  view.HeartbeatText = std::to_string(state.Canopen.HeartbeatTime);
  view.GuardTimeText = std::to_string(state.Canopen.GuardTime);
  view.LifeFactorText = std::to_string(state.Canopen.LifeTimeFactor);
  // Unlike a load from EEPROM, this text keeps a fractional length such as 2500.5.
  view.SyncWindowText = DecimalText(state.Canopen.SyncWindowLength);
  return view;
}

CanopenParameterView LoadCanopenParameters(SharedState& state) {
  CanopenParameterView view;
  // Without a usable stored image, node guarding with no time stamp and zero times is chosen; the
  // view keeps its default texts of "0".
  if (state.Eeprom.Validity != ImageValidity::Usable) {
    state.Settings.UserDefinedFlags = 0;
    state.Canopen.HeartbeatTime = 0;
    state.Canopen.GuardTime = 0;
    state.Canopen.LifeTimeFactor = 0;
    state.Canopen.SyncWindowLength = 0;
    return view;
  }
  const std::uint32_t word0 = WordAt(state.Eeprom.Block2Image, 0);
  const std::uint32_t word1 = WordAt(state.Eeprom.Block2Image, 1);
  state.Settings.UserDefinedFlags = static_cast<std::uint8_t>(word0 >> 24);
  state.Canopen.SyncWindowLength = word1;
  // Example: word 0 = 0x0C138800 gives flags 0x0C (heartbeat and time stamp), time 0x1388 = 5000
  // and a life factor of 0, which heartbeat ignores.
  const std::uint32_t time = (word0 >> 8) & 0xFFFF;
  view.Heartbeat = (state.Settings.UserDefinedFlags & HeartbeatFlag) != 0;
  if (view.Heartbeat) {
    state.Canopen.HeartbeatTime = time;
    state.Canopen.GuardTime = 0;
    state.Canopen.LifeTimeFactor = 0;
  } else {
    state.Canopen.GuardTime = time;
    state.Canopen.LifeTimeFactor = static_cast<std::uint8_t>(word0 & 0xFF);
    state.Canopen.HeartbeatTime = 0;
  }
  // Any flag byte of 8 or more counts as time stamp on, so a higher bit alone turns it on; SetFlag
  // then makes bit 3 match.
  view.TimeStamp = state.Settings.UserDefinedFlags >= 8;
  SetFlag(state.Settings.UserDefinedFlags, TimeStampFlag, view.TimeStamp);
  view.HeartbeatText = std::to_string(state.Canopen.HeartbeatTime);
  view.GuardTimeText = std::to_string(state.Canopen.GuardTime);
  view.LifeFactorText = std::to_string(state.Canopen.LifeTimeFactor);
  view.SyncWindowText = std::to_string(word1);
  return view;
}

CanopenParameterCheck ValidateCanopenParameters(const CanopenParameterInput& input) {
  CanopenParameterCheck check;
  check.Heartbeat = input.Heartbeat;
  check.TimeStamp = input.TimeStamp;
  // The box's number within the setting's range, or the window's message.
  const auto read = [&check](const std::string& text, const SettingRange& range, double& value) {
    value = LeadingNumber(text);
    if (!range.Holds(value)) check.Message = std::string(range.Overflow);
    return check.Ok();
  };
  double heartbeat = 0, guard = 0, life = 0, window = 0;
  if (input.Heartbeat) {
    if (!read(input.HeartbeatText, ranges::HeartbeatTime, heartbeat)) return check;
    // Halves round to even: 2.5 becomes 2 and 3.5 becomes 4.
    check.HeartbeatTime = static_cast<std::uint32_t>(RoundHalfEven(heartbeat));
  } else {
    if (!read(input.GuardTimeText, ranges::GuardTime, guard)) return check;
    if (!read(input.LifeFactorText, ranges::LifeTimeFactor, life)) return check;
    check.GuardTime = static_cast<std::uint32_t>(RoundHalfEven(guard));
    check.LifeTimeFactor = static_cast<std::uint8_t>(RoundHalfEven(life));
  }
  if (!read(input.SyncWindowText, ranges::SyncWindowLength, window)) return check;
  check.SyncWindowLength = window;
  return check;
}

void ApplyCanopenParameters(SharedState& state, const CanopenParameterCheck& check) {
  // A rejected check changes nothing, and the times of the protocol not chosen keep their values.
  if (!check.Ok()) return;
  if (check.Heartbeat) {
    state.Canopen.HeartbeatTime = check.HeartbeatTime;
  } else {
    state.Canopen.GuardTime = check.GuardTime;
    state.Canopen.LifeTimeFactor = check.LifeTimeFactor;
  }
  state.Canopen.SyncWindowLength = check.SyncWindowLength;
  SetFlag(state.Settings.UserDefinedFlags, HeartbeatFlag, check.Heartbeat);
  SetFlag(state.Settings.UserDefinedFlags, TimeStampFlag, check.TimeStamp);
}

std::vector<std::uint32_t> BuildCanopenBlock2Image(const SharedState& state) {
  const std::uint32_t flags = state.Settings.UserDefinedFlags & ~0x03u;
  const bool heartbeat = (flags & HeartbeatFlag) != 0;
  // The time field is 16 bits wide; the window accepts nothing larger.
  const std::uint32_t time = (heartbeat ? state.Canopen.HeartbeatTime : state.Canopen.GuardTime) & 0xFFFF;
  const std::uint32_t life = heartbeat ? 0 : state.Canopen.LifeTimeFactor;
  // A fractional window length is stored as the nearest whole microsecond.
  double window = RoundHalfEven(state.Canopen.SyncWindowLength);
  // The negated comparison also turns NaN into 0.
  if (!(window >= 0)) window = 0;
  window = std::min(window, ranges::SyncWindowLength.Max);
  // Example: flags 0x08, guard time 1000 (0x3E8) and life factor 3 pack to word 0 = 0x0803E803;
  // word 2 holds the receive count in bits 31..24 and the transmit count in 23..16.
  return {
      flags << 24 | time << 8 | life,
      static_cast<std::uint32_t>(window),
      static_cast<std::uint32_t>(state.Settings.RxPdoCount) << 24 |
          static_cast<std::uint32_t>(state.Settings.TxPdoCount) << 16,
  };
}

}  // namespace fieldset
