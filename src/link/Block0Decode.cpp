#include "link/Block0Decode.h"

#include <algorithm>
#include <type_traits>

#include "link/Block0Image.h"
#include "modules/ChannelRanges.h"
#include "modules/RackChanges.h"

namespace fieldset {

namespace {

// Words missing from a short read count as 0, like erased cells would.
std::uint32_t Word(const SharedState& state, int index) {
  if (index < 0 || index >= static_cast<int>(state.Eeprom.Block0Image.size())) return 0;
  return state.Eeprom.Block0Image[index];
}

std::uint32_t Byte(std::uint32_t word, int b) {
  return (word >> (8 * b)) & 0xFF;
}

}  // namespace

void DecodeFirmwareWords(SharedState& state, std::uint32_t long0, std::uint32_t long4) {
  auto month = static_cast<std::uint8_t>(Byte(long4, 1));
  auto day = static_cast<std::uint8_t>(Byte(long4, 0));
  if (month > 12) {
    month = 0;
    state.Eeprom.Validity = ImageValidity::Damaged;
  }
  if (day > 31) {
    day = 0;
    state.Eeprom.Validity = ImageValidity::Damaged;
  }
  SetFirmware(state, static_cast<std::uint8_t>(Byte(long0, 1)), static_cast<std::uint8_t>(Byte(long0, 0)),
              static_cast<std::int16_t>(long4 >> 16), month, day);
}

void DecodeBlock0Header(SharedState& state) {
  const std::uint32_t word0 = Word(state, 0);
  if (word0 == 0) {
    state.Eeprom.Validity = ImageValidity::Damaged;
    return;
  }
  if (word0 >> 16 != Block0Marker || (word0 & 0xFFFF) == 0) state.Eeprom.Validity = ImageValidity::Damaged;

  state.Eeprom.StoredApplication = static_cast<std::uint8_t>(Byte(Word(state, 2), 1));
  if (state.Eeprom.StoredApplication > 2) state.Eeprom.Validity = ImageValidity::Damaged;

  // Each date field is taken only within its limits; a field beyond them
  // marks the image invalid, and an invalid image has its date cleared later.
  const std::uint32_t word3 = Word(state, 3);
  const std::uint32_t word4 = Word(state, 4);
  auto check = [&state](std::uint32_t value, std::uint32_t limit, auto& field) {
    if (value > limit) {
      state.Eeprom.Validity = ImageValidity::Damaged;
    } else {
      field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    }
  };
  check(word3 >> 16, 32767, state.Eeprom.ConfigYear);
  check(Byte(word3, 1), 12, state.Eeprom.ConfigMonth);
  check(Byte(word3, 0), 31, state.Eeprom.ConfigDay);
  check(Byte(word4, 3), 24, state.Eeprom.ConfigHour);
  check(Byte(word4, 2), 60, state.Eeprom.ConfigMinute);
  check(Byte(word4, 1), 60, state.Eeprom.ConfigSecond);

  if (Byte(word4, 0) != state.Rack.SlotCount) state.Eeprom.Validity = ImageValidity::Damaged;
}

ModuleComparison CompareStoredModules(SharedState& state) {
  ModuleComparison result;
  ClearNewSlots(state);
  if (state.Eeprom.Validity != ImageValidity::Damaged) state.Eeprom.Validity = ImageValidity::Usable;
  if (Word(state, 0) == 0) return result;

  const Block0Layout layout = Block0LayoutFor(state.Rack.SlotCount, state.Session.SelectedApplication);
  for (int s = 0; s < UsedSlots(state); ++s) {
    const std::uint32_t entry = (Word(state, layout.ModuleWords + s / 2) >> (s % 2 == 0 ? 16 : 0)) & 0xFFFF;
    const std::uint32_t storedCode = entry >> 8;
    const std::uint32_t storedType = entry & 0xFF;
    const SlotRecord& record = state.Rack.SlotTable[s];
    // An empty stored slot that now holds a module is an addition the person
    // may accept; anything else means the rack was rebuilt.
    bool changed = false;
    if (storedCode != record.ModuleCode) {
      if (storedCode == UnknownModule) {
        MarkSlotNew(state, s);
        result.NewModulesFound = true;
      } else {
        changed = true;
      }
    }
    if (!changed && storedType != record.ModuleType) {
      if (storedType == 0) {
        MarkSlotNew(state, s);
        result.NewModulesFound = true;
      } else {
        changed = true;
      }
    }
    if (changed) {
      result.ArrangementChanged = true;
      ForgetStoredConfiguration(state);
      break;
    }
  }
  return result;
}

std::int32_t Block1DataBytes(const SharedState& state) {
  return 4 * ((2 * state.Rack.DoByteCount + 3) / 4) + 2 * state.Rack.AoByteCount;
}

std::int32_t Block1SizeAfterConnect(const SharedState& state, StoredConfigOutcome outcome) {
  const std::int32_t a = Block1DataBytes(state);
  switch (outcome) {
    case StoredConfigOutcome::Kept: {
      // The firmware takes the block-1 size from the stored header: a size
      // that already holds the data stays, so writing the same rack again
      // (after an erase the size is the data plus 12) changes no word.
      const auto stored = static_cast<std::int32_t>(Word(state, 1) >> 16);
      if (stored >= a && stored >= 28 && stored <= 256 && stored % 4 == 0) return stored;
      return std::max(a, 28);
    }
    case StoredConfigOutcome::Discarded:
      if (state.Eeprom.StoredApplication == 1) return 28;
      [[fallthrough]];
    case StoredConfigOutcome::Invalid:
    default:
      return a < 16 ? 28 : a + 12;
  }
}

void RestoreRangesFromBlock0(SharedState& state) {
  // The image says which layout it was written with: a stored DeviceNet
  // image has the extra counter word before its ranges and four range words
  // per slot, a CANopen image two (channels 0..7; the others start from the
  // first range of their list).
  const Application stored = state.Eeprom.StoredApplication == 0 ? Application::CANopen : Application::DeviceNet;
  const Block0Layout layout = Block0LayoutFor(state.Rack.SlotCount, stored);
  const int channels = StoredRangeChannels(stored);
  UseStoredRangeCodes(state);
  for (int s = 0; s < UsedSlots(state); ++s) {
    if (!HasChannelRanges(state.Rack.SlotTable[s])) continue;
    std::array<std::uint8_t, 16> indices{};
    for (int ch = 0; ch < 16; ++ch) {
      const std::uint32_t word = Word(state, layout.RangeWords + channels / 4 * s + ch / 4);
      const bool kept = !state.Rack.SlotIsNew[s] && ch < channels;
      indices[static_cast<std::size_t>(ch)] = kept ? static_cast<std::uint8_t>(Byte(word, 3 - ch % 4)) : 0;
    }
    RestoreSlotRanges(state, s, indices);
  }
}

void SettleStoredConfig(SharedState& state, StoredConfigOutcome outcome) {
  state.Eeprom.Block1Size = Block1SizeAfterConnect(state, outcome);
  switch (outcome) {
    case StoredConfigOutcome::Invalid:
      state.Eeprom.ConfigYear = 0;
      state.Eeprom.ConfigMonth = state.Eeprom.ConfigDay = state.Eeprom.ConfigHour = state.Eeprom.ConfigMinute =
          state.Eeprom.ConfigSecond = 0;
      state.Eeprom.Block2Size = 0;
      ResetAnalogRanges(state);
      break;
    case StoredConfigOutcome::Discarded:
      if (state.Eeprom.StoredApplication == 1) state.Eeprom.Block1Image.assign(8, 0);
      state.Eeprom.Block2Size = 0;
      ResetAnalogRanges(state);
      break;
    case StoredConfigOutcome::Kept:
      RestoreRangesFromBlock0(state);
      state.Eeprom.Block2Size = static_cast<std::int32_t>(Word(state, 1) & 0xFFFF);
      break;
  }
}

}  // namespace fieldset
