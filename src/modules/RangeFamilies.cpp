/*
 * Holds the fixed range lists of each analog and counter module family and maps model names or
 * module codes onto them. Each family pairs one list with a row count, a rule for positions past
 * the list's end, and a function that turns a range code stored in the controller into an index
 * into that list. FindRangeFamily scans a name table in which several models share one family.
 * RangeFamilyOf adds the choice between a name lookup and a module-code lookup, and keeps the
 * parallel-bus families out of the name path.
 */
#include "modules/RangeFamilies.h"

#include <array>

namespace fieldset {

namespace {

// RTD 4
constexpr std::array<RangeItem, 11> kRtd4 = {{
    {" Pt100 -100℃ ~ +100℃ ", 0x20, -100.0f, 200.0f, 0},
    {" Pt100 0℃ ~ +100℃", 0x21, 0.0f, 100.0f, 0},
    {" Pt100 0℃ ~ +200℃", 0x22, 0.0f, 200.0f, 0},
    {" Pt100 0℃ ~ +600℃", 0x23, 0.0f, 600.0f, 0},
    {" Pt100 -100℃ ~ +100℃", 0x24, -100.0f, 200.0f, 0},
    {" Pt100 0℃ ~ +100℃", 0x25, 0.0f, 100.0f, 0},
    {" Pt100 0℃ ~ +200℃", 0x26, 0.0f, 200.0f, 0},
    {" Pt100 0℃ ~ +600℃", 0x27, 0.0f, 600.0f, 0},
    {" Ni120 -80℃ ~ +100℃", 0x28, -80.0f, 180.0f, 0},
    {" Ni120 0℃ ~ +100℃", 0x29, 0.0f, 100.0f, 0},
    {" Pt1000 -200℃ ~ -600℃", 0x2A, -200.0f, 800.0f, 0},
}};

// RTD 7
constexpr std::array<RangeItem, 18> kRtd7 = {{
    {" Pt100 (385) -100℃ ~ +100℃ ", 0x20, -100.0f, 200.0f, 0},
    {" Pt100 (385) 0℃ ~ +100℃", 0x21, 0.0f, 100.0f, 0},
    {" Pt100 (385) 0℃ ~ +200℃", 0x22, 0.0f, 200.0f, 0},
    {" Pt100 (385) 0℃ ~ +600℃", 0x23, 0.0f, 600.0f, 0},
    {" Pt100 (3916) -100℃ ~ +100℃", 0x24, -100.0f, 200.0f, 0},
    {" Pt100 (3916) 0℃ ~ +100℃", 0x25, 0.0f, 100.0f, 0},
    {" Pt100 (3916) 0℃ ~ +200℃", 0x26, 0.0f, 200.0f, 0},
    {" Pt100 (3916) 0℃ ~ +600℃", 0x27, 0.0f, 600.0f, 0},
    {" Ni120 -80℃ ~ +100℃", 0x28, -80.0f, 180.0f, 0},
    {" Ni120 0℃ ~ +100℃", 0x29, 0.0f, 100.0f, 0},
    {" Pt1000 -200℃ ~ +600℃", 0x2A, -200.0f, 800.0f, 0},
    {" Cu100 -20℃ ~ +150℃", 0x2B, -20.0f, 170.0f, 0},
    {" Cu100  0℃ ~ +200℃", 0x2C, 0.0f, 200.0f, 0},
    {" Cu1000 -20℃ ~ +150℃", 0x2D, -20.0f, 170.0f, 0},
    {" Pt100 (385) -200℃ ~ +200℃", 0x2E, -200.0f, 400.0f, 0},
    {" Pt100 (3916)-200℃ ~ +200℃", 0x2F, -200.0f, 200.0f, 0},
    {" Pt100 (385) -200℃ ~ +600℃", 0x80, -200.0f, 800.0f, 0},
    {" Pt100 (3916)-200℃ ~ +600℃", 0x81, -200.0f, 800.0f, 0},
}};

// Voltage 8
constexpr std::array<RangeItem, 6> kVoltage8 = {{
    {" -  10.00    V  ~  +  10.00   V", 0x08, -10.0f, 20.0f, 0},
    {" -    5.00    V  ~  +    5.00    V", 0x09, -5.0f, 10.0f, 0},
    {" -    1.00    V  ~  +    1.00    V", 0x0A, -1.0f, 2.0f, 0},
    {" -500.00mV  ~  +500.00mV", 0x0B, -500.0f, 1000.0f, 0},
    {" -150.00mV  ~  +150.00mV", 0x0C, -150.0f, 300.0f, 0},
    {" -  20.00mA  ~  +  20.00mA", 0x0D, -20.0f, 40.0f, 1},
}};

// Current 8
constexpr std::array<RangeItem, 3> kCurrent8 = {{
    {" -   4.00mA  ~  +  20.00mA", 0x07, 4.0f, 16.0f, 1},
    {" -  20.00mA  ~  +  20.00mA", 0x0D, -20.0f, 40.0f, 1},
    {"     0.00mA  ~  +  20.00mA", 0x1A, 0.0f, 20.0f, 1},
}};

// High voltage 8
constexpr std::array<RangeItem, 2> kHighVoltage8 = {{
    {" - 150.00    V  ~  + 150.00   V", 0x1B, -150.0f, 150.0f, 0},
    {" -  50.00    V  ~  +  50.00   V", 0x1C, -50.0f, 50.0f, 0},
}};

// Thermocouple 8
constexpr std::array<RangeItem, 19> kThermocouple8 = {{
    {" -  15.00  mV  ~  +  15.00 mV", 0x00, -15.0f, 30.0f, 0},
    {" -  50.00  mV  ~  +  50.00 mV", 0x01, -50.0f, 100.0f, 0},
    {" - 100.00  mV  ~  + 100.00 mV", 0x02, -100.0f, 200.0f, 0},
    {" - 500.00  mV  ~  + 500.00 mV", 0x03, -500.0f, 1000.0f, 0},
    {" -   1.00   V  ~  +   1.00  V", 0x04, -1.0f, 2.0f, 0},
    {" -   2.50   V  ~  +   2.50  V", 0x05, -2.5f, 5.0f, 0},
    {" -  20.00  mA  ~  +  20.00 mA", 0x06, -20.0f, 40.0f, 1},
    {" J Type -210℃ ~ +760℃", 0x0E, -210.0f, 970.0f, 0},
    {" K Type -270℃ ~ +1372℃", 0x0F, -270.0f, 1642.0f, 0},
    {" T Type -270℃ ~ +400℃", 0x10, -270.0f, 670.0f, 0},
    {" E Type -270℃ ~ +1000℃", 0x11, -270.0f, 1270.0f, 0},
    {" R Type    0℃ ~ +1768℃", 0x12, 0.0f, 1768.0f, 0},
    {" S Type    0℃ ~ +1768℃", 0x13, 0.0f, 1768.0f, 0},
    {" B Type    0℃ ~ +1820℃", 0x14, 0.0f, 1820.0f, 0},
    {" N Type -270℃ ~ +1300℃", 0x15, -270.0f, 1570.0f, 0},
    {" C Type    0℃ ~ +2320℃", 0x16, 0.0f, 2320.0f, 0},
    {" L Type -200℃ ~ +800℃", 0x17, -200.0f, 1000.0f, 0},
    {" M Type -200℃ ~ +100℃", 0x18, -200.0f, 300.0f, 0},
    {" L2 Type -200℃ ~ +900℃", 0x19, -200.0f, 1100.0f, 0},
}};

// Thermocouple 10
constexpr std::array<RangeItem, 21> kThermocouple10 = {{
    {" -  15.00  mV  ~  +  15.00 mV", 0x00, -15.0f, 30.0f, 0},
    {" -  50.00  mV  ~  +  50.00 mV", 0x01, -50.0f, 100.0f, 0},
    {" - 100.00  mV  ~  + 100.00 mV", 0x02, -100.0f, 200.0f, 0},
    {" - 500.00  mV  ~  + 500.00 mV", 0x03, -500.0f, 1000.0f, 0},
    {" -   1.00   V  ~  +   1.00  V", 0x04, -1.0f, 2.0f, 0},
    {" -   2.50   V  ~  +   2.50  V", 0x05, -2.5f, 5.0f, 0},
    {" -  20.00  mA  ~  +  20.00 mA", 0x06, -20.0f, 40.0f, 1},
    {" +   4.00  mA  ~  +  20.00 mA", 0x07, 4.0f, 20.0f, 1},
    {" J Type -210℃ ~ +760℃", 0x0E, -210.0f, 970.0f, 0},
    {" K Type -270℃ ~ +1372℃", 0x0F, -270.0f, 1642.0f, 0},
    {" T Type -270℃ ~ +400℃", 0x10, -270.0f, 670.0f, 0},
    {" E Type -270℃ ~ +1000℃", 0x11, -270.0f, 1270.0f, 0},
    {" R Type    0℃ ~ +1768℃", 0x12, 0.0f, 1768.0f, 0},
    {" S Type    0℃ ~ +1768℃", 0x13, 0.0f, 1768.0f, 0},
    {" B Type    0℃ ~ +1820℃", 0x14, 0.0f, 1820.0f, 0},
    {" N Type -270℃ ~ +1300℃", 0x15, -270.0f, 1570.0f, 0},
    {" C Type    0℃ ~ +2320℃", 0x16, 0.0f, 2320.0f, 0},
    {" L Type -200℃ ~ +800℃", 0x17, -200.0f, 1000.0f, 0},
    {" M Type -200℃ ~ +100℃", 0x18, -200.0f, 300.0f, 0},
    {" L2 Type -200℃ ~ +900℃", 0x19, -200.0f, 1100.0f, 0},
    {"    0.00  mA  ~  +  20.00 mA", 0x1A, 0.0f, 20.0f, 1},
}};

// Universal 8
constexpr std::array<RangeItem, 25> kUniversal8 = {{
    {" -  15.00  mV  ~  +  15.00 mV", 0x00, -15.0f, 30.0f, 0},
    {" -  50.00  mV  ~  +  50.00 mV", 0x01, -50.0f, 100.0f, 0},
    {" - 100.00  mV  ~  + 100.00 mV", 0x02, -100.0f, 200.0f, 0},
    {" - 500.00  mV  ~  + 500.00 mV", 0x03, -500.0f, 1000.0f, 0},
    {" -   1.00   V  ~  +   1.00  V", 0x04, -1.0f, 2.0f, 0},
    {" -   2.50   V  ~  +   2.50  V", 0x05, -2.5f, 5.0f, 0},
    {" -  20.00  mA  ~  +  20.00 mA", 0x06, -20.0f, 40.0f, 1},
    {" -  10.00   V  ~  +  10.00  V", 0x08, -10.0f, 20.0f, 0},
    {" -   5.00   V  ~  +   5.00  V", 0x09, -5.0f, 10.0f, 0},
    {" -   1.00   V  ~  +   1.00  V", 0x0A, -1.0f, 2.0f, 0},
    {" - 500.00  mV  ~  + 500.00 mV", 0x0B, -500.0f, 1000.0f, 0},
    {" - 150.00  mV  ~  + 150.00 mV", 0x0C, -150.0f, 300.0f, 0},
    {" -  20.00  mA  ~  +  20.00 mA", 0x0D, -20.0f, 40.0f, 1},
    {" J Type -210℃ ~ +760℃", 0x0E, -210.0f, 970.0f, 0},
    {" K Type -270℃ ~ +1372℃", 0x0F, -270.0f, 1642.0f, 0},
    {" T Type -270℃ ~ +400℃", 0x10, -270.0f, 670.0f, 0},
    {" E Type -270℃ ~ +1000℃", 0x11, -270.0f, 1270.0f, 0},
    {" R Type    0℃ ~ +1768℃", 0x12, 0.0f, 1768.0f, 0},
    {" S Type    0℃ ~ +1768℃", 0x13, 0.0f, 1768.0f, 0},
    {" B Type    0℃ ~ +1820℃", 0x14, 0.0f, 1820.0f, 0},
    {" N Type -270℃ ~ +1300℃", 0x15, -270.0f, 1570.0f, 0},
    {" C Type    0℃ ~ +2320℃", 0x16, 0.0f, 2320.0f, 0},
    {" L Type -200℃ ~ +800℃", 0x17, -200.0f, 1000.0f, 0},
    {" M Type -200℃ ~ +100℃", 0x18, -200.0f, 300.0f, 0},
    {" L2 Type -200℃ ~ +900℃", 0x19, -200.0f, 1100.0f, 0},
}};

// Output 2
constexpr std::array<RangeItem, 3> kOutput2 = {{
    {"   0.00mA  ~  +20.00 mA", 0x00, 0.0f, 20.0f, 1},
    {"   4.00mA  ~  +20.00 mA", 0x01, 4.0f, 16.0f, 1},
    {"   0.00  V  ~  +10.00 V", 0x02, 0.0f, 10.0f, 0},
}};

// Output 4
constexpr std::array<RangeItem, 6> kOutput4 = {{
    {"   0.00  mA  ~  +20.00 mA", 0x30, 0.0f, 20.0f, 1},
    {"   4.00  mA  ~  +20.00 mA", 0x31, 4.0f, 16.0f, 1},
    {"   0.00  V  ~   +10.00 V", 0x32, 0.0f, 10.0f, 0},
    {" - 10.00  V  ~  +10.00 V ", 0x33, -10.0f, 20.0f, 0},
    {"   0.00   V  ~  + 5.00 V", 0x34, 0.0f, 5.0f, 0},
    {"  -5.00   V  ~  + 5.00 V", 0x35, -5.0f, 10.0f, 0},
}};

// Counter 2
constexpr std::array<RangeItem, 2> kCounter2 = {{
    {" 50: Counter Mode", 0x50, 0.0f, 0.0f, 0},
    {" 51: Frequency Mode", 0x51, 0.0f, 0.0f, 0},
}};

// Analog input P
constexpr std::array<RangeItem, 5> kAnalogInputP = {{
    {" 0: -10.00   V   ~  +10.00   V", 0x00, -10.0f, 20.0f, 0},
    {" 1: -  5.00   V   ~  +  5.00    V", 0x01, -5.0f, 10.0f, 0},
    {" 2: -  2.50   V   ~  +  2.50    V", 0x02, -2.5f, 5.0f, 0},
    {" 3: -  1.25   V   ~  +  1.25    V", 0x03, -1.25f, 2.5f, 0},
    {" 4: -20.00mA  ~  +20.00mA", 0x04, -20.0f, 40.0f, 1},
}};

// Analog output P
constexpr std::array<RangeItem, 2> kAnalogOutputP = {{
    {" 0: -10.00   V  ~  +10.00   V", 0x00, -10.0f, 20.0f, 0},
    {" 1: -  0.00mA  ~  +20.00mA", 0x01, 0.0f, 20.0f, 1},
}};

// Counter P
constexpr std::array<RangeItem, 4> kCounterP = {{
    {" 0: Dir/Pulse Counting", 0x00, 0.0f, 0.0f, 0},
    {" 1: Up/Down Counting", 0x01, 0.0f, 0.0f, 0},
    {" 2: Frequency Mode", 0x02, 0.0f, 0.0f, 0},
    {" 3: Up Counting", 0x03, 0.0f, 0.0f, 0},
}};

// Stored codes back to list positions. Each module family numbers its
// ranges from its own base code; values below the base are taken as
// positions already.
template <std::uint8_t Base, std::uint8_t Offset>
std::uint8_t FromBase(std::uint8_t code) {
  // Codes at or above Base lose Offset; in this file Base and Offset differ only for Thermocouple
  // 10 and Universal 8, whose lists are shifted against their codes. Example with Base 0x20 and
  // Offset 0x20: code 0x2A gives position 10, the Pt1000 item of the RTD 4 list, while code 0x05
  // stays 5.
  return code >= Base ? static_cast<std::uint8_t>(code - Offset) : code;
}

// Used by families whose stored codes already equal list positions, such as Output 2 with codes
// 0x00 to 0x02.
std::uint8_t Unchanged(std::uint8_t code) {
  return code;
}

// The two wide Pt100 ranges were added later with codes of their own.
std::uint8_t Rtd7Position(std::uint8_t code) {
  // 0x80 and 0x81 lie outside the 0x20-based run, so they are mapped to the last two positions
  // before the general rule runs; 0x2F still gives 15 through FromBase.
  if (code == 0x80) return 16;
  if (code == 0x81) return 17;
  return FromBase<0x20, 0x20>(code);
}

// The current module's codes are not contiguous; anything unknown falls back
// to the first range.
std::uint8_t Current8Position(std::uint8_t code) {
  // Only 0x0D and 0x1A are tested; 0x07, the 4 to 20 mA code, reaches position 0 through the
  // default, which is where its item stands in the list.
  switch (code) {
    case 0x0D:
      return 1;
    case 0x1A:
      return 2;
    default:
      return 0;
  }
}

// Pairs a model name with a family; the pointers refer to the namespace-level constants below, so
// they stay valid for every lookup.
struct Named {
  std::string_view Model;
  const RangeFamily* Family;
};

// The fourth field decides what a position past the list's end does (true takes the last item);
// the fifth turns stored codes into positions. Rows need not match the item count: RTD 4 shows 4
// channel rows over 11 items.
const RangeFamily kRtd4Family{"RTD 4", 4, kRtd4, true, FromBase<0x20, 0x20>};
// RTD 7 leaves a channel's derived fields as they are when its position falls past the 18 items.
const RangeFamily kRtd7Family{"RTD 7", 7, kRtd7, false, Rtd7Position};
const RangeFamily kVoltage8Family{"Voltage 8", 8, kVoltage8, true, FromBase<0x08, 0x08>};
// The switch mapping only returns 0 to 2, so a stored code alone cannot give a position past this
// 3-item list.
const RangeFamily kCurrent8Family{"Current 8", 8, kCurrent8, false, Current8Position};
const RangeFamily kHighVoltage8Family{"High voltage 8", 8, kHighVoltage8, false, FromBase<0x1B, 0x1B>};
// Codes 0x00 to 0x06 stay positions 0 to 6, and 0x0E (J type) minus 7 gives 7, the first
// thermocouple item.
const RangeFamily kThermocouple8Family{"Thermocouple 8", 8, kThermocouple8, true, FromBase<0x07, 0x07>};
// Code 0x07 (4 to 20 mA) is below the base 0x08 and stays at position 7; from 0x08 on, 6 is
// subtracted, so J type 0x0E lands at 8 and 0x1A at 20, the last item.
const RangeFamily kThermocouple10Family{"Thermocouple 10", 10, kThermocouple10, true, FromBase<0x08, 0x06>};
// Only 1 is subtracted from codes at or above 0x08 because this list skips code 0x07: 0x08 lands
// at 7 and 0x19 at 24, the last item.
const RangeFamily kUniversal8Family{"Universal 8", 8, kUniversal8, false, FromBase<0x08, 0x01>};
// Output 2 and the three parallel families store list positions directly, hence Unchanged.
const RangeFamily kOutput2Family{"Output 2", 2, kOutput2, true, Unchanged};
const RangeFamily kOutput4Family{"Output 4", 4, kOutput4, true, FromBase<0x30, 0x30>};
// 0x50 gives position 0 and 0x51 gives 1.
const RangeFamily kCounter2Family{"Counter 2", 2, kCounter2, false, FromBase<0x50, 0x50>};
const RangeFamily kAnalogInputPFamily{"Analog input P", 8, kAnalogInputP, true, Unchanged};
const RangeFamily kAnalogOutputPFamily{"Analog output P", 4, kAnalogOutputP, true, Unchanged};
// 8 channel rows share a list of only 4 counting modes.
const RangeFamily kCounterPFamily{"Counter P", 8, kCounterP, true, Unchanged};

// Searched in order by FindRangeFamily; SX103 and SX105, SX107 and SX108, and SX112 and SX114 each
// share one family object.
const std::array<Named, 17> kByModel = {{
    {"SX101", &kRtd4Family},
    {"SX102", &kRtd7Family},
    {"SX103", &kVoltage8Family},
    {"SX105", &kVoltage8Family},
    {"SX106", &kCurrent8Family},
    {"SX104", &kHighVoltage8Family},
    {"SX107", &kThermocouple8Family},
    {"SX108", &kThermocouple8Family},
    {"SX109", &kThermocouple10Family},
    {"SX110", &kUniversal8Family},
    {"SX112", &kOutput2Family},
    {"SX114", &kOutput2Family},
    {"SX113", &kOutput4Family},
    {"SX132", &kCounter2Family},
    {"PX01", &kAnalogInputPFamily},
    {"PX02", &kAnalogOutputPFamily},
    {"PX23", &kCounterPFamily},
}};

}  // namespace

// Exact, case-sensitive comparison over the table; the first match wins, and a name not in the
// table gives nullptr.
const RangeFamily* FindRangeFamily(std::string_view modelName) {
  for (const Named& entry : kByModel) {
    if (entry.Model == modelName) return entry.Family;
  }
  return nullptr;
}

// ModuleType below 128 goes by model name and anything else by ModuleCode; a null result means the
// slot has no range list.
const RangeFamily* RangeFamilyOf(const SlotRecord& record) {
  if (record.ModuleType < 128) {
    const RangeFamily* family = FindRangeFamily(record.ModelName);
    // Serial-bus modules only: the parallel names belong to the code lookup.
    if (family == &kAnalogInputPFamily || family == &kAnalogOutputPFamily || family == &kCounterPFamily) {
      return nullptr;
    }
    return family;
  }
  // The model name is not looked at here; only codes 17, 24 and 80 have families, and every other
  // code gives nullptr.
  switch (record.ModuleCode) {
    case 17:
      return &kAnalogInputPFamily;
    case 24:
      return &kAnalogOutputPFamily;
    case 80:
      return &kCounterPFamily;
    default:
      return nullptr;
  }
}

}  // namespace fieldset
