#pragma once
// Per-channel ranges of a slot: deriving the module codes and engineering
// ranges from the chosen positions, what the range panel shows, the Set
// command, and the rule that links the panel's rows.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// Derives RangeCode, RangeMin, RangeSpan and CurrentRange of every channel
// of the slot from RangeIndex. While state.Rack.RangesAreListIndices is false,
// RangeIndex holds codes as the controller stores them and is first turned
// back into list positions (in place). A module without analog or counter
// channels is left alone; one without range list gets code 0x40 and an
// empty range on every channel.
void ApplyChannelRanges(SharedState& state, int slot);

// What the range panel shows for a slot: one row per channel of the family,
// every row offering the same items. Selected[r] is the row's preselected
// item; a RangeIndex past the list selects item 0.
struct ChannelRangePanel {
  bool HasFamily = false;
  int Rows = 0;
  std::vector<std::string> Items;
  std::vector<int> Selected;  // Rows entries
};
ChannelRangePanel ShowChannelRanges(const SharedState& state, int slot);

// The Set command: positions[ch] (as chosen in the panel) become the
// RangeIndex of the slot's channels, and the ranges are derived from them as
// list positions. Channels without a position keep their RangeIndex.
void SetChannelRanges(SharedState& state, int slot, std::span<const int> positions);

// Range codes the controller's EEPROM image keeps per slot: a CANopen image
// has two words per slot (channels 0..7), a DeviceNet image four (0..15).
int StoredRangeChannels(Application application);

// The range code the controller holds for channel `ch` of the slot under
// `application`: the derived code for a channel its image keeps, the first
// range of the list for one it does not (a CANopen controller reports
// channels 8 and 9 of a ten-channel module so, whatever the panel showed).
std::uint8_t HeldRangeCode(const SlotRecord& record, int ch, Application application);

// Whether the range panel lets the person set channel row `row` for the
// selected application; when it does not, `Reason` says why (the tooltip).
struct RangeRowAvailability {
  bool Settable = true;
  std::string Reason;
};
RangeRowAvailability ChannelRowAvailability(const SharedState& state, int row);

// One row of the range panel as the linking rule sees it.
struct RangeRowState {
  int Position = 0;
  bool Visible = false;
  bool HasItems = false;
};

// The rows after the person picked a position in `clickedRow` (already in
// rows[clickedRow].Position): returns the new position of every row, in the
// order given. Modules that share one range across their inputs copy the
// choice to every other row 0..7 with items; PX23 counters work in pairs
// (0-1, 2-3, 4-5, 6-7), and a two-input counting mode (0 or 1) always takes
// the partner along, while a one-input mode (2 or 3) only moves a partner
// that is still in a two-input mode.
std::vector<int> LinkedRowPositions(const SlotRecord& record, int clickedRow,
                                    std::span<const RangeRowState> rows);

}  // namespace fieldset
