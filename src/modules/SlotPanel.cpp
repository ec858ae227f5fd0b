/*
 * Tracks the pointer highlight and the selected slot together with each slot's look. Each call
 * returns the effects the window must carry out. Hover and PointerLeft act only while nothing is
 * selected. Press selects a slot, switches to another one, or drops the selection.
 */
#include "modules/SlotPanel.h"

namespace fieldset {

namespace {
// A slot index counts only below NoSlot, the value that also means "none".
bool Valid(int slot) {
  return slot >= 0 && slot < NoSlot;
}
}  // namespace

void SlotPanel::Reset() {
  looks_.fill(SlotLook{});
  HighlightedSlot = NoSlot;
  SelectedSlot = NoSlot;
}

// The old selection is idled before SelectedSlot becomes NoSlot, which would lose the look to
// reset.
void SlotPanel::Deselect(SlotPanelEffects& effects) {
  // Every button comes up, not only the selected one.
  for (auto& look : looks_) look.Down = false;
  Idle(SelectedSlot);
  effects.ClearRangePanel = true;
  SelectedSlot = NoSlot;
}

// Right button only drops a selection, as does a left press on the selected slot. Ranges open only
// for analog input, analog output and counter-with-outputs classes.
SlotPanelEffects SlotPanel::Press(int s, bool leftButton, const SlotRecord& record) {
  SlotPanelEffects effects;
  if (!Valid(s)) return effects;
  if (!leftButton) {
    if (Selected()) Deselect(effects);
    return effects;
  }
  if (Selected() && SelectedSlot == s) {
    Deselect(effects);
    return effects;
  }
  if (Selected()) {
    Idle(SelectedSlot);
    effects.ClearRangePanel = true;
  }
  // A slot highlighted by the pointer gives way to the selection.
  if (HighlightedSlot < NoSlot && HighlightedSlot != s) Idle(HighlightedSlot);
  HighlightedSlot = NoSlot;
  SelectedSlot = static_cast<std::uint16_t>(s);
  looks_[static_cast<std::size_t>(s)] = SlotLook{true, true, true};
  effects.ShowInformation = static_cast<std::uint8_t>(s);
  const auto cls = ModuleClassOf(record.ModuleType);
  if (cls == ClassAnalogInput || cls == ClassAnalogOutput || cls == ClassCounterWithOutputs)
    effects.ShowRanges = static_cast<std::uint8_t>(s);
  effects.NotSupported = record.ModuleCode == UnknownModule;
  return effects;
}

// Pointing again at the highlighted slot returns no effects, so repeated moves over it stay quiet.
SlotPanelEffects SlotPanel::Hover(int p) {
  SlotPanelEffects effects;
  if (!Valid(p) || p == HighlightedSlot || Selected()) return effects;
  if (HighlightedSlot < NoSlot) Idle(HighlightedSlot);
  looks_[static_cast<std::size_t>(p)] = SlotLook{true, false, true};
  effects.FocusSlot = static_cast<std::uint8_t>(p);
  effects.ShowInformation = static_cast<std::uint8_t>(p);
  HighlightedSlot = static_cast<std::uint8_t>(p);
  return effects;
}

SlotPanelEffects SlotPanel::PointerLeft() {
  SlotPanelEffects effects;
  if (Selected() || HighlightedSlot >= NoSlot) return effects;
  Idle(HighlightedSlot);
  effects.ClearInformation = true;
  HighlightedSlot = NoSlot;
  return effects;
}

}  // namespace fieldset
