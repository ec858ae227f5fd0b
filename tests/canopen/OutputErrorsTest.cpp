/*
 * Checks how output error settings convert between per-slot values and the 32-bit words of EEPROM
 * block 1. The first two tests call EncodeAnalogErrorWord, DecodeAnalogErrorWord and
 * AnalogErrorCode directly for several models and ranges. The others build an eight-slot rack with
 * OutputRack and call PrepareErrorSettings, which fills each SlotRecord's ErrorMode, AoErrorValue
 * and DoErrorValue from defaults or from Eeprom.Block1Image, depending on Eeprom.Validity.
 * BuildCanopenBlock1Image goes the other way, packing those records into Block1Image and
 * Canopen.OutputErrorBytes, so the round-trip test prepares one rack, builds its image and reads
 * that image back into a second rack.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "canopen/CanopenRack.h"
#include "canopen/OutputErrors.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

// Compares words as eight uppercase hex digits so a failing EXPECT_EQ prints readable hex; the
// 16-byte buffer holds the eight digits and the terminating NUL.
std::string Hex8(std::uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", word);
  return text;
}

struct ConversionCase {
  const char* model;
  float min;
  float span;
  std::uint8_t mode;
  float value;         // error value in range units
  std::uint32_t word;  // block-1 word the finish stores
  // Differs from value only where the stored count cannot hold it exactly, as with the 12-bit
  // SX112 and SX114 counts.
  float readBack;      // value a later Connect shows
};

TEST(OutputErrors, AnalogValuesAndStoredWordsBothWays) {
  // The cases show the word as mode times 0x10000 plus a sign-extended raw count: 0x00014000 is
  // mode 1 with raw 0x4000 = 16384, and a negative raw borrows one from the mode half. PX02 and
  // SX113 scale to 32767 (12.5 of 0..20 mA gives 20479.375, stored as 0x4FFF), while SX112 and
  // SX114 scale to 4095 (4..20 mA: (12 - 4) / 16 x 4095 = 2047.5 -> 2048, read back as 4 + 2048 /
  // 4095 x 16 = 12.002).
  const ConversionCase cases[] = {
      // PX02 -10..10 V: 5 / 10 x 32767 = 16383.5 goes to the even 16384.
      {"PX02", -10, 20, 1, 5.0f, 0x00014000, 5.0f},
      // -5 V: -16383.5 - 1 = -16384.5 goes to the even -16384; the upper half drops by one.
      {"PX02", -10, 20, 1, -5.0f, 0x0000C000, -5.0f},
      {"PX02", -10, 20, 0, -5.0f, 0xFFFFC000, -5.0f},
      {"PX02", 0, 20, 2, 20.0f, 0x00027FFF, 20.0f},
      {"PX02", 0, 20, 1, 12.5f, 0x00014FFF, 12.5f},     // 20479.375 -> 20479
      {"SX113", -10, 20, 2, -2.5f, 0x0001DFFF, -2.5f},  // -8192.75 -> -8193
      {"SX113", 0, 10, 1, 2.5f, 0x00012000, 2.5f},      // 8191.75 -> 8192
      {"SX113", 4, 16, 1, 4.0f, 0x00010000, 4.0f},
      {"SX112", 4, 16, 1, 20.0f, 0x00010FFF, 20.0f},
      {"SX112", 4, 16, 5, 4.0f, 0x00050000, 4.0f},
      {"SX112", 0, 10, 1, 5.0f, 0x00010800, 5.001f},  // 2047.5 -> 2048, read back 5.001
      // SX114 uses the 12-bit full scale of SX112 both ways.
      {"SX114", 4, 16, 1, 12.0f, 0x00010800, 12.002f},
      {"SX114", 0, 20, 3, 20.0f, 0x00030FFF, 20.0f},
      {"SX114", 0, 10, 1, 0.0f, 0x00010000, 0.0f},
  };
  // The label carries model, range, mode and value, so a failing case can be told apart from the
  // thirteen others.
  for (const auto& c : cases) {
    const std::string label = std::string(c.model) + " range " + std::to_string(c.min) + "+" +
                              std::to_string(c.span) + " mode " + std::to_string(c.mode) + " value " +
                              std::to_string(c.value);
    // Each case is checked both ways: encoding must give the listed word, and decoding that word
    // must give the same mode and the read-back value.
    EXPECT_EQ(Hex8(EncodeAnalogErrorWord(c.model, c.mode, c.value, c.min, c.span)), Hex8(c.word)) << label;
    const AnalogErrorSetting back = DecodeAnalogErrorWord(c.model, c.word, c.min, c.span);
    EXPECT_EQ(back.Mode, c.mode) << label;
    EXPECT_FLOAT_EQ(back.Value, c.readBack) << label;
  }
}

// Decoding only, including words with bits the encoder never sets.
TEST(OutputErrors, CodesOfTheStoredWords) {
  struct Case {
    const char* model;
    std::uint32_t word;
    float min;
    float span;
    std::uint8_t mode;
    float value;
  };
  // 0x0001FFFF is 0x00020000 plus raw -1, so the decoder has to undo the borrow and report mode 2,
  // not mode 1.
  const Case cases[] = {
      {"PX02", 0x00014000, -10, 20, 1, 5.0f},  // raw 16384 of -10..10 V shows 5 V
      {"PX02", 0x00017FFF, 0, 20, 1, 20.0f},   // full scale of 0..20 mA
      {"SX112", 0x00011FFF, 4, 16, 1, 20.0f},  // only the low 12 bits count
      {"SX112", 0x00000FFF, 4, 16, 0, 20.0f}, {"PX02", 0x0001FFFF, -10, 20, 2, 0.0f},  // -1: just below zero
  };
  for (const auto& c : cases) {
    const AnalogErrorSetting setting = DecodeAnalogErrorWord(c.model, c.word, c.min, c.span);
    EXPECT_EQ(setting.Mode, c.mode) << c.model << " " << Hex8(c.word);
    EXPECT_FLOAT_EQ(setting.Value, c.value) << c.model << " " << Hex8(c.word);
  }
  // A span of 0 and a model that is not an output module both give code 0, not a scaled value.
  EXPECT_EQ(AnalogErrorCode("PX02", 5, -10, 0), 0) << "a channel without range";
  EXPECT_EQ(AnalogErrorCode("SX111", 5, 0, 10), 0) << "not an output module";
}

// PX02 -10..10 V, SX112 4..20 mA, PX04 (4 DO bytes), SX126 (mixed, 1 byte),
// PX16 (mixed, 1 byte), SX114 0..10 V, SX132 (counter with 1 DO byte), PX01.
SharedState OutputRack() {
  // Node 1; slots 0, 1 and 5 hold analog outputs, slots 2, 3, 4 and 6 digital output bytes, and
  // slot 7 has only analog inputs.
  SharedState state = EmptyRack(8, 1);
  Place(state, 0, PX02);
  SetRangeAll(state, 0, 0x00, -10, 20, false);
  Place(state, 1, SX112);
  SetRangeAll(state, 1, 0x01, 4, 16, true);
  Place(state, 2, PX04);
  Place(state, 3, SX126);
  Place(state, 4, PX16);
  Place(state, 5, SX114);
  SetRangeAll(state, 5, 0x02, 0, 10, false);
  Place(state, 6, SX132);
  Place(state, 7, PX01);
  SetRangeAll(state, 7, 0x00, -10, 20, false);
  return state;
}

// With no usable stored image, every slot gets defaults, whatever its records held before.
TEST(OutputErrors, DefaultsWithoutStoredConfiguration) {
  SharedState state = OutputRack();
  // Seeded before preparing so the check below shows that PrepareErrorSettings overwrites it with
  // 0.
  state.Rack.SlotTable[2].DoErrorValue[0] = 0x5A;
  state.Eeprom.Validity = ImageValidity::NotUsed;
  PrepareErrorSettings(state);

  struct Expect {
    std::uint8_t slot;
    std::uint8_t mode;
    float aoValue;
  };
  // Analog output modules get mode 1 and a value at the start of the range (4 for 4..20 mA, 0
  // otherwise); digital slots get mode 255. All eight ErrorMode entries are checked, past each
  // module's own count.
  const Expect expected[] = {{0, 1, 0.0f},   {1, 1, 4.0f}, {2, 255, 0.0f}, {3, 255, 0.0f},
                             {4, 255, 0.0f}, {5, 1, 0.0f}, {6, 255, 0.0f}, {7, 1, 0.0f}};
  for (const auto& e : expected) {
    const SlotRecord& r = state.Rack.SlotTable[e.slot];
    for (std::size_t entry = 0; entry < 8; ++entry) {
      EXPECT_EQ(r.ErrorMode[entry], e.mode) << r.ModelName << " entry " << entry;
      EXPECT_EQ(r.DoErrorValue[entry], 0) << r.ModelName << " entry " << entry;
    }
    for (std::size_t ch = 0; ch < r.AoChannels; ++ch)
      EXPECT_FLOAT_EQ(r.AoErrorValue[ch], e.aoValue) << r.ModelName;
  }
}

// The stored words follow slot order, and slots marked new take no words: analog words come first,
// then one (mode, value) byte pair per digital output byte, two pairs to a word, high half first.
TEST(OutputErrors, RestoresStoredWordsAndSkipsNewModules) {
  SharedState state = OutputRack();
  state.Eeprom.Validity = ImageValidity::Usable;
  state.Rack.SlotIsNew[1] = true;  // SX112 added since the image was written: no words
  state.Rack.SlotIsNew[3] = true;  // SX126 likewise
  // For example 0x01FF00AA gives PX04 byte 0 mode 0x01 value 0xFF and byte 1 mode 0x00 value 0xAA;
  // 0x01550780 gives the PX16 pair and then the SX132 pair.
  state.Eeprom.Block1Image = {
      0x00014000, 0xFFFFC000, 0x00020000, 0x00017FFF,  // PX02 channels 0..3
      0x00030800, 0x00010FFF,                          // SX114 channels 0, 1
      0x01FF00AA, 0xFF0F0203,                          // PX04 bytes 0..3 (mode, value)
      0x01550780,                                      // PX16 byte, SX132 byte
      0,          0,
  };
  PrepareErrorSettings(state);

  const SlotRecord& px02 = state.Rack.SlotTable[0];
  const std::uint8_t px02Modes[] = {1, 0, 2, 1};
  const float px02Values[] = {5.0f, -5.0f, 0.0f, 10.0f};
  for (std::size_t ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(px02.ErrorMode[ch], px02Modes[ch]) << "PX02 channel " << ch;
    EXPECT_FLOAT_EQ(px02.AoErrorValue[ch], px02Values[ch]) << "PX02 channel " << ch;
  }
  const SlotRecord& sx112 = state.Rack.SlotTable[1];
  for (std::size_t ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(sx112.ErrorMode[ch], 1) << "new SX112 channel " << ch;
    // A skipped new module falls back to the defaults, so its 4..20 mA channels start at 4.0.
    EXPECT_FLOAT_EQ(sx112.AoErrorValue[ch], 4.0f) << "new SX112 channel " << ch << " starts inside 4..20 mA";
  }
  const SlotRecord& sx114 = state.Rack.SlotTable[5];
  EXPECT_EQ(sx114.ErrorMode[0], 3);
  // 0x00030800 is mode 3 with raw 2048 of 4095 on 0..10 V, which reads back as 5.001.
  EXPECT_FLOAT_EQ(sx114.AoErrorValue[0], 5.001f);
  EXPECT_EQ(sx114.ErrorMode[1], 1);
  EXPECT_FLOAT_EQ(sx114.AoErrorValue[1], 10.0f);

  struct Byte {
    std::uint8_t slot;
    std::size_t g;
    std::uint8_t mode;
    std::uint8_t value;
  };
  // SX126 at slot 3 is new, so it keeps mode 0xFF and value 0x00 although the words would have
  // held a pair for it.
  const Byte bytes[] = {{2, 0, 0x01, 0xFF}, {2, 1, 0x00, 0xAA}, {2, 2, 0xFF, 0x0F}, {2, 3, 0x02, 0x03},
                        {3, 0, 0xFF, 0x00}, {4, 0, 0x01, 0x55}, {6, 0, 0x07, 0x80}};
  for (const auto& b : bytes) {
    const SlotRecord& r = state.Rack.SlotTable[b.slot];
    EXPECT_EQ(r.ErrorMode[b.g], b.mode) << r.ModelName << " byte " << b.g;
    EXPECT_EQ(r.DoErrorValue[b.g], b.value) << r.ModelName << " byte " << b.g;
  }
}

// Default settings, a few changed values, then the image built from them and read back into a
// fresh rack.
TEST(OutputErrors, BlockOneImageRoundTrip) {
  SharedState state = OutputRack();
  state.Eeprom.Validity = ImageValidity::NotUsed;
  PrepareErrorSettings(state);
  SlotRecord& px02 = state.Rack.SlotTable[0];
  px02.AoErrorValue = {5.0f, -5.0f, -2.5f, 10.0f};
  px02.ErrorMode[1] = 0;
  state.Rack.SlotTable[2].DoErrorValue = {0x11, 0x22, 0x33, 0x44};
  state.Rack.SlotTable[2].ErrorMode[3] = 0;
  state.Rack.SlotTable[5].AoErrorValue = {7.5f, 10.0f};
  state.Rack.SlotTable[5].ErrorMode[0] = 2;
  // With 0 the builder computes its own size: 60 bytes, held as 60 / 4 = 15 words, of which the
  // last three stay 0.
  state.Eeprom.Block1Size = 0;  // not set by a Connect: raised to what the rack needs

  BuildCanopenBlock1Image(state);

  const std::vector<std::uint32_t> words = {
      0x00014000, 0xFFFFC000, 0x0000DFFF, 0x00017FFF,  // PX02
      0x00010000, 0x00010000,                          // SX112 4 mA twice (defaults)
      0x00020BFF, 0x00010FFF,                          // SX114 7.5 V (3071.25 -> 3071) and 10 V
      0xFF11FF22, 0xFF330044,                          // PX04
      0xFF00FF00,                                      // SX126, PX16
      0xFF000000,                                      // SX132, padding
      0,          0,          0,                       // up to Block1Size
  };
  std::vector<std::string> got;
  std::vector<std::string> want;
  got.reserve(state.Eeprom.Block1Image.size());
  want.reserve(std::size(words));
  for (auto w : state.Eeprom.Block1Image) got.push_back(Hex8(w));
  for (auto w : words) want.push_back(Hex8(w));
  EXPECT_EQ(got, want);
  EXPECT_EQ(state.Eeprom.Block1Size, 60);  // 4 x (8 analog + 4 digital words) + 12, as Connect sizes it
  // The seven digital output bytes (four of PX04, one each of SX126, PX16 and SX132) as (mode,
  // value) pairs, in the same order as in the image.
  EXPECT_EQ(state.Canopen.OutputErrorBytes, (std::vector<std::uint8_t>{0xFF, 0x11, 0xFF, 0x22, 0xFF, 0x33, 0x00, 0x44,
                                                                       0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}));

  // Reading the image back gives the same settings.
  SharedState reread = OutputRack();
  reread.Eeprom.Validity = ImageValidity::Usable;
  reread.Eeprom.Block1Image = state.Eeprom.Block1Image;
  PrepareErrorSettings(reread);
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    const SlotRecord& a = state.Rack.SlotTable[slot];
    const SlotRecord& b = reread.Rack.SlotTable[slot];
    for (std::size_t ch = 0; ch < a.AoChannels; ++ch) {
      EXPECT_EQ(b.ErrorMode[ch], a.ErrorMode[ch]) << a.ModelName << " channel " << ch;
      // The tolerance of 0.003 covers the rounding of the 12-bit counts, for example 7.5 V stored
      // as 3071 and read back as 7.4994.
      EXPECT_NEAR(b.AoErrorValue[ch], a.AoErrorValue[ch], 0.003) << a.ModelName << " channel " << ch;
    }
    // ErrorMode is indexed by output byte here and by analog channel above, so one array serves
    // both kinds of output.
    for (int g = 0; g < DigitalOutputBytesOf(a); ++g) {
      EXPECT_EQ(b.ErrorMode[g], a.ErrorMode[g]) << a.ModelName << " byte " << g;
      EXPECT_EQ(b.DoErrorValue[g], a.DoErrorValue[g]) << a.ModelName << " byte " << g;
    }
  }
}

// A size already set (28 bytes, as a Connect would set it) is kept, giving 7 words with one (mode,
// value) pair in the high half of the first.
TEST(OutputErrors, BlockOneKeepsTheSizeConnectGave) {
  SharedState state = EmptyRack(4, 1);
  Place(state, 0, PX15);
  state.Eeprom.Block1Size = 28;
  state.Eeprom.Validity = ImageValidity::NotUsed;
  PrepareErrorSettings(state);
  BuildCanopenBlock1Image(state);
  EXPECT_EQ(state.Eeprom.Block1Image, (std::vector<std::uint32_t>{0xFF000000, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(state.Eeprom.Block1Size, 28);
}

}  // namespace
}  // namespace fieldset
