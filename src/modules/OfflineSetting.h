#pragma once
// Building a rack without hardware: the module list offered per slot, the
// pending choice of a slot, the slot-count choice and the save that turns the
// choices into the same slot table and rack summary a hardware scan gives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// "None" and the 23 parallel-bus models, in catalogue order.
std::vector<std::string> ParallelModuleChoices();
// The serial-bus models offered offline, in the order of the list.
std::vector<std::string> SerialModuleChoices();
// The whole module list: ParallelModuleChoices() then SerialModuleChoices().
std::vector<std::string> OfflineModuleList();

// The baud rates offered for the selected application, from BaudRateText:
// the eight CANopen rates or the three DeviceNet ones. A position in this
// list is the BaudCode the save stores.
std::vector<std::string> OfflineBaudChoices(const SharedState& state);

// Opening the window: PDO counts, block lists, byte totals and SlotCount are
// reset, then one slot is chosen (as the window starts on "1  Slot ").
void ResetForOfflineSetting(SharedState& state);

// A slot-count choice (8, 4, 2 or 1): recreates the slot table, which
// discards every module choice. Other counts are refused (false).
bool ChooseOfflineSlotCount(SharedState& state, std::uint8_t slotCount);

// A module applied to a slot (still pending until the save): ModelName takes
// the identification key (the ID code of a PX model, the name of an SX
// model), KindText the family prefix "PX" or "SX", and RangeIndex the
// module's default ranges as stored codes. "None" or an unknown name leaves
// the slot without family; it is saved empty.
void ApplyOfflineChoice(SharedState& state, std::uint8_t slot, std::string_view modelName);

// Outcome of "Save Setting": either saved, or the warning to show (title
// "Warning", OK button) with nothing changed.
struct OfflineSaveResult {
  bool Saved = false;
  std::string Message;
  std::string Title;
};

// Validates the node ID text and the baud choice (baudPosition < 0: nothing
// chosen) for the selected application, then identifies every slot through
// the catalogue, derives its ranges, and sets NodeId, BaudCode, the fixed
// offline firmware date 2004-10-07 and RackKnown. The rack summary is not
// reset here: the window reset it when it opened, and each slot is
// identified exactly once.
OfflineSaveResult SaveOfflineSetting(SharedState& state, std::string_view nodeIdText, int baudPosition);

}  // namespace fieldset
