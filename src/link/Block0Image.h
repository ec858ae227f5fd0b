#pragma once
// EEPROM block 0 from byte address 40: header, module arrangement, I/O
// totals and the channel-range section, as the controller firmware reads it
// at power-up and as Connect reads it back.
//
// Word layout for S slots (the controller's own):
//   0      image marker 436 in the high half, image size in bytes in the low half
//   1      Block1Size (high half), Block2Size (low half)
//   2      b1 = application (0 CANopen, 1 DeviceNet), b0 = BaudCode
//   3      year (high half), b1 = month, b0 = day the image was written
//   4      b3 hour, b2 minute, b1 second, b0 SlotCount
//   5..    module entries, two slots per word (even slot in the high half):
//          ModuleCode x 256 + ModuleType, an empty slot 255 x 256 + 0
//   M..    ChannelCount, four slots per word from b3 down
//   C..    one reserved word per slot, 0
//   T      b3 DiByteCount, b2 AiByteCount, b1 DoByteCount, b0 AoByteCount
//   T + 1  (DeviceNet only) b3 CounterByteCount
//   R..    range section, RangeCode bytes from b3 down. CANopen: two words
//          per slot (channels 0..7), slot s at R + 2s and R + 2s + 1;
//          DeviceNet: four words per slot (channels 0..15) at R + 4s ..
//          R + 4s + 3. The rest of the section is 0.

#include <cstdint>
#include <vector>

#include "base/DateTime.h"
#include "base/SharedState.h"

namespace fieldset {

inline constexpr std::uint32_t Block0Marker = 436;

struct Block0Layout {
  int ModuleWords;    // first module-entry word (5)
  int CountWords;     // M: first channel-count word
  int ReservedWords;  // C: first reserved word
  int TotalsWord;     // T
  int RangeWords;     // R: first word of the range section
  int Words;          // words of the image
};

// Layout for a slot count and application. The entries and counts of an odd
// slot or a partial group of four still get their word, so 1- and 2-slot
// racks keep every slot; those small racks also get the words their range
// section needs. For 4 and 8 slots the image is exactly (23 x S + 24) bytes
// (+ 4 for DeviceNet), i.e. Block0SizeFor() / 4 words.
Block0Layout Block0LayoutFor(std::uint8_t slotCount, Application application);

// Number of words to transfer for block 0 (Block0LayoutFor().Words).
int Block0WordCount(std::uint8_t slotCount, Application application);

// Builds the image from the slot table, the totals, the sizes and BaudCode,
// stamped with `now`. Nothing in the state changes.
std::vector<std::uint32_t> BuildBlock0Image(const SharedState& state, Application application,
                                            const LocalDateTime& now);

// Builds the image into state.Eeprom.Block0Image and sets state.Eeprom.Block0Size (bytes).
// The configuration date fields are left alone: they describe what the
// EEPROM holds, which only a successful write changes.
void StoreBlock0Image(SharedState& state, Application application, const LocalDateTime& now);

}  // namespace fieldset
