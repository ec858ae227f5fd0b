// The slot panel's selection and hover rules, without a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/SlotPanel.h"

namespace fieldset {
namespace {

// Minimal record holding only the class in ModuleType and a module code, 1 unless given.
SlotRecord Module(std::uint8_t type, std::uint8_t code = 1) {
  SlotRecord r;
  r.ModuleType = type;
  r.ModuleCode = code;
  return r;
}

const SlotRecord kDigital = Module(ClassDigitalInput);
const SlotRecord kAnalogIn = Module(ClassAnalogInput);

// The looks of all eight slots as one text: r red, d down, m mark shown.
std::string Looks(const SlotPanel& panel) {
  std::string text;
  for (int s = 0; s < 8; ++s) {
    const SlotLook& l = panel.Look(s);
    text += l.Red ? 'r' : '-';
    text += l.Down ? 'd' : '-';
    text += l.MarkShown ? 'm' : '-';
    text += s < 7 ? " " : "";
  }
  return text;
}

// Hover returns effects for the window to act on; a second hover on the same slot, and a leave
// with nothing highlighted, both return empty effects.
TEST(SlotPanel, HoverFollowsThePointerAndLeavesWithIt) {
  SlotPanel panel;
  auto e = panel.Hover(2);
  EXPECT_EQ(panel.HighlightedSlot, 2);
  EXPECT_EQ(e.FocusSlot, 2);
  EXPECT_EQ(e.ShowInformation, 2);
  EXPECT_EQ(Looks(panel), "--- --- r-m --- --- --- --- ---");
  EXPECT_EQ(panel.Hover(2), SlotPanelEffects{}) << "resting on the same slot does nothing";
  panel.Hover(5);
  EXPECT_EQ(Looks(panel), "--- --- --- --- --- r-m --- ---");
  e = panel.PointerLeft();
  EXPECT_TRUE(e.ClearInformation);
  EXPECT_EQ(panel.HighlightedSlot, NoSlot);
  EXPECT_EQ(Looks(panel), "--- --- --- --- --- --- --- ---");
  EXPECT_EQ(panel.PointerLeft(), SlotPanelEffects{}) << "nothing highlighted: nothing to clear";
}

// Pressing selects the slot and drops the hover highlight; while a slot is selected, hover and
// leave return nothing and change no look, so the selected frame stays.
TEST(SlotPanel, ASelectedSlotKeepsTheFrameWhileThePointerMoves) {
  SlotPanel panel;
  panel.Hover(0);
  auto e = panel.Press(1, true, kDigital);
  EXPECT_EQ(panel.SelectedSlot, 1);
  EXPECT_EQ(panel.HighlightedSlot, NoSlot);
  EXPECT_EQ(e.ShowInformation, 1);
  EXPECT_EQ(e.ShowRanges, NoSlot);
  EXPECT_FALSE(e.ClearRangePanel);
  EXPECT_EQ(Looks(panel), "--- rdm --- --- --- --- --- ---") << "the pointed slot gives way";
  EXPECT_EQ(panel.Hover(3), SlotPanelEffects{});
  EXPECT_EQ(panel.PointerLeft(), SlotPanelEffects{});
  EXPECT_EQ(Looks(panel), "--- rdm --- --- --- --- --- ---");
}

// ClearRangePanel is set only by a press that drops or replaces a selection; slot 8 lies past the
// eight slots, so pressing it changes nothing.
TEST(SlotPanel, PressesSelectSwitchAndDeselect) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, bool>> presses;  // slot, left button
    std::uint16_t selected;
    std::string looks;
    bool clearsRangePanel;  // by the last press
  } cases[] = {
      {"select", {{2, true}}, 2, "--- --- rdm --- --- --- --- ---", false},
      {"same slot again deselects", {{2, true}, {2, true}}, NoSlot, "--- --- --- --- --- --- --- ---", true},
      {"another slot takes over", {{2, true}, {5, true}}, 5, "--- --- --- --- --- rdm --- ---", true},
      {"another button deselects", {{2, true}, {6, false}}, NoSlot, "--- --- --- --- --- --- --- ---", true},
      {"another button with nothing selected",
       {{6, false}},
       NoSlot,
       "--- --- --- --- --- --- --- ---",
       false},
      {"beyond the rack", {{8, true}}, NoSlot, "--- --- --- --- --- --- --- ---", false},
  };
  for (const Case& c : cases) {
    SlotPanel panel;
    SlotPanelEffects last;
    for (auto [slot, left] : c.presses) last = panel.Press(slot, left, kDigital);
    EXPECT_EQ(panel.SelectedSlot, c.selected) << c.what;
    EXPECT_EQ(Looks(panel), c.looks) << c.what;
    EXPECT_EQ(last.ClearRangePanel, c.clearsRangePanel) << c.what;
  }
}

// Ranges are offered for analog input, analog output and counter classes, also with bit 0x80 set
// on ModuleType; UnknownModule sets NotSupported but the slot is still selected.
TEST(SlotPanel, RangesOnlyForAnalogAndCounterModulesAndUnknownModulesAreReported) {
  const struct {
    SlotRecord record;
    bool ranges;
    bool notSupported;
  } cases[] = {
      {Module(ClassDigitalInput), false, false},      {Module(ClassDigitalOutput), false, false},
      {Module(ClassAnalogInput), true, false},        {Module(ClassAnalogOutput), true, false},
      {Module(ClassCounterWithOutputs), true, false}, {Module(0x80 | ClassAnalogInput), true, false},
      {Module(0, UnknownModule), false, true},
  };
  for (const auto& c : cases) {
    SlotPanel panel;
    const auto e = panel.Press(4, true, c.record);
    EXPECT_EQ(e.ShowRanges == 4, c.ranges) << int(c.record.ModuleType);
    EXPECT_EQ(e.NotSupported, c.notSupported) << int(c.record.ModuleCode);
    EXPECT_EQ(panel.SelectedSlot, 4) << "an unknown module is still selected";
  }
}

// After Reset nothing is selected or highlighted, and hovering reports information again.
TEST(SlotPanel, ResetForgetsEverything) {
  SlotPanel panel;
  panel.Press(3, true, kAnalogIn);
  panel.Reset();
  EXPECT_EQ(panel.SelectedSlot, NoSlot);
  EXPECT_EQ(panel.HighlightedSlot, NoSlot);
  EXPECT_EQ(Looks(panel), "--- --- --- --- --- --- --- ---");
  EXPECT_EQ(panel.Hover(3).ShowInformation, 3) << "the pointer works again";
}

}  // namespace
}  // namespace fieldset
