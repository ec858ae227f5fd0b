/*
 * Exercises the parameter page for node protection and the sync window. ValidateCanopenParameters
 * parses four text boxes into a CanopenParameterCheck, and ApplyCanopenParameters copies an
 * accepted check into the shared state. LoadCanopenParameters fills both the state and a view of
 * box texts from the stored block 2 image, and BuildCanopenBlock2Image packs the state back into
 * three words. The heartbeat choice decides which protocol's values are validated and stored; the
 * other protocol's values are kept on apply and zeroed on load. The last test stores an image and
 * loads it back to show both directions agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canopen/CanopenParameters.h"

namespace fieldset {
namespace {

// One input set per row: the protocol choice, the four box texts, the expected message, and the
// values expected when that message is empty.
struct ValidationCase {
  bool heartbeat;
  const char* heartbeatText;
  const char* guardText;
  const char* lifeText;
  const char* windowText;
  const char* message;  // "" when accepted
  std::uint32_t heartbeatTime = 0;
  std::uint32_t guardTime = 0;
  std::uint8_t life = 0;
  double window = 0;
};

TEST(CanopenParameters, FinishValidatesTheChosenProtocolOnly) {
  // Limits are 0..65535 for heartbeat and guard times, 0..255 for the life factor and
  // 0..4294967295 for the window. Text is read as a leading number, so 12ms gives 12 and 1e3 gives
  // 1000, halves round to even (1001.5 to 1002, life 2.5 to 2), and text with no number reads as
  // 0. Guard is checked before life, and the window is checked under either protocol.
  const ValidationCase cases[] = {
      {true, "65535", "0", "0", "0", "", 65535},
      {true, "65536", "0", "0", "0", "Consumer Heartbeat Time is overflow"},
      {true, "-1", "0", "0", "0", "Consumer Heartbeat Time is overflow"},
      {true, "1000", "70000", "300", "0", "", 1000},  // guarding boxes are not read
      {true, "1000.5", "0", "0", "0", "", 1000},      // halves to even
      {true, "1001.5", "0", "0", "0", "", 1002},
      {true, "", "0", "0", "0", "", 0},  // unreadable counts as 0
      {true, "abc", "0", "0", "0", "", 0},
      {false, "99999", "65535", "255", "0", "", 0, 65535, 255},
      {false, "0", "65536", "256", "0", "Guard Time is overflow"},  // the first failure is shown
      {false, "0", "100", "256", "0", "Life factor is overflow"},
      {false, "0", "12ms", " 2.5", "0", "", 0, 12, 2},
      {false, "0", "0", "0", "4294967295", "", 0, 0, 0, 4294967295.0},
      {false, "0", "0", "0", "4294967296", "Synchronous Window Length is overflow"},
      {true, "0", "0", "0", "-3", "Synchronous Window Length is overflow"},
      {false, "0", "0", "0", "1e3", "", 0, 0, 0, 1000},
      {false, "0", "0", "0", "12.75", "", 0, 0, 0, 12.75},  // passed on as entered
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.heartbeat ? "heartbeat " : "guarding ") + "[" + c.heartbeatText +
                              "] [" + c.guardText + "] [" + c.lifeText + "] [" + c.windowText + "]";
    // The fifth field chooses heartbeat and the sixth sets the time stamp option, matching flag
    // bits 2 and 3 in the next tests.
    const CanopenParameterCheck check = ValidateCanopenParameters(
        {c.heartbeatText, c.guardText, c.lifeText, c.windowText, c.heartbeat, false});
    EXPECT_EQ(check.Message, c.message) << label;
    // Values are compared only for accepted checks; a refused check's fields are not examined.
    if (!check.Ok()) continue;
    EXPECT_EQ(check.HeartbeatTime, c.heartbeatTime) << label;
    EXPECT_EQ(check.GuardTime, c.guardTime) << label;
    EXPECT_EQ(check.LifeTimeFactor, c.life) << label;
    EXPECT_DOUBLE_EQ(check.SyncWindowLength, c.window) << label;
  }
}

TEST(CanopenParameters, AcceptedValuesGoIntoTheState) {
  SharedState state;
  state.Canopen.GuardTime = 200;
  state.Canopen.LifeTimeFactor = 3;
  state.Settings.UserDefinedFlags = 0x03;
  // Heartbeat and time stamp set flag bits 2 and 3 on top of the existing 0x03, giving 0x0F. The
  // 9s typed into the guard and life boxes are ignored because heartbeat is chosen.
  ApplyCanopenParameters(state, ValidateCanopenParameters({"1000", "9", "9", "250", true, true}));
  EXPECT_EQ(state.Canopen.HeartbeatTime, 1000u);
  EXPECT_EQ(state.Canopen.GuardTime, 200u);  // the protocol not chosen keeps its values
  EXPECT_EQ(state.Canopen.LifeTimeFactor, 3);
  EXPECT_EQ(state.Canopen.SyncWindowLength, 250);
  EXPECT_EQ(state.Settings.UserDefinedFlags, 0x0F);

  // A guard time of 70000 exceeds 65535, so the check is refused and Apply leaves both values and
  // flags untouched.
  ApplyCanopenParameters(state, ValidateCanopenParameters({"0", "70000", "1", "1", false, false}));
  EXPECT_EQ(state.Canopen.GuardTime, 200u) << "a refused check changes nothing";
  EXPECT_EQ(state.Settings.UserDefinedFlags, 0x0F);
}

// Block 2 word 0 packs the flags in bits 24-31, a 16-bit time in bits 8-23 and the life factor in
// bits 0-7. Word 1 holds the sync window, and word 2 holds the PDO counts.
struct LoadCase {
  const char* name;
  std::uint8_t valid;
  std::vector<std::uint32_t> block2;
  bool heartbeat;
  bool timeStamp;
  std::uint8_t flags;
  std::uint32_t heartbeatTime, guardTime;
  std::uint8_t life;
  double window;
  const char* texts;  // heartbeat / guard / life / window boxes
};

TEST(CanopenParameters, WindowLoadReadsBlockTwo) {
  // 0x0C03E800 gives flags 0x0C (heartbeat and time stamp) and time 0x03E8 = 1000, read as
  // heartbeat time. 0x0001F403 gives flags 0 and time 0x01F4 = 500, read as guard time with life
  // 3. An unusable image, or one shorter than three words, sets the flags and all four values to
  // zero.
  const LoadCase cases[] = {
      {"heartbeat 1000 with time stamp",
       1,
       {0x0C03E800, 4000, 0x04040000},
       true,
       true,
       0x0C,
       1000,
       0,
       0,
       4000,
       "1000/0/0/4000"},
      {"guarding 500 x 3",
       1,
       {0x0001F403, 0xFFFFFFFF, 0},
       false,
       false,
       0x00,
       0,
       500,
       3,
       4294967295.0,
       "0/500/3/4294967295"},
      {"no stored configuration", 0, {0x0C03E800, 4000, 0}, false, false, 0, 0, 0, 0, 0, "0/0/0/0"},
      {"stored image shorter than 3 words", 1, {}, false, false, 0, 0, 0, 0, 0, "0/0/0/0"},
  };
  for (const auto& c : cases) {
    SharedState state;
    // Seeding 77 and 0xFF shows that load overwrites these fields, including those of the protocol
    // not chosen.
    state.Canopen.HeartbeatTime = 77;
    state.Canopen.GuardTime = 77;
    state.Canopen.LifeTimeFactor = 77;
    state.Canopen.SyncWindowLength = 77;
    state.Settings.UserDefinedFlags = 0xFF;
    state.Eeprom.Validity = c.valid == 1 ? ImageValidity::Usable : ImageValidity::NotUsed;
    state.Eeprom.Block2Image = c.block2;
    const CanopenParameterView view = LoadCanopenParameters(state);
    EXPECT_EQ(view.Heartbeat, c.heartbeat) << c.name;
    EXPECT_EQ(view.TimeStamp, c.timeStamp) << c.name;
    EXPECT_EQ(state.Settings.UserDefinedFlags, c.flags) << c.name;
    EXPECT_EQ(state.Canopen.HeartbeatTime, c.heartbeatTime) << c.name;
    EXPECT_EQ(state.Canopen.GuardTime, c.guardTime) << c.name;
    EXPECT_EQ(state.Canopen.LifeTimeFactor, c.life) << c.name;
    EXPECT_DOUBLE_EQ(state.Canopen.SyncWindowLength, c.window) << c.name;
    EXPECT_EQ(
        view.HeartbeatText + "/" + view.GuardTimeText + "/" + view.LifeFactorText + "/" + view.SyncWindowText,
        c.texts)
        << c.name;
  }
}

TEST(CanopenParameters, BlockTwoImage) {
  SharedState state;
  state.Settings.UserDefinedFlags = 0x0F;  // bits 0 and 1 never reach the image
  state.Canopen.HeartbeatTime = 65535;
  state.Canopen.GuardTime = 100;
  state.Canopen.LifeTimeFactor = 3;
  state.Canopen.SyncWindowLength = 4294967295.0;
  state.Settings.RxPdoCount = 6;
  state.Settings.TxPdoCount = 4;
  // Word 0 is 0x0C << 24 | 65535 << 8; the life factor is left out in heartbeat mode. Word 2 puts
  // RxPdoCount 6 in the top byte and TxPdoCount 4 in the next.
  EXPECT_EQ(BuildCanopenBlock2Image(state), (std::vector<std::uint32_t>{0x0CFFFF00, 0xFFFFFFFF, 0x06040000}));

  state.Settings.UserDefinedFlags = 0x00;
  state.Canopen.SyncWindowLength = 12.5;  // a fractional window is stored as the nearest whole, halves to even
  // With flags 0 the guarding values are stored: 100 = 0x64 in the time field and 3 in the low
  // byte.
  EXPECT_EQ(BuildCanopenBlock2Image(state), (std::vector<std::uint32_t>{0x00006403, 12, 0x06040000}));

  // What the finish stores, the next window load reads back.
  state.Settings.UserDefinedFlags = 0x08;
  // Flags 0x08 means time stamp without heartbeat, so the round trip carries guard time and life
  // factor.
  state.Canopen.SyncWindowLength = 1000;
  SharedState next;
  next.Eeprom.Validity = ImageValidity::Usable;
  next.Eeprom.Block2Image = BuildCanopenBlock2Image(state);
  const CanopenParameterView view = LoadCanopenParameters(next);
  EXPECT_FALSE(view.Heartbeat);
  EXPECT_TRUE(view.TimeStamp);
  EXPECT_EQ(next.Canopen.GuardTime, 100u);
  EXPECT_EQ(next.Canopen.LifeTimeFactor, 3);
  EXPECT_EQ(next.Canopen.SyncWindowLength, 1000);
}

}  // namespace
}  // namespace fieldset
