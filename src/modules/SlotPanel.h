#pragma once
// The main window's slot panel as a state machine: which slot the pointer
// highlights, which slot is selected for range editing, and how each slot
// button looks. The window draws the looks and carries out the effects; it
// keeps no state of its own about the slots.

#include <array>
#include <cstdint>

#include "base/SlotRecord.h"

namespace fieldset {

struct SlotLook {
  bool Red = false;        // red when highlighted or selected, else idle grey
  bool Down = false;       // the toggle button stays pressed (selected)
  bool MarkShown = false;  // the model label above the slot
  bool operator==(const SlotLook&) const = default;
};

// What the window does besides drawing the looks, in this order.
struct SlotPanelEffects {
  bool ClearRangePanel = false;           // hide the range rows, "Waiting for configuration"
  std::uint8_t FocusSlot = NoSlot;        // the pointed slot takes the input focus
  std::uint8_t ShowInformation = NoSlot;  // "Module Information" shows this slot
  bool ClearInformation = false;          // both information boxes emptied
  std::uint8_t ShowRanges = NoSlot;       // the range panel opens for this slot
  bool NotSupported = false;              // "This module is not supported!"
  bool operator==(const SlotPanelEffects&) const = default;
};

class SlotPanel {
 public:
  // Slot whose picture is highlighted under the pointer, and slot whose
  // button is pressed for range editing; NoSlot for none.
  std::uint8_t HighlightedSlot = NoSlot;
  std::uint16_t SelectedSlot = NoSlot;

  // A mouse button released on slot `slot` (Space on a focused slot counts as
  // the left button). `record` is the slot's entry of the slot table.
  SlotPanelEffects Press(int slot, bool leftButton, const SlotRecord& record);
  // The pointer over slot `slot`.
  SlotPanelEffects Hover(int slot);
  // The pointer over the frames, the rack picture, the background or the
  // status box: the highlight goes while no slot is selected.
  SlotPanelEffects PointerLeft();
  // Every slot raised, grey and unmarked; nothing highlighted or selected
  // (a new rack, or none).
  void Reset();

  const SlotLook& Look(int slot) const { return looks_[static_cast<std::size_t>(slot)]; }

 private:
  bool Selected() const { return SelectedSlot < NoSlot; }
  void Idle(int slot) { looks_[static_cast<std::size_t>(slot)] = SlotLook{}; }
  void Deselect(SlotPanelEffects& effects);

  std::array<SlotLook, 8> looks_{};
};

}  // namespace fieldset
