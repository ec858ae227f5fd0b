/*
 * Converts the output error settings held in the slot records to and from the words of EEPROM
 * block 1. PrepareErrorSettings fills the records, either by decoding Block1Image or with
 * defaults. KeepErrorValuesInRange resets analog values that lie outside their range.
 * BuildCanopenBlock1Image encodes the settings back: analog words come first, then digital mode
 * and value byte pairs packed four to a word, and the result is stored. The encoder and the
 * decoder share one layout, with the error mode in the upper 16 bits and the module's raw code in
 * the lower 16.
 */
#include "canopen/OutputErrors.h"

#include <algorithm>
#include <cmath>

#include "base/NumberText.h"
#include "link/StoredImages.h"
#include "modules/RackChanges.h"

namespace fieldset {

namespace {

// PX02 and SX113 take a 15-bit code, signed for the bipolar ranges; SX112
// and SX114 a 12-bit code counted from the bottom of the range.
bool HasFifteenBitCode(std::string_view model) {
  return model == "PX02" || model == "SX113";
}
bool HasTwelveBitCode(std::string_view model) {
  return model == "SX112" || model == "SX114";
}

constexpr double FifteenBitFullScale = 32767;
constexpr double TwelveBitFullScale = 4095;

// Example: 1.23449 becomes 1234.49, which rounds to 1234 and gives 1.234.
double RoundToThousandths(double value) {
  return RoundHalfEven(value * 1000) / 1000;
}

// Error value of a channel that has no stored setting.
float DefaultAnalogValue(const SlotRecord& record, std::size_t channel) {
  // A range starting at 4 gives 4; a range starting at -10 gives 0.
  return record.RangeMin[channel] >= 0 ? record.RangeMin[channel] : 0.0f;
}

bool HasDigitalOutputBytes(std::uint8_t moduleClass) {
  // Classes above ClassAnalogOutput also count as having digital output bytes, the same test
  // DigitalOutputBytesOf uses.
  return moduleClass == ClassDigitalOutput || moduleClass > ClassAnalogOutput;
}

std::size_t AnalogOutputChannelsOf(const SlotRecord& record) {
  if (ModuleClassOf(record.ModuleType) != ClassAnalogOutput) return 0;
  // Capped at the size of AoErrorValue, so a larger ChannelCount never indexes past the stored
  // values.
  return std::min<std::size_t>(record.ChannelCount, record.AoErrorValue.size());
}

void SetDefaults(SharedState& state) {
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    const std::uint8_t mode = HasDigitalOutputBytes(ModuleClassOf(record.ModuleType)) ? 255 : 1;
    for (std::size_t entry = 0; entry < 8; ++entry) {
      SetDigitalOutputError(state, slot, entry, mode, 0);
      SetAnalogOutputError(state, slot, entry, mode, DefaultAnalogValue(record, entry));
    }
  }
}

// Reads the stored words in the order the finish wrote them: all analog
// output channels first, then the digital output bytes two to a word.
void RestoreFromBlock1(SharedState& state) {
  const std::vector<std::uint32_t>& words = state.Eeprom.Block1Image;
  std::size_t next = 0;
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    for (std::size_t ch = 0; ch < AnalogOutputChannelsOf(record); ++ch) {
      // A module added since the configuration was stored has no words; its
      // value starts inside its range, like a rack without stored settings.
      if (state.Rack.SlotIsNew[slot] || next >= words.size()) {
        SetAnalogOutputError(state, slot, ch, 1, DefaultAnalogValue(record, ch));
        continue;
      }
      const AnalogErrorSetting setting =
          DecodeAnalogErrorWord(record.ModelName, words[next++], record.RangeMin[ch], record.RangeSpan[ch]);
      SetAnalogOutputError(state, slot, ch, setting.Mode, setting.Value);
    }
  }
  // half counts 16-bit halves, and each half holds one mode/value byte pair. Digital bytes start
  // right after the last analog word: after 3 analog words half is 6, so the first pair is the
  // upper half of word 3.
  std::size_t half = 2 * next;
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const int bytes = DigitalOutputBytesOf(state.Rack.SlotTable[slot]);
    for (int g = 0; g < bytes; ++g) {
      const auto byte = static_cast<std::size_t>(g);
      const std::size_t word = half / 2;
      // The continue skips ++half, so a new slot consumes no stored half. The next slot's bytes
      // are then read where the stored layout goes on.
      if (state.Rack.SlotIsNew[slot] || word >= words.size()) {
        SetDigitalOutputError(state, slot, byte, 255, 0);
        continue;
      }
      // Even halves are the upper 16 bits. Within a half the high byte is the mode and the low
      // byte is the bit pattern, matching the packing from b3 down in BuildCanopenBlock1Image.
      const std::uint32_t bits = half % 2 == 0 ? words[word] >> 16 : words[word] & 0xFFFF;
      SetDigitalOutputError(state, slot, byte, static_cast<std::uint8_t>(bits >> 8),
                            static_cast<std::uint8_t>(bits & 0xFF));
      ++half;
    }
  }
}

}  // namespace

std::int32_t AnalogErrorCode(std::string_view modelName, double value, double rangeMin, double rangeSpan) {
  if (rangeSpan == 0) return 0;
  double code = 0;
  if (HasFifteenBitCode(modelName)) {
    // Example for PX02 with range min -10 and span 20: -5 gives -5/10*32767-1 = -16384.5, which
    // rounds half-even to -16384. The value 5 takes the bipolar branch and gives 16383.5, which
    // rounds to 16384.
    if (value < 0)
      code = value / (rangeSpan / 2) * FifteenBitFullScale - 1;
    else if (rangeMin < 0)
      code = value / (rangeSpan / 2) * FifteenBitFullScale;
    else
      code = (value - rangeMin) / rangeSpan * FifteenBitFullScale;
  } else if (HasTwelveBitCode(modelName)) {
    code = (value - rangeMin) / rangeSpan * TwelveBitFullScale;
  }
  code = RoundHalfEven(code);
  if (!std::isfinite(code)) return 0;
  return static_cast<std::int32_t>(std::clamp(code, -2147483648.0, 2147483647.0));
}

std::uint32_t EncodeAnalogErrorWord(std::string_view modelName, std::uint8_t mode, double value,
                                    double rangeMin, double rangeSpan) {
  // The sum is computed in 64 bits and then wraps to 32. For example, mode 1 with code -16384
  // gives 65536-16384 = 0x0000C000.
  const std::int64_t word =
      static_cast<std::int64_t>(mode) * 65536 + AnalogErrorCode(modelName, value, rangeMin, rangeSpan);
  return static_cast<std::uint32_t>(word);
}

AnalogErrorSetting DecodeAnalogErrorWord(std::string_view modelName, std::uint32_t word, double rangeMin,
                                         double rangeSpan) {
  const std::uint32_t upper = word >> 16;
  std::uint32_t raw = word & 0xFFFF;
  AnalogErrorSetting setting;
  setting.Mode = static_cast<std::uint8_t>(upper & 0xFF);
  double value = 0;
  if (HasFifteenBitCode(modelName)) {
    // Example: word 0x0000C000 has raw 49152 > 32767. The mode becomes 0+1 = 1, and with span 20
    // the value is 10*(49152-65535)/32767, which rounds to -5.000.
    if (raw > 32767) {
      setting.Mode = static_cast<std::uint8_t>((upper + 1) & 0xFF);
      value = rangeSpan / 2 * (static_cast<double>(raw) - 65535) / FifteenBitFullScale;
    } else if (rangeMin < 0) {
      value = rangeSpan / 2 * raw / FifteenBitFullScale;
    } else {
      value = rangeSpan * raw / FifteenBitFullScale + rangeMin;
    }
  } else if (HasTwelveBitCode(modelName)) {
    raw &= 0xFFF;
    value = rangeSpan * raw / TwelveBitFullScale + rangeMin;
  }
  setting.Value = static_cast<float>(RoundToThousandths(value));
  return setting;
}

long long ErrorValueIntegerPart(float value) {
  const double down = std::floor(static_cast<double>(value));
  if (!std::isfinite(down)) return 0;
  // NaN or infinity gives 0. Finite values are clamped between the signed 32-bit minimum and the
  // unsigned 32-bit maximum.
  return static_cast<long long>(std::clamp(down, -2147483648.0, 4294967295.0));
}

int DigitalOutputBytesOf(const SlotRecord& record) {
  const std::uint8_t moduleClass = ModuleClassOf(record.ModuleType);
  int bytes = 0;
  if (moduleClass == ClassDigitalOutput)
    bytes = (record.ChannelCount + 7) / 8;
  else if (moduleClass > ClassAnalogOutput)
    bytes = (record.ChannelCount + 15) / 16;
  else
    return 0;
  // The upper bound is the size of DoErrorValue. Example: 24 DO channels give (24+7)/8 = 3 bytes.
  return std::clamp(bytes, 1, static_cast<int>(record.DoErrorValue.size()));
}

void PrepareErrorSettings(SharedState& state) {
  if (state.Eeprom.Validity == ImageValidity::Usable)
    RestoreFromBlock1(state);
  else
    SetDefaults(state);
}

void KeepErrorValuesInRange(SharedState& state) {
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    for (std::size_t ch = 0; ch < AnalogOutputChannelsOf(record); ++ch) {
      // A channel without a range has no code to spill.
      if (record.RangeSpan[ch] == 0) continue;
      const double low = record.RangeMin[ch];
      const double high = low + static_cast<double>(record.RangeSpan[ch]);
      // Float ranges and decimal values meet within a rounding step.
      const double slack = 1e-6 * std::max({1.0, std::fabs(low), std::fabs(high)});
      const double value = record.AoErrorValue[ch];
      // The test is negated so that a NaN value also fails it and is reset.
      if (!(value >= low - slack && value <= high + slack))
        SetAnalogOutputError(state, slot, ch, record.ErrorMode[ch], DefaultAnalogValue(record, ch));
    }
  }
}

std::vector<std::uint8_t> CollectOutputErrorBytes(const SharedState& state) {
  std::vector<std::uint8_t> bytes;
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    for (int g = 0; g < DigitalOutputBytesOf(record); ++g) {
      bytes.push_back(record.ErrorMode[g]);
      bytes.push_back(record.DoErrorValue[g]);
    }
  }
  return bytes;
}

void BuildCanopenBlock1Image(SharedState& state) {
  std::vector<std::uint32_t> words;
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    for (std::size_t ch = 0; ch < AnalogOutputChannelsOf(record); ++ch) {
      words.push_back(EncodeAnalogErrorWord(record.ModelName, record.ErrorMode[ch], record.AoErrorValue[ch],
                                            record.RangeMin[ch], record.RangeSpan[ch]));
    }
  }
  state.Canopen.OutputErrorBytes = CollectOutputErrorBytes(state);
  for (std::size_t i = 0; i < state.Canopen.OutputErrorBytes.size(); ++i) {
    if (i % 4 == 0) words.push_back(0);
    // Byte i goes to bits from 8*(3 - i%4) upward: byte 0 fills bits 24-31 of a new word, and byte
    // 3 fills bits 0-7.
    words.back() |= static_cast<std::uint32_t>(state.Canopen.OutputErrorBytes[i]) << (8 * (3 - i % 4));
  }

  const std::int32_t needed = static_cast<std::int32_t>(4 * words.size());
  std::int32_t size = state.Eeprom.Block1Size;
  // Example: 3 words need 12 bytes, which is below 16, so the size is 28. 8 words need 32 bytes,
  // giving 44.
  if (size < needed) size = needed < 16 ? 28 : needed + 12;
  // size is never below needed here, so resize only adds zero words and never drops a setting.
  words.resize(static_cast<std::size_t>(size / 4), 0);
  StoreBlock1Image(state, std::move(words), size);
}

}  // namespace fieldset
