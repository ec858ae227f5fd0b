/*
 * Unit tests for the block-0 EEPROM image: where its sections sit for each rack size and
 * application, the words BuildBlock0Image writes, and the reading path DecodeBlock0Header, then
 * CompareStoredModules, then SettleStoredConfig, called in that order as Connect does. Most tests
 * build a "written" state with ConfiguredRack, encode it, and hand the words to a "read" state
 * from ScannedRack that has the same modules but no chosen ranges, so any range that comes back
 * can only have come from the image. Header damage, firmware words, module comparison and
 * Block1SizeAfterConnect are table-driven, each row carrying a label that goes into the failure
 * message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/Block0Decode.h"
#include "link/Block0Image.h"
#include "modules/Catalogue.h"
#include "modules/ChannelRanges.h"

namespace fieldset {
namespace {

// Every round trip expects these fields back in the ConfigYear … ConfigSecond members, so a change
// here must be matched in those expectations.
const LocalDateTime kWritten{2024, 3, 9, 14, 25, 51};

const char* AppName(Application a) {
  return a == Application::CANopen ? "CANopen" : "DeviceNet";
}

// Identifies the modules as a scan would (empty text: empty slot).
void Identify(SharedState& state, const std::vector<std::string>& models) {
  ClearSlotTable(state);
  ClearRackSummary(state);
  // The slot count comes from the list length, so a 4-entry list makes a 4-slot rack whatever the
  // state held before.
  state.Rack.SlotCount = static_cast<std::uint8_t>(models.size());
  for (std::size_t s = 0; s < models.size(); ++s) {
    const std::string& m = models[s];
    // Only the "PX" prefix picks the parallel path, where the model is turned into its ID code
    // first; every other text, the empty one included, goes to IdentifySerialModule as it stands.
    if (m.rfind("PX", 0) == 0) {
      IdentifyParallelModule(state, s, ParallelIdCodeOf(m));
    } else {
      IdentifySerialModule(state, s, m);
    }
  }
}

// A rack of analog and counter modules with a different range on every
// channel that has one, chosen as in the range panel.
const std::vector<std::string> kRack{"SX109", "PX23", "SX102", "SX113", "PX01", "", "SX107", "PX02"};

// Gives each channel with a range list a position that differs by row and by slot, so a round trip
// that swaps channels or slots shows up. Example: slot 0, rows 0, 1, 2 take positions 1, 4, 7,
// each reduced modulo the panel's item count; slot 1 starts at 2 instead.
SharedState ConfiguredRack(std::uint8_t slots, Application application) {
  SharedState state;
  LoadBaudRateText(state, application);
  Identify(state, std::vector<std::string>(kRack.begin(), kRack.begin() + slots));
  for (int s = 0; s < slots; ++s) {
    const ChannelRangePanel panel = ShowChannelRanges(state, s);
    // Modules without a range family (digital ones) keep whatever Identify gave them.
    if (!panel.HasFamily) continue;
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(panel.Rows));
    for (int r = 0; r < panel.Rows; ++r)
      positions.push_back((r * 3 + s + 1) % static_cast<int>(panel.Items.size()));
    SetChannelRanges(state, s, positions);
  }
  // Baud code and the block 1 and block 2 sizes are fixed so that header words 1 and 2 have known
  // contents in the tests that read them back.
  state.Rack.BaudCode = 2;
  state.Eeprom.Block1Size = 28;
  state.Eeprom.Block2Size = 12;
  return state;
}

// What Connect has before it looks at the image: the same modules,
// identified afresh, ranges not yet known.
SharedState ScannedRack(const SharedState& written) {
  // A fresh state, so no range chosen in `written` can leak through except by way of the image.
  SharedState state;
  LoadBaudRateText(state, written.Session.SelectedApplication);
  std::vector<std::string> models;
  models.reserve(written.Rack.SlotCount);
  // Only the first SlotCount entries are copied, so the scanned rack has exactly the written
  // rack's size.
  for (int s = 0; s < written.Rack.SlotCount; ++s) models.push_back(written.Rack.SlotTable[s].ModelName);
  Identify(state, models);
  return state;
}

// The table encodes the layout: modules start at word 5, two slots per word rounded up; one count
// word for up to 4 slots, two for 8; one reserved word per slot; the range section starts one word
// after the totals word on CANopen and two after on DeviceNet, and always spans 4 words per slot.
// Example, 4 slots DeviceNet: modules 5-6, count 7, reserved 8-11, totals 12, ranges 14-29, 30
// words.
TEST(Block0Layout, WordPositionsForEachRackSize) {
  struct Case {
    int slots;
    Application app;
    int countWord, reservedWord, totalsWord, rangeWord, words;
  };
  const Case cases[] = {
      {8, Application::CANopen, 9, 11, 19, 20, 52}, {8, Application::DeviceNet, 9, 11, 19, 21, 53},
      {4, Application::CANopen, 7, 8, 12, 13, 29},  {4, Application::DeviceNet, 7, 8, 12, 14, 30},
      {2, Application::CANopen, 6, 7, 9, 10, 18},   {2, Application::DeviceNet, 6, 7, 9, 11, 19},
      {1, Application::CANopen, 6, 7, 8, 9, 13},    {1, Application::DeviceNet, 6, 7, 8, 10, 14},
  };
  for (const Case& c : cases) {
    const Block0Layout l = Block0LayoutFor(static_cast<std::uint8_t>(c.slots), c.app);
    const std::string where = std::to_string(c.slots) + " slots " + AppName(c.app);
    EXPECT_EQ(l.ModuleWords, 5) << where;
    EXPECT_EQ(l.CountWords, c.countWord) << where;
    EXPECT_EQ(l.ReservedWords, c.reservedWord) << where;
    EXPECT_EQ(l.TotalsWord, c.totalsWord) << where;
    EXPECT_EQ(l.RangeWords, c.rangeWord) << where;
    EXPECT_EQ(l.Words, c.words) << where;
    // Block0SizeFor is compared only for 4 and 8 slots; the smaller racks are checked through the
    // word positions alone.
    if (c.slots >= 4) {
      EXPECT_EQ(4 * l.Words, Block0SizeFor(static_cast<std::uint8_t>(c.slots), c.app)) << where;
    }
  }
}

TEST(Block0Image, HeaderArrangementAndTotalsWords) {
  SharedState state = ConfiguredRack(4, Application::DeviceNet);
  // Slot 3 is cleared and the rack identified again with other modules, so the header reflects
  // this arrangement rather than the configured one.
  state.Rack.SlotTable[3] = SlotRecord{};
  Identify(state, {"PX05", "SX132", "", "PX23"});
  state.Eeprom.Block1Size = 28;
  state.Eeprom.Block2Size = 100;
  state.Rack.BaudCode = 2;
  const std::vector<std::uint32_t> image = BuildBlock0Image(state, Application::DeviceNet, kWritten);
  // 30 words is the 4-slot DeviceNet size from the layout table.
  ASSERT_EQ(image.size(), 30u);
  // Low half: the block size in bytes, 30 words x 4 = 120; high half: the marker that the "bad
  // marker" and "size 0" header cases alter.
  EXPECT_EQ(image[0], 436u << 16 | 120u);
  EXPECT_EQ(image[1], 28u << 16 | 100u);
  // Byte 1 holds the application (1 here for DeviceNet), byte 0 the baud code 2 set above.
  EXPECT_EQ(image[2], 0x0102u);
  EXPECT_EQ(image[3], 2024u << 16 | 3u << 8 | 9u);
  // Hour, minute and second from kWritten in the three high bytes, the slot count 4 in the low
  // byte.
  EXPECT_EQ(image[4], 14u << 24 | 25u << 16 | 51u << 8 | 4u);
  EXPECT_EQ(image[5], (42u << 8 | 132u) << 16 | (82u << 8 | 6u));
  // Each slot takes a 16-bit half; the empty slot 2 gives 0xFF00 in the high half.
  EXPECT_EQ(image[6], 0xFF00u << 16 | (80u << 8 | 130u));
  EXPECT_EQ(image[7], 32u << 24 | 2u << 16 | 0u << 8 | 8u);
  for (int w = 8; w < 12; ++w) EXPECT_EQ(image[w], 0u) << w;
  // DI 2, AI 0, DO 2 + 1, AO 0; counters 8 + 32.
  EXPECT_EQ(image[12], 2u << 24 | 0u << 16 | 3u << 8 | 0u);
  // On DeviceNet the word after the totals holds the counter byte total in its top byte; the range
  // section starts one word later.
  EXPECT_EQ(image[13], 40u << 24);
}

TEST(Block0Image, CounterTotalKeepsItsLowByteOnly) {
  SharedState state;
  Identify(state, std::vector<std::string>(8, "PX23"));
  ASSERT_EQ(state.Rack.CounterByteCount, 256);
  const std::vector<std::uint32_t> image = BuildBlock0Image(state, Application::DeviceNet, kWritten);
  // Eight counter modules total 256 counter bytes; only the low byte is stored, so word T + 1 (19
  // + 1 for 8 slots) comes out all zero.
  EXPECT_EQ(image[20], 0u);  // T + 1: 256 does not fit the byte
}

TEST(Block0Image, RangeSectionHasTwoWordsPerSlotForCanopenAndFourForDeviceNet) {
  struct Case {
    Application app;
    int slots;
    int wordsPerSlot;
  };
  const Case cases[] = {{Application::CANopen, 4, 2},
                        {Application::CANopen, 8, 2},
                        {Application::DeviceNet, 4, 4},
                        {Application::DeviceNet, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AppName(c.app)) + ", " + std::to_string(c.slots) + " slots");
    SharedState state = ConfiguredRack(static_cast<std::uint8_t>(c.slots), c.app);
    const Block0Layout l = Block0LayoutFor(static_cast<std::uint8_t>(c.slots), c.app);
    const std::vector<std::uint32_t> image = BuildBlock0Image(state, c.app, kWritten);
    ASSERT_EQ(static_cast<int>(image.size()), Block0SizeFor(static_cast<std::uint8_t>(c.slots), c.app) / 4);
    for (int s = 0; s < c.slots; ++s) {
      const SlotRecord& r = state.Rack.SlotTable[s];
      for (int w = 0; w < c.wordsPerSlot; ++w) {
        // Word w of a slot packs channels 4w to 4w+3, channel 4w in the top byte.
        const auto code = [&](int ch) { return std::uint32_t{r.RangeCode[4 * w + ch]}; };
        EXPECT_EQ(image[l.RangeWords + c.wordsPerSlot * s + w],
                  code(0) << 24 | code(1) << 16 | code(2) << 8 | code(3))
            << r.ModelName << " slot " << s << " word " << w;
      }
    }
    // The rest of the section stays 0.
    for (std::size_t w = l.RangeWords + c.wordsPerSlot * c.slots; w < image.size(); ++w)
      EXPECT_EQ(image[w], 0u) << "word " << w;
  }
  // SX109 in slot 0 has ten channels; a CANopen image keeps eight.
  const SharedState state = ConfiguredRack(4, Application::CANopen);
  // Channel 8 has a nonzero code, so if it overflowed into the next slot's first word the check
  // below would see it.
  ASSERT_NE(state.Rack.SlotTable[0].RangeCode[8], 0);
  const std::vector<std::uint32_t> image = BuildBlock0Image(state, Application::CANopen, kWritten);
  const Block0Layout l = Block0LayoutFor(4, Application::CANopen);
  // RangeWords + 2 is the first word of slot 1 at two words per slot.
  EXPECT_EQ(image[l.RangeWords + 2] >> 24, state.Rack.SlotTable[1].RangeCode[0]);  // PX23, not SX109 channel 8
}

struct RoundTripCase {
  Application app;
  int slots;
};

std::ostream& operator<<(std::ostream& os, const RoundTripCase& c) {
  return os << AppName(c.app) << ", " << c.slots << " slots";
}

class Block0RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(Block0RoundTrip, ConnectGetsBackEveryRange) {
  const RoundTripCase& c = GetParam();
  SharedState written = ConfiguredRack(static_cast<std::uint8_t>(c.slots), c.app);
  SharedState read = ScannedRack(written);
  // 7 is no application value, so seeing it replaced proves the decoder read the stored
  // application from the header.
  read.Eeprom.StoredApplication = 7;
  read.Eeprom.Block0Image = BuildBlock0Image(written, c.app, kWritten);

  DecodeBlock0Header(read);
  // Decoding alone must not mark the image damaged; Usable is required only after the comparison.
  EXPECT_NE(read.Eeprom.Validity, ImageValidity::Damaged);
  const ModuleComparison comparison = CompareStoredModules(read);
  EXPECT_FALSE(comparison.ArrangementChanged);
  EXPECT_FALSE(comparison.NewModulesFound);
  ASSERT_EQ(read.Eeprom.Validity, ImageValidity::Usable);
  SettleStoredConfig(read, StoredConfigOutcome::Kept);

  EXPECT_EQ(read.Eeprom.StoredApplication, static_cast<int>(c.app));
  EXPECT_EQ(read.Eeprom.ConfigYear, 2024);
  EXPECT_EQ(read.Eeprom.ConfigMonth, 3);
  EXPECT_EQ(read.Eeprom.ConfigDay, 9);
  EXPECT_EQ(read.Eeprom.ConfigHour, 14);
  EXPECT_EQ(read.Eeprom.ConfigMinute, 25);
  EXPECT_EQ(read.Eeprom.ConfigSecond, 51);
  EXPECT_EQ(read.Eeprom.Block2Size, 12);
  // Channels kept in the image: 2 words x 4 on CANopen, 4 words x 4 on DeviceNet.
  const int kept = c.app == Application::CANopen ? 8 : 16;
  for (int s = 0; s < c.slots; ++s) {
    const SlotRecord& w = written.Rack.SlotTable[s];
    const SlotRecord& r = read.Rack.SlotTable[s];
    // Only modules with analog or counter channels carry ranges; for the others the loop runs zero
    // times.
    for (int ch = 0;
         ch < std::min<int>(w.ChannelCount, kept) && w.AiChannels + w.AoChannels + w.CounterChannels > 0;
         ++ch) {
      EXPECT_EQ(r.RangeIndex[ch], w.RangeIndex[ch]) << w.ModelName << " slot " << s << " channel " << ch;
      EXPECT_EQ(r.RangeCode[ch], w.RangeCode[ch]) << w.ModelName << " slot " << s << " channel " << ch;
      EXPECT_FLOAT_EQ(r.RangeSpan[ch], w.RangeSpan[ch]) << w.ModelName << " slot " << s << " channel " << ch;
    }
  }
  // The ten-channel thermocouple module keeps its last two channels on
  // DeviceNet; a CANopen image has no place for them, so they come back at
  // the first range of the list.
  const SlotRecord& w = written.Rack.SlotTable[0];
  const SlotRecord& r = read.Rack.SlotTable[0];
  // Guards the test itself: if channels 8 and 9 had equal indexes, the DeviceNet check below could
  // not tell them apart.
  EXPECT_NE(w.RangeIndex[9], w.RangeIndex[8]);
  for (int ch = 8; ch < 10; ++ch) {
    EXPECT_EQ(r.RangeIndex[ch], c.app == Application::CANopen ? 0 : w.RangeIndex[ch]) << ch;
    EXPECT_EQ(r.RangeCode[ch], c.app == Application::CANopen ? 0x00 : w.RangeCode[ch]) << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Block0Image, Block0RoundTrip,
    ::testing::Values(RoundTripCase{Application::CANopen, 1}, RoundTripCase{Application::CANopen, 2},
                      RoundTripCase{Application::CANopen, 4}, RoundTripCase{Application::CANopen, 8},
                      RoundTripCase{Application::DeviceNet, 1}, RoundTripCase{Application::DeviceNet, 2},
                      RoundTripCase{Application::DeviceNet, 4}, RoundTripCase{Application::DeviceNet, 8}));

// The image is written for DeviceNet but read with CANopen selected, so the decoder must place the
// range section from the stored application (totals + 2), not the selected one (totals + 1).
TEST(Block0Image, StoredLayerLocatesTheRangesWhateverLayerIsSelected) {
  SharedState written = ConfiguredRack(8, Application::DeviceNet);
  SharedState read = ScannedRack(written);
  LoadBaudRateText(read, Application::CANopen);
  read.Eeprom.Block0Image = BuildBlock0Image(written, Application::DeviceNet, kWritten);
  // 53 words cut to 52 drops only the last word, slot 7's channels 12-15, which is why slot 7 is
  // checked for four channels only.
  read.Eeprom.Block0Image.resize(Block0WordCount(8, Application::CANopen));  // Connect read the CANopen size
  DecodeBlock0Header(read);
  CompareStoredModules(read);
  SettleStoredConfig(read, StoredConfigOutcome::Kept);
  // All ten channels of slot 0 come back, including 8 and 9, which only a DeviceNet image holds.
  for (int ch = 0; ch < 10; ++ch)
    EXPECT_EQ(read.Rack.SlotTable[0].RangeCode[ch], written.Rack.SlotTable[0].RangeCode[ch]) << ch;
  for (int ch = 0; ch < 4; ++ch)
    EXPECT_EQ(read.Rack.SlotTable[7].RangeCode[ch], written.Rack.SlotTable[7].RangeCode[ch]) << ch;
}

struct HeaderCase {
  const char* what;
  void (*damage)(std::vector<std::uint32_t>&);
  bool invalid;
  // Whether Validity must end Damaged; otherwise it must end Usable.
  int storedApplication;  // after decoding; 7 = untouched
};

std::ostream& operator<<(std::ostream& os, const HeaderCase& c) {
  return os << c.what;
}

class Block0Header : public ::testing::TestWithParam<HeaderCase> {};

// An 8-slot CANopen image is built intact and then altered by the case's function before decoding;
// StoredApplication starts at 7 so each case also shows whether decoding got as far as reading it.
TEST_P(Block0Header, ChecksMarkTheImageInvalid) {
  const HeaderCase& c = GetParam();
  SharedState written = ConfiguredRack(8, Application::CANopen);
  SharedState read = ScannedRack(written);
  read.Eeprom.StoredApplication = 7;
  read.Eeprom.Block0Image = BuildBlock0Image(written, Application::CANopen, kWritten);
  c.damage(read.Eeprom.Block0Image);
  DecodeBlock0Header(read);
  CompareStoredModules(read);
  EXPECT_EQ((read.Eeprom.Validity == ImageValidity::Damaged), c.invalid);
  // Each case must end either Damaged or Usable, never in a third state.
  EXPECT_EQ((read.Eeprom.Validity == ImageValidity::Usable ? 1 : 0), c.invalid ? 0 : 1);
  EXPECT_EQ(read.Eeprom.StoredApplication, c.storedApplication);
}

// Replaces byte b (0 the lowest) of the word by the low byte of value. Example: SetByte(w, 1, 3)
// turns 0x0102 into 0x0302.
void SetByte(std::uint32_t& word, int b, std::uint32_t value) {
  word = (word & ~(0xFFu << (8 * b))) | (value & 0xFF) << (8 * b);
}

INSTANTIATE_TEST_SUITE_P(Block0Image, Block0Header,
                         ::testing::Values(HeaderCase{"intact", [](std::vector<std::uint32_t>&) {}, false, 0},
                                           HeaderCase{"all zero",
                                                      [](std::vector<std::uint32_t>& i) {
                                                        std::fill(i.begin(), i.end(), 0u);
                                                      },
                                                      true, 7},
                                           HeaderCase{"all ones",
                                                      [](std::vector<std::uint32_t>& i) {
                                                        // All ones invalidates the image but still leaves
                                                        // 255 in StoredApplication, unlike all zero, where
                                                        // it stays 7.
                                                        std::fill(i.begin(), i.end(), 0xFFFFFFFFu);
                                                      },
                                                      true, 255},
                                           HeaderCase{"bad marker",
                                                      [](std::vector<std::uint32_t>& i) {
                                                        i[0] = 435u << 16 | 208u;
                                                      },
                                                      true, 0},
                                           HeaderCase{
                                               "size 0",
                                               [](std::vector<std::uint32_t>& i) { i[0] = 436u << 16; }, true,
                                               0},
                                           HeaderCase{
                                               "application 3",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[2], 1, 3); },
                                               true, 3},
                                           HeaderCase{
                                               "application 2",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[2], 1, 2); },
                                               false, 2},
                                           HeaderCase{"year 40000",
                                                      [](std::vector<std::uint32_t>& i) {
                                                        // The year is the top 16 bits of word 3; 40000 fits
                                                        // the field but is rejected as a date.
                                                        i[3] = 40000u << 16 | (i[3] & 0xFFFF);
                                                      },
                                                      true, 0},
                                           HeaderCase{
                                               "month 13",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[3], 1, 13); },
                                               true, 0},
                                           HeaderCase{
                                               "day 32",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[3], 0, 32); },
                                               true, 0},
                                           HeaderCase{"hour 24 minute 60 second 60",
                                                      [](std::vector<std::uint32_t>& i) {
                                                        // These expectations set the accepted bounds: hour
                                                        // up to 24 and minute and second up to 60 pass, 25
                                                        // and 61 fail.
                                                        SetByte(i[4], 3, 24);
                                                        SetByte(i[4], 2, 60);
                                                        SetByte(i[4], 1, 60);
                                                      },
                                                      false, 0},
                                           HeaderCase{
                                               "hour 25",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[4], 3, 25); },
                                               true, 0},
                                           HeaderCase{
                                               "minute 61",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[4], 2, 61); },
                                               true, 0},
                                           HeaderCase{
                                               "second 61",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[4], 1, 61); },
                                               true, 0},
                                           HeaderCase{
                                               "four slots stored",
                                               [](std::vector<std::uint32_t>& i) { SetByte(i[4], 0, 4); },
                                               true, 0}));

// long0: major in byte 1, minor in byte 0, the high half ignored (0xABCD in the first row). long4:
// year in the high half, month in byte 1, day in byte 0. An out-of-range month or day is cleared
// to 0 and marks the image Damaged; all ones reads the year as -1.
TEST(Block0Firmware, VersionAndDateWithOutOfRangeFieldsCleared) {
  struct Case {
    std::uint32_t long0, long4;
    int major, minor, year, month, day;
    bool invalid;
  };
  const Case cases[] = {
      {0xABCD0102u, 2007u << 16 | 11u << 8 | 5u, 1, 2, 2007, 11, 5, false},
      {0x00000310u, 2007u << 16 | 13u << 8 | 5u, 3, 16, 2007, 0, 5, true},
      {0x00000310u, 2007u << 16 | 12u << 8 | 32u, 3, 16, 2007, 12, 0, true},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 255, 255, -1, 0, 0, true},
  };
  for (const Case& c : cases) {
    SharedState state;
    DecodeFirmwareWords(state, c.long0, c.long4);
    EXPECT_EQ(state.Rack.FirmwareMajor, c.major) << std::hex << c.long0 << " " << c.long4;
    EXPECT_EQ(state.Rack.FirmwareMinor, c.minor) << std::hex << c.long0 << " " << c.long4;
    EXPECT_EQ(state.Rack.FirmwareYear, c.year) << std::hex << c.long0 << " " << c.long4;
    EXPECT_EQ(state.Rack.FirmwareMonth, c.month) << std::hex << c.long0 << " " << c.long4;
    EXPECT_EQ(state.Rack.FirmwareDay, c.day) << std::hex << c.long0 << " " << c.long4;
    EXPECT_EQ((state.Eeprom.Validity == ImageValidity::Damaged), c.invalid) << std::hex << c.long0 << " " << c.long4;
  }
}

// "changed" means a stored module was removed or replaced; "added" means a slot empty in the image
// now holds a module, and only those slots end marked new. Validity is Usable only when nothing
// changed.
TEST(Block0Compare, NewAndRemovedModules) {
  struct Case {
    const char* what;
    std::vector<std::string> stored, found;
    bool changed, added;
    std::vector<bool> isNew;
  };
  // One case a row.
  // clang-format off
  const Case cases[] = {
      {"same", {"PX01", "", "SX101", "PX05"}, {"PX01", "", "SX101", "PX05"}, false, false, {false, false, false, false}},
      {"added", {"PX01", "", "SX101", ""}, {"PX01", "SX115", "SX101", "PX05"}, false, true, {false, true, false, true}},
      {"removed", {"PX01", "SX101", "", ""}, {"PX01", "", "", ""}, true, false, {false, false, false, false}},
      {"replaced", {"PX01", "SX101", "", ""}, {"PX01", "SX102", "", ""}, true, false, {false, false, false, false}},
      // The comparison stops at the first change; a later addition is not marked.
      {"stops", {"PX01", "SX101", "", ""}, {"PX02", "SX101", "", "PX05"}, true, false, {false, false, false, false}},
      {"added then changed", {"", "SX101", "", ""}, {"PX01", "SX103", "", ""}, true, true, {true, false, false, false}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SharedState written;
    Identify(written, c.stored);
    SharedState read;
    Identify(read, c.found);
    read.Eeprom.Block0Image = BuildBlock0Image(written, Application::CANopen, kWritten);
    // Starting every flag at true checks that the comparison clears the slots that are not new,
    // not merely sets the new ones.
    read.Rack.SlotIsNew.fill(true);
    DecodeBlock0Header(read);
    const ModuleComparison result = CompareStoredModules(read);
    EXPECT_EQ(result.ArrangementChanged, c.changed) << c.what;
    EXPECT_EQ(result.NewModulesFound, c.added) << c.what;
    EXPECT_EQ((read.Eeprom.Validity == ImageValidity::Usable ? 1 : 0), c.changed ? 0 : 1) << c.what;
    for (int s = 0; s < 4; ++s) EXPECT_EQ(read.Rack.SlotIsNew[s], c.isNew[s]) << c.what << " slot " << s;
  }
}

// Slot 2 is written as empty, and the scan finds SX102 there, so it is new; after Kept it must
// take its first range while slot 3 keeps its stored one.
TEST(Block0Settle, NewSlotStartsFromTheFirstRangeOthersKeepTheirs) {
  SharedState written = ConfiguredRack(4, Application::CANopen);
  written.Rack.SlotTable[2] = SlotRecord{};
  // ModuleCode 255 is set by hand so that the image records slot 2 as empty.
  written.Rack.SlotTable[2].ModuleCode = 255;
  SharedState read = ScannedRack(ConfiguredRack(4, Application::CANopen));
  read.Eeprom.Block0Image = BuildBlock0Image(written, Application::CANopen, kWritten);
  DecodeBlock0Header(read);
  const ModuleComparison result = CompareStoredModules(read);
  ASSERT_TRUE(result.NewModulesFound);
  ASSERT_TRUE(read.Rack.SlotIsNew[2]);
  SettleStoredConfig(read, StoredConfigOutcome::Kept);
  for (int ch = 0; ch < 7; ++ch) {
    EXPECT_EQ(read.Rack.SlotTable[2].RangeIndex[ch], 0) << ch;
    // 0x20 is the code of the first range in SX102's list, index 0.
    EXPECT_EQ(read.Rack.SlotTable[2].RangeCode[ch], 0x20) << ch;
  }
  EXPECT_EQ(read.Rack.SlotTable[3].RangeCode[0], written.Rack.SlotTable[3].RangeCode[0]);
}

// Both outcomes reset analog ranges to each module's first range and set Block2Size to 0; only
// Invalid also clears the stored date and time, which Discarded leaves as found.
TEST(Block0Settle, InvalidOrDiscardedImageResetsAnalogRanges) {
  for (StoredConfigOutcome outcome : {StoredConfigOutcome::Invalid, StoredConfigOutcome::Discarded}) {
    SharedState state = ConfiguredRack(4, Application::CANopen);
    state.Eeprom.ConfigYear = 2020;
    state.Eeprom.ConfigSecond = 5;
    state.Eeprom.Block2Size = 40;
    SettleStoredConfig(state, outcome);
    const bool invalid = outcome == StoredConfigOutcome::Invalid;
    EXPECT_EQ(state.Eeprom.ConfigYear, invalid ? 0 : 2020);
    EXPECT_EQ(state.Eeprom.ConfigSecond, invalid ? 0 : 5);
    EXPECT_EQ(state.Eeprom.Block2Size, 0);
    EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[0], 0x00);  // SX109 first range
    // PX23 is a counter module, yet its ranges are reset together with the analog inputs.
    EXPECT_EQ(state.Rack.SlotTable[1].RangeCode[0], 0x00);  // PX23 counts as analog input
    EXPECT_EQ(state.Rack.SlotTable[3].RangeCode[0], 0x30);  // SX113
    EXPECT_EQ(state.Rack.SlotTable[2].RangeIndex[7], 0);
  }
}

// Expected block 1 sizes in bytes for each outcome and each count of DO and AO bytes; 28 is the
// smallest. Kept gives a different size from Invalid only when there are AO bytes, and Discarded
// falls back to 28 when the stored application is 1.
TEST(Block0Settle, Block1SizeForEachOutcome) {
  struct Case {
    int doBytes, aoBytes, storedApplication;
    int invalid, discarded, kept;
  };
  const Case cases[] = {
      {0, 0, 0, 28, 28, 28},  {5, 0, 0, 28, 28, 28},  {4, 8, 0, 36, 36, 28},
      {8, 16, 0, 60, 60, 48}, {8, 16, 1, 60, 28, 48}, {1, 0, 1, 28, 28, 28},
  };
  for (const Case& c : cases) {
    SharedState state;
    state.Rack.DoByteCount = static_cast<std::uint16_t>(c.doBytes);
    state.Rack.AoByteCount = static_cast<std::uint16_t>(c.aoBytes);
    state.Eeprom.StoredApplication = static_cast<std::uint8_t>(c.storedApplication);
    const std::string where = "DO " + std::to_string(c.doBytes) + " AO " + std::to_string(c.aoBytes) +
                              " stored " + std::to_string(c.storedApplication);
    EXPECT_EQ(Block1SizeAfterConnect(state, StoredConfigOutcome::Invalid), c.invalid) << where;
    EXPECT_EQ(Block1SizeAfterConnect(state, StoredConfigOutcome::Discarded), c.discarded) << where;
    EXPECT_EQ(Block1SizeAfterConnect(state, StoredConfigOutcome::Kept), c.kept) << where;
  }
}

}  // namespace
}  // namespace fieldset
