/*
 * Drives the offline rack setup without a window. OpenedWindow repeats the opening sequence,
 * ApplyOfflineChoice records a pending module per slot, and SaveOfflineSetting checks the node id
 * text and baud index before it identifies every slot and builds the rack summary. Until a save
 * succeeds, chosen modules sit in SlotTable only as pending names and no input block exists. A
 * refused save returns a warning and leaves the state as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/OfflineSetting.h"

namespace fieldset {
namespace {

// The order mirrors the window: the baud texts depend on the application, the reset sets SlotCount
// to 1, and only then is the wanted count chosen.
SharedState OpenedWindow(Application application, std::uint8_t slotCount) {
  SharedState state;
  LoadBaudRateText(state, application);
  ResetForOfflineSetting(state);
  ChooseOfflineSlotCount(state, slotCount);
  return state;
}

TEST(OfflineSetting, ModuleListOrder) {
  const std::vector<std::string> list = OfflineModuleList();
  // The list is None, then PX01 to PX23 with two-digit numbers, then the serial models in the
  // fixed order below, which is not numeric (SX105 and SX106 come before SX104) and leaves out
  // names such as SX108 and SX111.
  ASSERT_EQ(list.size(), 1u + 23u + 29u);
  EXPECT_EQ(list[0], "None");
  for (int i = 1; i <= 23; ++i) EXPECT_EQ(list[i], (i < 10 ? "PX0" : "PX") + std::to_string(i)) << i;
  const std::vector<std::string> serial{
      "SX101", "SX102", "SX103", "SX105", "SX106", "SX104", "SX107", "SX109", "SX110", "SX112",
      "SX113", "SX114", "SX115", "SX116", "SX118", "SX119", "SX120", "SX121", "SX122", "SX123",
      "SX124", "SX125", "SX126", "SX127", "SX128", "SX129", "SX130", "SX131", "SX132"};
  EXPECT_EQ(std::vector<std::string>(list.begin() + 24, list.end()), serial);
  EXPECT_EQ(SerialModuleChoices(), serial);
  // ParallelModuleChoices holds one entry more than the 23 PX names in the list.
  EXPECT_EQ(ParallelModuleChoices().size(), 24u);
}

TEST(OfflineSetting, BaudChoicesFollowTheApplication) {
  SharedState state;
  LoadBaudRateText(state, Application::CANopen);
  const std::vector<std::string> canopen = OfflineBaudChoices(state);
  EXPECT_EQ(canopen,
            (std::vector<std::string>{"    10   Kbps", "    20   Kbps", "    50   Kbps", "  125   Kbps",
                                      "  250   Kbps", "  500   Kbps", "  800   Kbps", "1000   Kbps"}));
  // Switching to DeviceNet leaves the CANopen texts behind the first three.
  LoadBaudRateText(state, Application::DeviceNet);
  EXPECT_EQ(OfflineBaudChoices(state),
            (std::vector<std::string>{"  125   Kbps", "  250   Kbps", "  500   Kbps"}));
}

// An applied choice is only pending: PX06 is held as ModelName 48 with KindText PX, SX113 keeps
// its name and gets default RangeIndex values such as 0x33 on channel 3, and no input block exists
// before the save. Applying None empties both names.
TEST(OfflineSetting, AppliedModuleIsPendingUntilTheSave) {
  SharedState state = OpenedWindow(Application::CANopen, 2);
  ApplyOfflineChoice(state, 0, "PX06");
  ApplyOfflineChoice(state, 1, "SX113");
  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "48");
  EXPECT_EQ(state.Rack.SlotTable[0].KindText, "PX");
  EXPECT_EQ(state.Rack.SlotTable[1].ModelName, "SX113");
  EXPECT_EQ(state.Rack.SlotTable[1].KindText, "SX");
  EXPECT_EQ(state.Rack.SlotTable[1].RangeIndex[3], 0x33);
  EXPECT_EQ(state.Rack.InputBlockCount, 0);

  ApplyOfflineChoice(state, 1, "None");
  EXPECT_EQ(state.Rack.SlotTable[1].ModelName, "");
  EXPECT_EQ(state.Rack.SlotTable[1].KindText, "");
}

struct ValidationCase {
  Application application;
  const char* nodeId;
  int baud;
  const char* message;  // empty: saved
};

std::ostream& operator<<(std::ostream& os, const ValidationCase& c) {
  return os << (c.application == Application::CANopen ? "CANopen" : "DeviceNet") << " node '" << c.nodeId
            << "' baud " << c.baud;
}

class OfflineValidation : public ::testing::TestWithParam<ValidationCase> {};

// NodeId 99 and the pending PX01, held as ModelName 03, are markers: a refused save must leave
// both, keep RackKnown false and build no blocks.
TEST_P(OfflineValidation, RefusesInOrderAndChangesNothing) {
  const ValidationCase& c = GetParam();
  SharedState state = OpenedWindow(c.application, 1);
  state.Rack.NodeId = 99;
  ApplyOfflineChoice(state, 0, "PX01");
  const OfflineSaveResult result = SaveOfflineSetting(state, c.nodeId, c.baud);
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(result.Saved);
    EXPECT_TRUE(state.Rack.RackKnown);
    return;
  }
  EXPECT_FALSE(result.Saved);
  EXPECT_EQ(result.Message, c.message);
  EXPECT_EQ(result.Title, "Warning");
  EXPECT_FALSE(state.Rack.RackKnown);
  EXPECT_EQ(state.Rack.NodeId, 99);
  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "03");  // still the pending choice
  EXPECT_EQ(state.Rack.InputBlockCount, 0);
}

constexpr Application CO = Application::CANopen;
constexpr Application DN = Application::DeviceNet;

// The rows fix the order of checks: the range test comes first, so 200 and 127.5 both get the
// range message while 1.5 gets the whole-number one; the node id is checked before the baud; blank
// or space-only text counts as not set; a sign or trailing letters are refused; spaces around a
// number are accepted. Baud index 3 is refused for DeviceNet, whose list has three entries.
INSTANTIATE_TEST_SUITE_P(
    OfflineSetting, OfflineValidation,
    ::testing::Values(ValidationCase{CO, "128", 0, "CANopen Node ID can't more then 127 !"},
                      ValidationCase{DN, "64", 0, "DeviceNet Node ID can't more then 63 !"},
                      ValidationCase{CO, "200", -1, "CANopen Node ID can't more then 127 !"},
                      ValidationCase{CO, "127.5", 0, "CANopen Node ID can't more then 127 !"},
                      ValidationCase{CO, "", -1, "CAN Node ID does not set!"},
                      ValidationCase{DN, "  ", 0, "CAN Node ID does not set!"},
                      ValidationCase{CO, "5", -1, "CAN Baudrate does not set!"},
                      ValidationCase{DN, "5", 3, "CAN Baudrate does not set!"},
                      ValidationCase{CO, "abc", -1, "CAN Node ID must be a whole number from 0 to 127 !"},
                      ValidationCase{CO, "1.5", 0, "CAN Node ID must be a whole number from 0 to 127 !"},
                      ValidationCase{CO, "-3", 0, "CAN Node ID must be a whole number from 0 to 127 !"},
                      ValidationCase{DN, "12x", 0, "CAN Node ID must be a whole number from 0 to 63 !"},
                      ValidationCase{DN, "+7", 0, "CAN Node ID must be a whole number from 0 to 63 !"},
                      ValidationCase{CO, "127", 7, ""}, ValidationCase{DN, "63", 2, ""},
                      ValidationCase{DN, " 0 ", 0, ""}));

// True only when all four fields match.
bool SameBlock(const IoBlock& b, int slot, int kind, int channels, int size) {
  return b.Slot == slot && b.Kind == kind && b.Channels == channels && b.Size == size;
}

// A four-slot DeviceNet save: slot 2 set to None and slot 3 never chosen both become ModuleCode
// 255 with an empty label, PX05 and SX101 add input blocks in slot order, and PX05 alone adds an
// output block.
TEST(OfflineSetting, SaveIdentifiesEverySlotOnce) {
  SharedState state = OpenedWindow(Application::DeviceNet, 4);
  state.Eeprom.Validity = ImageValidity::Usable;  // left from an earlier Connect to a real controller
  ApplyOfflineChoice(state, 0, "PX05");
  ApplyOfflineChoice(state, 1, "SX101");
  ApplyOfflineChoice(state, 2, "None");
  const OfflineSaveResult result = SaveOfflineSetting(state, "12", 1);
  ASSERT_TRUE(result.Saved);

  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "PX05");
  EXPECT_EQ(state.Rack.SlotTable[1].ModelName, "SX101");
  EXPECT_EQ(state.Rack.SlotTable[2].ModuleCode, 255);
  EXPECT_EQ(state.Rack.SlotTable[3].ModuleCode, 255);
  EXPECT_EQ(state.Rack.SlotLabel[0], "PX05");
  EXPECT_EQ(state.Rack.SlotLabel[2], "");
  ASSERT_EQ(state.Rack.InputBlockCount, 2);
  EXPECT_TRUE(SameBlock(state.Rack.InputBlocks[0], 0, 0, 16, 2));
  EXPECT_TRUE(SameBlock(state.Rack.InputBlocks[1], 1, 1, 4, 4));
  ASSERT_EQ(state.Rack.OutputBlockCount, 1);
  EXPECT_TRUE(SameBlock(state.Rack.OutputBlocks[0], 0, 0, 16, 2));
  for (int ch = 0; ch < 4; ++ch) {
    // The saved SX101 channels use list position 0 with code 0x20.
    EXPECT_EQ(state.Rack.SlotTable[1].RangeIndex[ch], 0) << ch;
    EXPECT_EQ(state.Rack.SlotTable[1].RangeCode[ch], 0x20) << ch;
  }
  EXPECT_EQ(state.Rack.NodeId, 12);
  // The baud argument is stored as BaudCode unchanged.
  EXPECT_EQ(state.Rack.BaudCode, 1);
  EXPECT_EQ(state.Rack.FirmwareYear, 2004);
  EXPECT_EQ(state.Rack.FirmwareMonth, 10);
  EXPECT_EQ(state.Rack.FirmwareDay, 7);
  EXPECT_TRUE(state.Rack.RackKnown);
  EXPECT_FALSE(state.Rack.RangesAreListIndices);
  // The save changes the EEPROM image validity, so an image left from a connection is no longer
  // marked Usable.
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
}

// Default positions and codes per channel after a save, with ChannelCount matching each row's
// length. Position and code agree for some families (SX107, 5 and 5) and differ for others (SX104,
// 0 and 0x1B).
TEST(OfflineSetting, DefaultRangesOfEachModule) {
  struct Case {
    const char* model;
    std::vector<int> positions;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"PX23", {3, 3, 3, 3, 0, 0, 0, 0}, {3, 3, 3, 3, 0, 0, 0, 0}},
      {"SX107", {5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5}},
      {"SX109", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
      {"SX104", {0, 0, 0, 0, 0, 0, 0, 0}, {0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B}},
      {"SX106", {0, 0, 0, 0, 0, 0, 0, 0}, {7, 7, 7, 7, 7, 7, 7, 7}},
      {"SX112", {2, 2}, {2, 2}},
      {"SX113", {3, 3, 3, 3}, {0x33, 0x33, 0x33, 0x33}},
      {"SX132", {0, 0}, {0x50, 0x50}},
      {"PX02", {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SharedState state = OpenedWindow(Application::CANopen, 1);
    ApplyOfflineChoice(state, 0, c.model);
    ASSERT_TRUE(SaveOfflineSetting(state, "1", 0).Saved) << c.model;
    const SlotRecord& r = state.Rack.SlotTable[0];
    ASSERT_EQ(r.ChannelCount, c.positions.size()) << c.model;
    for (std::size_t ch = 0; ch < c.positions.size(); ++ch) {
      EXPECT_EQ(r.RangeIndex[ch], c.positions[ch]) << c.model << " channel " << ch;
      EXPECT_EQ(r.RangeCode[ch], c.codes[ch]) << c.model << " channel " << ch;
    }
  }
}

// Applying SX103 and then PX23 to one slot must not leave SX103's values on PX23's channels 4 to
// 7.
TEST(OfflineSetting, AnEarlierChoiceLeavesNoRangesBehind) {
  SharedState state = OpenedWindow(Application::CANopen, 1);
  ApplyOfflineChoice(state, 0, "SX103");
  ApplyOfflineChoice(state, 0, "PX23");
  ASSERT_TRUE(SaveOfflineSetting(state, "1", 0).Saved);
  for (int ch = 4; ch < 8; ++ch) EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[ch], 0) << ch;  // Dir/Pulse
}

// SX110, which the catalogue cannot identify, is saved as an empty slot with type 0 and no names;
// SX111 is kept, gets the no-list code 0x40 and makes the only input block.
TEST(OfflineSetting, UnidentifiableModulesAreSavedAsEmptySlots) {
  SharedState state = OpenedWindow(Application::CANopen, 2);
  ApplyOfflineChoice(state, 0, "SX110");
  ApplyOfflineChoice(state, 1, "SX111");  // not offered, but known to the catalogue
  ASSERT_TRUE(SaveOfflineSetting(state, "3", 2).Saved);
  EXPECT_EQ(state.Rack.SlotTable[0].ModuleCode, 255);
  EXPECT_EQ(state.Rack.SlotTable[0].ModuleType, 0);
  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "");
  EXPECT_EQ(state.Rack.SlotLabel[0], "");
  EXPECT_EQ(state.Rack.SlotTable[1].ModelName, "SX111");
  EXPECT_EQ(state.Rack.SlotTable[1].RangeCode[0], 0x40);
  EXPECT_EQ(state.Rack.InputBlockCount, 1);
}

TEST(OfflineSetting, SlotCountChoiceDiscardsEveryChoice) {
  SharedState state = OpenedWindow(Application::CANopen, 8);
  ApplyOfflineChoice(state, 0, "PX01");
  ApplyOfflineChoice(state, 5, "SX101");
  // Changing the count returns true and drops every choice, including slot 5 beyond the new count.
  EXPECT_TRUE(ChooseOfflineSlotCount(state, 4));
  EXPECT_EQ(state.Rack.SlotCount, 4);
  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "");
  EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[0], 0);
  EXPECT_EQ(state.Rack.SlotTable[5].KindText, "");
  // A count of 3 is refused with false, and the count stays 4.
  EXPECT_FALSE(ChooseOfflineSlotCount(state, 3));
  EXPECT_EQ(state.Rack.SlotCount, 4);

  ASSERT_TRUE(SaveOfflineSetting(state, "1", 0).Saved);
  // With no choices left, every slot saves as ModuleCode 255.
  for (int s = 0; s < 4; ++s) EXPECT_EQ(state.Rack.SlotTable[s].ModuleCode, 255) << s;
}

// Counts in both Rack and Settings return to zero, and SlotCount returns to one.
TEST(OfflineSetting, OpeningResetsTheRackSummary) {
  SharedState state;
  state.Rack.InputBlockCount = 3;
  state.Rack.DiByteCount = 9;
  state.Settings.RxPdoCount = 4;
  state.Rack.SlotCount = 8;
  ResetForOfflineSetting(state);
  EXPECT_EQ(state.Rack.InputBlockCount, 0);
  EXPECT_EQ(state.Rack.DiByteCount, 0);
  EXPECT_EQ(state.Settings.RxPdoCount, 0);
  EXPECT_EQ(state.Rack.SlotCount, 1);
}

}  // namespace
}  // namespace fieldset
