#include "link/Block0Decode.h"

#include <algorithm>
#include <type_traits>

#include "link/Block0Image.h"
#include "modules/ChannelRanges.h"

namespace fieldset {

namespace {

// Words missing from a short read count as 0, like erased cells would.
std::uint32_t Word(const SharedState& state, int index) {
  if (index < 0 || index >= static_cast<int>(state.Block0Image.size())) return 0;
  return state.Block0Image[index];
}

std::uint32_t Byte(std::uint32_t word, int b) {
  return (word >> (8 * b)) & 0xFF;
}

// Slots whose channels carry a range code in the image. The serial counter
// module (class 6) keeps its counting mode there too, so it is restored and
// reset with the analog modules; leaving it out would let the next finish
// overwrite its stored mode with 0.
bool IsAnalog(const SlotRecord& record) {
  const std::uint8_t cls = ModuleClassOf(record.ModuleType);
  return cls == ClassAnalogInput || cls == ClassAnalogOutput || cls == ClassCounterWithOutputs;
}

}  // namespace

void DecodeFirmwareWords(SharedState& state, std::uint32_t long0, std::uint32_t long4) {
  state.FirmwareMajor = static_cast<std::uint8_t>(Byte(long0, 1));
  state.FirmwareMinor = static_cast<std::uint8_t>(Byte(long0, 0));
  state.FirmwareYear = static_cast<std::int16_t>(long4 >> 16);
  state.FirmwareMonth = static_cast<std::uint8_t>(Byte(long4, 1));
  state.FirmwareDay = static_cast<std::uint8_t>(Byte(long4, 0));
  if (state.FirmwareMonth > 12) {
    state.FirmwareMonth = 0;
    state.EepromConfigInvalid = true;
  }
  if (state.FirmwareDay > 31) {
    state.FirmwareDay = 0;
    state.EepromConfigInvalid = true;
  }
}

void DecodeBlock0Header(SharedState& state) {
  const std::uint32_t word0 = Word(state, 0);
  if (word0 == 0) {
    state.EepromConfigInvalid = true;
    return;
  }
  if (word0 >> 16 != Block0Marker || (word0 & 0xFFFF) == 0) state.EepromConfigInvalid = true;

  state.StoredApplication = static_cast<std::uint8_t>(Byte(Word(state, 2), 1));
  if (state.StoredApplication > 2) state.EepromConfigInvalid = true;

  // Each date field is taken only within its limits; a field beyond them
  // marks the image invalid, and an invalid image has its date cleared later.
  const std::uint32_t word3 = Word(state, 3);
  const std::uint32_t word4 = Word(state, 4);
  auto check = [&state](std::uint32_t value, std::uint32_t limit, auto& field) {
    if (value > limit) {
      state.EepromConfigInvalid = true;
    } else {
      field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    }
  };
  check(word3 >> 16, 32767, state.ConfigYear);
  check(Byte(word3, 1), 12, state.ConfigMonth);
  check(Byte(word3, 0), 31, state.ConfigDay);
  check(Byte(word4, 3), 24, state.ConfigHour);
  check(Byte(word4, 2), 60, state.ConfigMinute);
  check(Byte(word4, 1), 60, state.ConfigSecond);

  if (Byte(word4, 0) != state.SlotCount) state.EepromConfigInvalid = true;
}

ModuleComparison CompareStoredModules(SharedState& state) {
  ModuleComparison result;
  state.SlotIsNew.fill(false);
  if (!state.EepromConfigInvalid) state.EepromConfigValid = 1;
  if (Word(state, 0) == 0) return result;

  const Block0Layout layout = Block0LayoutFor(state.SlotCount, state.SelectedApplication);
  for (int s = 0; s < UsedSlots(state); ++s) {
    const std::uint32_t entry = (Word(state, layout.ModuleWords + s / 2) >> (s % 2 == 0 ? 16 : 0)) & 0xFFFF;
    const std::uint32_t storedCode = entry >> 8;
    const std::uint32_t storedType = entry & 0xFF;
    const SlotRecord& record = state.SlotTable[s];
    // An empty stored slot that now holds a module is an addition the person
    // may accept; anything else means the rack was rebuilt.
    bool changed = false;
    if (storedCode != record.ModuleCode) {
      if (storedCode == UnknownModule) {
        state.SlotIsNew[s] = result.NewModulesFound = true;
      } else {
        changed = true;
      }
    }
    if (!changed && storedType != record.ModuleType) {
      if (storedType == 0) {
        state.SlotIsNew[s] = result.NewModulesFound = true;
      } else {
        changed = true;
      }
    }
    if (changed) {
      result.ArrangementChanged = true;
      state.EepromConfigValid = 0;
      break;
    }
  }
  return result;
}

std::int32_t Block1DataBytes(const SharedState& state) {
  return 4 * ((2 * state.DoByteCount + 3) / 4) + 2 * state.AoByteCount;
}

std::int32_t Block1SizeAfterConnect(const SharedState& state, StoredConfigOutcome outcome) {
  const std::int32_t a = Block1DataBytes(state);
  switch (outcome) {
    case StoredConfigOutcome::Kept:
      return std::max(a, 28);
    case StoredConfigOutcome::Discarded:
      if (state.StoredApplication == 1) return 28;
      [[fallthrough]];
    case StoredConfigOutcome::Invalid:
    default:
      return a < 16 ? 28 : a + 12;
  }
}

void ResetAnalogRanges(SharedState& state) {
  for (int s = 0; s < UsedSlots(state); ++s) {
    SlotRecord& record = state.SlotTable[s];
    if (!IsAnalog(record)) continue;
    std::fill_n(record.RangeIndex.begin(), 8, 0);
    ApplyChannelRanges(state, s);
  }
}

void RestoreRangesFromBlock0(SharedState& state) {
  // The image says which layout it was written with: a stored DeviceNet
  // image has the extra counter word before its ranges and four range words
  // per slot, a CANopen image two (channels 0..7; the others start from the
  // first range of their list).
  const Application stored = state.StoredApplication == 0 ? Application::CANopen : Application::DeviceNet;
  const Block0Layout layout = Block0LayoutFor(state.SlotCount, stored);
  const int channels = StoredRangeChannels(stored);
  state.RangesAreListIndices = false;
  for (int s = 0; s < UsedSlots(state); ++s) {
    SlotRecord& record = state.SlotTable[s];
    if (!IsAnalog(record)) continue;
    for (int ch = 0; ch < 16; ++ch) {
      const std::uint32_t word = Word(state, layout.RangeWords + channels / 4 * s + ch / 4);
      const bool kept = !state.SlotIsNew[s] && ch < channels;
      record.RangeIndex[ch] = kept ? static_cast<std::uint8_t>(Byte(word, 3 - ch % 4)) : 0;
    }
    ApplyChannelRanges(state, s);
  }
}

void SettleStoredConfig(SharedState& state, StoredConfigOutcome outcome) {
  state.Block1Size = Block1SizeAfterConnect(state, outcome);
  switch (outcome) {
    case StoredConfigOutcome::Invalid:
      state.ConfigYear = 0;
      state.ConfigMonth = state.ConfigDay = state.ConfigHour = state.ConfigMinute = state.ConfigSecond = 0;
      state.Block2Size = 0;
      ResetAnalogRanges(state);
      break;
    case StoredConfigOutcome::Discarded:
      if (state.StoredApplication == 1) state.Block1Image.assign(8, 0);
      state.Block2Size = 0;
      ResetAnalogRanges(state);
      break;
    case StoredConfigOutcome::Kept:
      RestoreRangesFromBlock0(state);
      state.Block2Size = static_cast<std::int32_t>(Word(state, 1) & 0xFFFF);
      break;
  }
}

}  // namespace fieldset
