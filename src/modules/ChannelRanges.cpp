/*
 * Turns each channel's RangeIndex into a module range code and an engineering range through the
 * slot's range family, and feeds the range panel. SetChannelRanges raises RangesAreListIndices,
 * writes the panel positions, derives the ranges through ApplyChannelRanges and then lowers the
 * flag again. Any other caller of ApplyChannelRanges therefore has RangeIndex read as stored codes
 * and converted to positions in place. LinkedRowPositions only computes the new row positions and
 * changes no state.
 */
#include "modules/ChannelRanges.h"

#include <algorithm>
#include <string_view>

#include "modules/RangeFamilies.h"

namespace fieldset {

namespace {

bool ValidSlot(int slot) {
  return slot >= 0 && slot < static_cast<int>(MaxSlots + 1);
}

// Channels the per-channel arrays can hold.
int ChannelsOf(const SlotRecord& record) {
  // Bounds the loop by the array size, so a ChannelCount larger than the per-channel arrays cannot
  // index past them.
  return std::min<int>(record.ChannelCount, static_cast<int>(record.RangeIndex.size()));
}

void SetFields(SlotRecord& record, int ch, std::uint8_t code, float min, float span, std::uint8_t current) {
  record.RangeCode[ch] = code;
  record.RangeMin[ch] = min;
  record.RangeSpan[ch] = span;
  record.CurrentRange[ch] = current;
}

}  // namespace

void ApplyChannelRanges(SharedState& state, int slot) {
  if (!ValidSlot(slot)) return;
  SlotRecord& record = state.Rack.SlotTable[slot];
  // Purely digital modules return here with their range fields untouched.
  if (record.AoChannels + record.AiChannels + record.CounterChannels == 0) return;

  const RangeFamily* family = RangeFamilyOf(record);
  for (int ch = 0; ch < ChannelsOf(record); ++ch) {
    if (family == nullptr) {
      SetFields(record, ch, NoFamilyRangeCode, 0, 0, 0);
      continue;
    }
    // The conversion overwrites RangeIndex, so after this call the slot holds list positions.
    if (!state.Rack.RangesAreListIndices) record.RangeIndex[ch] = family->StoredCodeToPosition(record.RangeIndex[ch]);
    std::size_t position = record.RangeIndex[ch];
    // A position past the list either takes the last item or leaves the channel alone. For
    // example, position 9 in a 4-item list uses item 3 when BeyondTakesLast is set. Otherwise the
    // channel is skipped and keeps its earlier derived fields.
    if (position >= family->Items.size()) {
      if (!family->BeyondTakesLast) continue;
      position = family->Items.size() - 1;
    }
    const RangeItem& item = family->Items[position];
    SetFields(record, ch, item.Code, item.Min, item.Span, item.Current);
  }
}

ChannelRangePanel ShowChannelRanges(const SharedState& state, int slot) {
  ChannelRangePanel panel;
  if (!ValidSlot(slot)) return panel;
  const SlotRecord& record = state.Rack.SlotTable[slot];
  // The family is looked up by ModelName here, whereas the derivation uses RangeFamilyOf(record).
  const RangeFamily* family = FindRangeFamily(record.ModelName);
  if (family == nullptr) return panel;

  panel.HasFamily = true;
  panel.Rows = family->Rows;
  for (const RangeItem& item : family->Items) panel.Items.emplace_back(item.Text);
  for (int r = 0; r < family->Rows; ++r) {
    const std::size_t index = record.RangeIndex[r];
    // An index outside the list, such as 200 with 6 items, preselects item 0.
    panel.Selected.push_back(index < family->Items.size() ? static_cast<int>(index) : 0);
  }
  return panel;
}

int StoredRangeChannels(Application application) {
  return application == Application::CANopen ? 8 : 16;
}

std::uint8_t HeldRangeCode(const SlotRecord& record, int ch, Application application) {
  const std::uint8_t derived = record.RangeCode[static_cast<std::size_t>(ch)];
  // Channels the image keeps report the derived code. Channel 9 under CANopen falls through to the
  // first item's code, or to the derived code when there is no family or the list is empty.
  if (ch < StoredRangeChannels(application)) return derived;
  const RangeFamily* family = RangeFamilyOf(record);
  return family != nullptr && !family->Items.empty() ? family->Items.front().Code : derived;
}

RangeRowAvailability ChannelRowAvailability(const SharedState& state, int row) {
  // Rows the image keeps are settable and get no reason text.
  if (row < StoredRangeChannels(state.Session.SelectedApplication)) return {};
  return {false, "A CANopen controller keeps the ranges of channels 0 to 7 only; channel " +
                     std::to_string(row) + " keeps the first range of its list."};
}

void SetChannelRanges(SharedState& state, int slot, std::span<const int> positions) {
  if (!ValidSlot(slot)) return;
  state.Rack.RangesAreListIndices = true;
  SlotRecord& record = state.Rack.SlotTable[slot];
  const int count = std::min<int>(ChannelsOf(record), static_cast<int>(positions.size()));
  for (int ch = 0; ch < count; ++ch) {
    // Clamps out-of-byte positions: -1 becomes 0 and 300 becomes 255.
    record.RangeIndex[ch] = static_cast<std::uint8_t>(std::clamp(positions[ch], 0, 255));
  }
  ApplyChannelRanges(state, slot);
  state.Rack.RangesAreListIndices = false;
}

std::vector<int> LinkedRowPositions(const SlotRecord& record, int clickedRow,
                                    std::span<const RangeRowState> rows) {
  std::vector<int> positions;
  for (const RangeRowState& row : rows) positions.push_back(row.Position);
  const int rowCount = static_cast<int>(rows.size());
  // An out-of-range clickedRow returns the positions unchanged.
  if (clickedRow < 0 || clickedRow >= rowCount) return positions;
  const int chosen = positions[clickedRow];
  const std::string_view model = record.ModelName;

  // These modules configure each input on its own.
  for (std::string_view independent : {"SX102", "SX109", "SX110", "SX112", "SX114"}) {
    if (model == independent) return positions;
  }

  // In the catalogue, serial modules have types 0 to 6 and parallel modules 128 and up, so this
  // branch takes every serial type except 0.
  if (record.ModuleType != 0 && record.ModuleType < 128) {
    // The rest of the serial modules apply one range to all their inputs.
    if (rowCount == 0 || !rows[0].Visible) return positions;
    // Copies the choice to rows 0 to 7 that have items, up to the row count. Rows 8 and up keep
    // their own positions.
    for (int r = 0; r < std::min(rowCount, 8); ++r) {
      if (r != clickedRow && rows[r].HasItems) positions[r] = chosen;
    }
    return positions;
  }

  if (model == "PX23") {
    if (rowCount < 8 || !rows[7].Visible || clickedRow > 7) return positions;
    // Pairs rows by flipping the lowest bit: row 4 pairs with 5, and row 5 with 4.
    const int partner = clickedRow ^ 1;
    const bool twoInputMode = chosen == 0 || chosen == 1;
    const bool partnerTwoInput = positions[partner] == 0 || positions[partner] == 1;
    // Choosing 2 in a row whose partner holds 0 moves the partner to 2. Choosing 3 while the
    // partner holds 2 leaves the partner alone.
    if (twoInputMode || ((chosen == 2 || chosen == 3) && partnerTwoInput)) positions[partner] = chosen;
  }
  return positions;
}

}  // namespace fieldset
