#pragma once
// The one table of what a setting may hold. The CANopen window's "Finish",
// the rack file reader and fieldset-cli all take a setting's bounds from
// here, so a value one of them accepts is never refused by another (nor
// written into a 16-bit EEPROM field it does not fit).

#include <cmath>
#include <string>
#include <string_view>

namespace fieldset {

struct SettingRange {
  std::string_view Member;  // the rack file's member
  double Min;
  double Max;
  // What the window says of a value past the bounds; empty where the
  // window has no box for the setting.
  std::string_view Overflow;

  bool Holds(double value) const { return value >= Min && value <= Max; }
  // "from 0 to 65535"
  std::string Text() const {
    const auto whole = [](double v) { return std::to_string(static_cast<long long>(std::floor(v))); };
    return "from " + whole(Min) + " to " + whole(Max);
  }
};

namespace ranges {

// Error control: the time is kept in bits 23..8 of the first block-2 word,
// the life-time factor in its low byte.
inline constexpr SettingRange HeartbeatTime{"heartbeatTime", 0, 65535, "Consumer Heartbeat Time is overflow"};
inline constexpr SettingRange GuardTime{"guardTime", 0, 65535, "Guard Time is overflow"};
inline constexpr SettingRange LifeTimeFactor{"lifeTimeFactor", 0, 255, "Life factor is overflow"};
// A whole block-2 word, in microseconds.
inline constexpr SettingRange SyncWindowLength{"syncWindowLength", 0, 4294967295.0,
                                               "Synchronous Window Length is overflow"};
// A digital output byte's error mode is a mask, one bit per output; its
// value a bit pattern.
inline constexpr SettingRange DigitalErrorMode{"mode", 0, 255, ""};
inline constexpr SettingRange DigitalErrorValue{"value", 0, 255, ""};
// An analog output channel holds its last value (0) or drives its error
// value (1); the controller knows no other mode.
inline constexpr SettingRange AnalogErrorMode{"mode", 0, 1, ""};
// How long fieldset-cli waits for an answer, in milliseconds.
inline constexpr SettingRange ConsoleTimeout{"timeout", 1, 600000, ""};

}  // namespace ranges

}  // namespace fieldset
