/*
 * Builds the controller's EEPROM block-0 image as 32-bit words, from the rack's slot table, byte
 * totals, block sizes and baud code, stamped with a given time. Block0LayoutFor derives each
 * section's first word from the slot count and application. BuildBlock0Image takes that layout,
 * zero-fills the image, writes the five header words and ORs each slot's fields into place.
 * StoreBlock0Image keeps the result and its byte size in the EEPROM state.
 */
#include "link/Block0Image.h"

#include <algorithm>

#include "modules/ChannelRanges.h"

namespace fieldset {

namespace {

std::uint32_t Bytes(std::uint32_t b3, std::uint32_t b2, std::uint32_t b1, std::uint32_t b0) {
  // Each argument is cut to its low byte and b3 lands in the top byte, so Bytes(1, 2, 3, 4) gives
  // 0x01020304.
  return (b3 & 0xFF) << 24 | (b2 & 0xFF) << 16 | (b1 & 0xFF) << 8 | (b0 & 0xFF);
}

std::uint32_t ModuleEntry(const SlotRecord& record) {
  // A slot without module is written as the controller's "empty" entry.
  if (record.ModelName.empty()) return std::uint32_t{UnknownModule} << 8;
  // The 16-bit entry holds ModuleCode in its high byte and ModuleType in its low byte.
  return std::uint32_t{record.ModuleCode} << 8 | record.ModuleType;
}

}  // namespace

Block0Layout Block0LayoutFor(std::uint8_t slotCount, Application application) {
  const int s = slotCount;
  Block0Layout layout{};
  layout.ModuleWords = 5;
  // Sections follow each other, with partial groups rounded up. For 8 slots: modules 5..8, counts
  // 9..10, reserved 11..18, totals 19, and ranges from 20 (CANopen) or 21 (DeviceNet).
  layout.CountWords = layout.ModuleWords + (s + 1) / 2;
  layout.ReservedWords = layout.CountWords + (s + 3) / 4;
  layout.TotalsWord = layout.ReservedWords + s;
  layout.RangeWords = layout.TotalsWord + (application == Application::DeviceNet ? 2 : 1);
  // The second operand leaves room for four range words per slot in either application. For 1 slot
  // on CANopen, RangeWords is 9, so this is at least 13 words.
  layout.Words = std::max(Block0SizeFor(slotCount, application) / 4, layout.RangeWords + 4 * s);
  return layout;
}

int Block0WordCount(std::uint8_t slotCount, Application application) {
  return Block0LayoutFor(slotCount, application).Words;
}

std::vector<std::uint32_t> BuildBlock0Image(const SharedState& state, Application application,
                                            const LocalDateTime& now) {
  // Clamping keeps every SlotTable index below MaxSlots even if SlotCount is larger.
  const int slots = std::min<int>(state.Rack.SlotCount, MaxSlots);
  const Block0Layout layout = Block0LayoutFor(static_cast<std::uint8_t>(slots), application);
  std::vector<std::uint32_t> image(layout.Words, 0);

  // The low half is the size in bytes, so 52 words give 208.
  image[0] = Block0Marker << 16 | static_cast<std::uint32_t>(4 * layout.Words);
  image[1] = (static_cast<std::uint32_t>(state.Eeprom.Block1Size) & 0xFFFF) << 16 |
             (static_cast<std::uint32_t>(state.Eeprom.Block2Size) & 0xFFFF);
  image[2] = Bytes(0, 0, static_cast<std::uint32_t>(application), state.Rack.BaudCode);
  image[3] = (static_cast<std::uint32_t>(now.Year) & 0xFFFF) << 16 |
             Bytes(0, 0, static_cast<std::uint32_t>(now.Month), static_cast<std::uint32_t>(now.Day));
  image[4] = Bytes(static_cast<std::uint32_t>(now.Hour), static_cast<std::uint32_t>(now.Minute),
                   static_cast<std::uint32_t>(now.Second), static_cast<std::uint32_t>(slots));

  for (int s = 0; s < slots; ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    const int shift = s % 2 == 0 ? 16 : 0;
    // Entries and counts are ORed into the zero-filled words. For slot 3, the module entry goes to
    // the low half of word ModuleWords + 1, and the count goes to byte b0 of word CountWords.
    image[layout.ModuleWords + s / 2] |= ModuleEntry(record) << shift;
    image[layout.CountWords + s / 4] |= std::uint32_t{record.ChannelCount} << (8 * (3 - s % 4));
  }

  // The totals are byte fields in the controller; only the low 8 bits fit.
  image[layout.TotalsWord] =
      Bytes(state.Rack.DiByteCount, state.Rack.AiByteCount, state.Rack.DoByteCount, state.Rack.AoByteCount);
  if (application == Application::DeviceNet) image[layout.TotalsWord + 1] = Bytes(state.Rack.CounterByteCount, 0, 0, 0);

  // The firmware reads the range codes of CANopen images as two words per
  // slot (channels 0..7) and of DeviceNet images as four (0..15).
  const int channels = StoredRangeChannels(application);
  for (int s = 0; s < slots; ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    for (int ch = 0; ch < channels; ++ch) {
      // Each slot takes channels / 4 words. With 8 channels, slot 2 channel 5 goes to word
      // RangeWords + 5 at byte b2, a shift of 16.
      image[layout.RangeWords + channels / 4 * s + ch / 4] |= std::uint32_t{record.RangeCode[ch]}
                                                              << (8 * (3 - ch % 4));
    }
  }
  return image;
}

void StoreBlock0Image(SharedState& state, Application application, const LocalDateTime& now) {
  state.Eeprom.Block0Image = BuildBlock0Image(state, application, now);
  // The size is kept in bytes and matches the low half of word 0.
  state.Eeprom.Block0Size = static_cast<std::int32_t>(4 * state.Eeprom.Block0Image.size());
}

}  // namespace fieldset
