#pragma once
// Reading back what the controller EEPROM holds: the firmware words, the
// block-0 header checks, the comparison of the stored module arrangement with
// the modules found, and what Connect keeps of the stored configuration.
// The console transfers themselves belong to Connect; these steps work on
// the words already read.

#include <cstdint>

#include "base/SharedState.h"

namespace fieldset {

// Long(0) and Long(4) of block 0, written by the firmware itself: version in
// the low half of Long(0), build date in Long(4). A month above 12 or a day
// above 31 is replaced by 0 and marks the configuration invalid.
void DecodeFirmwareWords(SharedState& state, std::uint32_t long0, std::uint32_t long4);

// Checks the header of state.Eeprom.Block0Image. Every failed check sets
// Validity to Damaged and the checks go on; a word 0 of 0 (an erased or
// never-written image) stops the decoding there. Sets StoredApplication and
// the configuration date fields (a field beyond its limit is not taken).
void DecodeBlock0Header(SharedState& state);

struct ModuleComparison {
  bool NewModulesFound = false;     // a stored empty slot now holds a module
  bool ArrangementChanged = false;  // a module differs or was removed
};

// Clears SlotIsNew, makes Validity Usable when the header passed, then
// compares the stored entries with the slot table slot by slot. A slot stored
// empty that now holds a module is marked new; any other difference is a
// changed arrangement, which stops the comparison and makes Validity NotUsed.
// Nothing is compared when word 0 is 0.
ModuleComparison CompareStoredModules(SharedState& state);

// Bytes of the CANopen block-1 data for the current totals: the digital
// output error bytes (two per output byte, whole words) plus one word per
// analog output channel.
std::int32_t Block1DataBytes(const SharedState& state);

// What Connect does with the stored configuration.
enum class StoredConfigOutcome {
  Invalid,    // a header check failed
  Discarded,  // the arrangement changed, or the person chose not to keep it
  Kept,       // the image matches (or the person kept it)
};

// Block1Size for the outcome: Invalid a + 12 (28 when a < 16); Discarded the
// same, or 28 for a DeviceNet image; Kept the larger of a and 28 (a =
// Block1DataBytes).
std::int32_t Block1SizeAfterConnect(const SharedState& state, StoredConfigOutcome outcome);

// Analog slots take their 16 range codes from the range section of
// state.Eeprom.Block0Image (laid out for the image's own application); a slot marked
// new starts from the first range of its list instead. Codes are converted
// from the stored form (RangesAreListIndices is false).
void RestoreRangesFromBlock0(SharedState& state);

// The model side of Connect's outcome step: for Invalid the configuration
// date is cleared; Invalid and Discarded reset the analog ranges and clear
// Block2Size (a Discarded DeviceNet image also gets an 8-word Block1Image);
// Kept restores the stored ranges and takes Block2Size from word 1. All set
// Block1Size. Reading blocks 1 and 2 is left to Connect.
void SettleStoredConfig(SharedState& state, StoredConfigOutcome outcome);

}  // namespace fieldset
