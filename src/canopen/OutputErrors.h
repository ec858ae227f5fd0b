#pragma once
// Safe states of the outputs: what the controller drives on its outputs when
// it enters the error state. Per digital output byte an error mode and a bit
// pattern, per analog output channel an error mode and a value in the units
// of the channel's range. They live in the slot records, are kept in EEPROM
// block 1 as the module's own raw output codes, and are described by the
// objects 0x6206/0x6207 and 0x6443/0x6444 of the EDS file.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// Error mode and error value of one analog output channel.
struct AnalogErrorSetting {
  std::uint8_t Mode = 0;
  float Value = 0;
};

// Raw output code of an analog error value, rounded with halves to even.
// PX02 and SX113 use a 15-bit code (a negative value gets the code one below
// the plain scaling); SX112 and SX114 a 12-bit code from the range minimum.
// A channel without a range (span 0) or an unknown model gives 0.
std::int32_t AnalogErrorCode(std::string_view modelName, double value, double rangeMin, double rangeSpan);

// Block-1 word of an analog output channel: mode x 65536 plus the code. A
// negative code lowers the upper half by one, as the controller expects.
std::uint32_t EncodeAnalogErrorWord(std::string_view modelName, std::uint8_t mode, double value,
                                    double rangeMin, double rangeSpan);

// Reads a block-1 word back. The value is rounded to 3 decimal places. For
// PX02 and SX113 a lower half above 32767 is a negative code: the mode is the
// upper half + 1 and the value is taken below zero, inverting the encoder.
AnalogErrorSetting DecodeAnalogErrorWord(std::string_view modelName, std::uint32_t word, double rangeMin,
                                         double rangeSpan);

// Whole part of an analog error value, rounded down, as the EDS file and the
// device-object view show it (negative values then print as 32-bit hex).
long long ErrorValueIntegerPart(float value);

// Digital output bytes that carry error settings: the outputs of DO modules
// (8 channels a byte) and of the mixed and counter-with-DO modules (half of
// their channels are outputs); at least one byte for such a module, 0 for
// every other module.
int DigitalOutputBytesOf(const SlotRecord& record);

// Fills ErrorMode, DoErrorValue and AoErrorValue of every slot: from
// Block1Image when Validity is Usable (slots marked SlotIsNew take the
// defaults and consume no stored word), otherwise from the defaults (mode
// 255 for digital output bytes and 1 for everything else, value 0, analog
// value at the bottom of its range when that is not negative, else 0).
void PrepareErrorSettings(SharedState& state);

// The settings a person chose earlier (a rack file, a finish) stay as they
// are, but an analog error value outside its channel's range (the range was
// set again since) starts again at the channel's default value: beyond the
// range the controller's output code would spill into the mode half of its
// EEPROM word. The channel's error mode stays.
void KeepErrorValuesInRange(SharedState& state);

// The digital output error bytes in block-1 order: for each digital output
// byte of the rack its ErrorMode then its DoErrorValue.
std::vector<std::uint8_t> CollectOutputErrorBytes(const SharedState& state);

// Builds Block1Image for CANopen: one word per analog output channel (slot
// order), then the digital output error bytes four to a word from b3 down,
// zero-padded up to Block1Size/4 words. Also keeps the bytes in
// OutputErrorBytes for the EDS writer. A Block1Size too small for the rack
// (it is normally set by Connect) is raised to the size Connect would give,
// so no setting is cut off; build block 1 before block 0, which records the size.
void BuildCanopenBlock1Image(SharedState& state);

}  // namespace fieldset
