/*
 * Reads and writes the user-defined assembly part of the EEPROM block-2 image. Loading goes
 * through a bounds-checked reader that turns words past the end into 0 and remembers that it did.
 * It clamps counts to the 16-record tables and map counts to 8 positions, and rebuilds each
 * record's slot and channel texts from its mapping entries. Encoding writes the same layout back
 * from the settings, so in both directions the input records start right after the output filler
 * and output records. The loader only reads a side whose bit is set in UserDefinedFlags, which
 * TakeStoredAssemblyFlags fills from the image.
 */
#include "devicenet/AssemblySection.h"

#include <algorithm>

#include "base/NumberText.h"
#include "devicenet/AssemblyTypes.h"

namespace fieldset {

namespace {

// Low half of every length word written, so a section this code wrote loads back with EventTimer
// 255.
constexpr std::uint32_t kLengthWordLow = 255;

// One zero word per started group of four outputs: 5 outputs give (5 + 3) / 4 = 2 words.
std::uint32_t FillerWords(std::uint32_t outputCount) {
  return (outputCount + 3) / 4;
}

// Indexed access into the image that never reads past its end: a missing word reads as 0 and marks
// the reader short, which the loader reports as a damaged section. It holds a reference, so the
// vector must outlive the reader.
class SectionReader {
 public:
  explicit SectionReader(const std::vector<std::uint32_t>& words) : words_(words) {}
  std::uint32_t operator[](std::size_t index) {
    if (index < words_.size()) return words_[index];
    short_ = true;
    return 0;
  }
  bool Short() const { return short_; }

 private:
  const std::vector<std::uint32_t>& words_;
  bool short_ = false;
};

// Channels a stored digital entry's byte range is computed from: the slot's
// channel count, of which a parallel mixed module has half in each direction.
int StoredByteChannels(const SharedState& state, std::uint32_t slot) {
  // A slot out of range gives 0 channels, which ByteRangeText shows as a full byte.
  if (slot >= MaxSlots) return 0;
  const SlotRecord& record = state.Rack.SlotTable[slot];
  return record.ModuleType == 132 ? record.ChannelCount / 2 : record.ChannelCount;
}

// Fills MapSlot and MapChannel for the 8 positions from the mapping entries. Entries of the other
// side's kinds, and entry 0, show "--". A digital byte shows its slot and its channel range. An
// analog or counter unit writes its slot and channel on every position it covers, and the entries
// under those covered positions are not examined. Example: an AiChannel entry at position 6 labels
// positions 6 and 7, and a counter there also stops at 7 because min(6 + 4, 8) is 8.
void DecodeTexts(const SharedState& state, Side side, PdoRecord& record) {
  const std::uint32_t byteKind = side == Side::Output ? DoByte : DiByte;
  std::size_t h = 0;
  while (h < PdoPositions) {
    const std::uint32_t entry = record.Mapping[h];
    const std::uint32_t kind = EntryKind(entry);
    const std::uint32_t slot = EntrySlot(entry);
    const int index = static_cast<int>(EntryIndex(entry));
    const bool wide = kind == AiChannel || kind == CounterValue || kind == AoChannel;
    // Outputs take DO bytes and AO channels; inputs take DI bytes, AI channels and counters.
    const bool ownKind =
        kind == byteKind ||
        (side == Side::Output ? kind == AoChannel : kind == AiChannel || kind == CounterValue);
    if (!ownKind) {
      record.MapSlot[h] = "--";
      record.MapChannel[h] = "--";
      ++h;
      continue;
    }
    if (!wide) {
      record.MapSlot[h] = SignedText(slot);
      record.MapChannel[h] = ByteRangeText(index, StoredByteChannels(state, slot));
      ++h;
      continue;
    }
    // A wide unit labels all its positions, as far as the record goes.
    const std::size_t end =
        std::min(h + static_cast<std::size_t>(UnitWidth(static_cast<std::uint8_t>(kind))), PdoPositions);
    for (; h < end; ++h) {
      record.MapSlot[h] = SignedText(slot);
      record.MapChannel[h] = SignedText(index);
    }
  }
}

// Clears a table record past the stored count, so no record from before the load survives beyond
// that count.
void EmptyStoredRecord(PdoRecord& record) {
  record.CobId = 0;
  record.InhibitTime = 0;
  record.EventTimer = 0;
  record.MapCount = 0;
  EmptyPositionsFrom(record, 0);
}

}  // namespace

void TakeStoredAssemblyFlags(SharedState& state) { state.Settings.UserDefinedFlags = StoredAssemblyFlags(state); }

// Top byte of word 0; an empty image gives 0, so neither side counts as user-defined.
std::uint8_t StoredAssemblyFlags(const SharedState& state) {
  return state.Eeprom.Block2ImageCopy.empty() ? 0 : static_cast<std::uint8_t>(state.Eeprom.Block2ImageCopy[0] >> 24);
}

bool LoadStoredAssemblies(SharedState& state, Direction direction) {
  const Side side = SideOf(direction);
  // A side not marked user-defined keeps its table and count untouched and counts as whole.
  if ((state.Settings.UserDefinedFlags & UserDefinedBit(side)) == 0) return true;

  SectionReader words(state.Eeprom.Block2ImageCopy);
  // Word 2 holds the output count in bits 31..24 and the input count in bits 23..16.
  const std::uint32_t header = words[2];
  const std::uint32_t storedOutputs = header >> 24;
  bool whole = true;

  std::uint32_t stored = 0;
  std::size_t next = 0;
  if (side == Side::Output) {
    stored = storedOutputs;
    // Output records begin after the three header words and the filler: with 5 outputs they start
    // at word 3 + 2 = 5.
    next = 3 + FillerWords(storedOutputs);
  } else {
    if (state.Settings.UserDefinedFlags & UserDefinedBit(Side::Output)) {
      // The input load also sets RxPdoCount, after which InputInstanceId and InputSequenceNumber
      // number the inputs.
      state.Settings.RxPdoCount = static_cast<std::uint8_t>(std::min<std::uint32_t>(storedOutputs, PdoTableSize));
      whole = whole && storedOutputs <= PdoTableSize;
      // The stored layout, however damaged, decides where the inputs begin.
      next = 3 + FillerWords(storedOutputs) + AssemblyRecordWords * storedOutputs;
    } else {
      // Without stored output records, the input records follow the header directly.
      next = 3;
    }
    stored = (header >> 16) & 0xFF;
  }
  const std::size_t count = std::min<std::uint32_t>(stored, PdoTableSize);
  whole = whole && stored <= PdoTableSize;
  // The count is set before the zero check, so a stored count of 0 still sets the side's count to
  // 0.
  AssemblyCount(state, side) = static_cast<std::uint8_t>(count);
  if (count == 0) return whole && !words.Short();

  PdoTable& table = AssemblyTable(state, side);
  for (std::size_t t = 0; t < PdoTableSize; ++t) {
    PdoRecord& record = table[t];
    // Every input record, including the emptied ones, gets TransTypeIndex 1.
    if (side == Side::Input) record.TransTypeIndex = 1;
    if (t >= count) {
      EmptyStoredRecord(record);
      continue;
    }
    record.CobId = words[next];
    // The map count sits in the high half and the event timer in the low half: 3 x 65536 + 255
    // gives 3 positions and timer 255.
    const std::uint32_t lengthWord = words[next + 1];
    // The editor and the views work on at most 8 positions.
    record.MapCount = static_cast<std::uint8_t>(std::min<std::uint32_t>(lengthWord / 65536, PdoPositions));
    whole = whole && lengthWord / 65536 <= PdoPositions;
    record.EventTimer = static_cast<std::int32_t>(lengthWord % 65536);
    // All 8 entry words are read whatever the map count, so each record always advances the reader
    // by 10 words.
    for (std::size_t h = 0; h < PdoPositions; ++h) record.Mapping[h] = words[next + 2 + h];
    DecodeTexts(state, side, record);
    next += AssemblyRecordWords;
  }
  return whole && !words.Short();
}

// The header is 12 bytes. The output bit adds the filler plus 40 bytes per record, and the input
// bit adds 40 bytes per record. For example, flags 3 with 5 outputs and 2 inputs give 12 + 8 + 200
// + 80 = 300 bytes.
std::int32_t AssemblySectionLength(std::uint8_t flags, std::uint8_t outputCount, std::uint8_t inputCount) {
  std::int32_t bytes = 12;
  if (flags & 1) bytes += static_cast<std::int32_t>(4 * FillerWords(outputCount) + 40 * outputCount);
  if (flags & 2) bytes += 40 * inputCount;
  return bytes;
}

std::vector<std::uint32_t> EncodeAssemblySection(const SharedState& state) {
  const std::uint8_t flags = state.Settings.UserDefinedFlags;
  // The tables hold 16 records; a count beyond that was never generated.
  const std::uint8_t outputs = std::min<std::uint8_t>(state.Settings.RxPdoCount, PdoTableSize);
  const std::uint8_t inputs = std::min<std::uint8_t>(state.Settings.TxPdoCount, PdoTableSize);

  std::vector<std::uint32_t> words;
  // Reserves the section length converted from bytes to words.
  words.reserve(static_cast<std::size_t>(AssemblySectionLength(flags, outputs, inputs)) / 4);
  words.push_back(static_cast<std::uint32_t>(flags) << 24);
  words.push_back(0);
  // Both counts are always written, even for a side whose bit is clear, but records follow only
  // for marked sides.
  words.push_back(static_cast<std::uint32_t>(outputs) << 24 | static_cast<std::uint32_t>(inputs) << 16);

  const auto appendRecords = [&](const PdoTable& table, std::uint8_t count) {
    for (std::size_t t = 0; t < count; ++t) {
      const PdoRecord& record = table[t];
      words.push_back(record.CobId);
      // EventTimer is not written; the low half is always 255.
      words.push_back(static_cast<std::uint32_t>(record.MapCount) * 65536 + kLengthWordLow);
      for (std::uint32_t entry : record.Mapping) words.push_back(entry);
    }
  };
  if (flags & 1) {
    // The filler precedes only the output records, matching where the loader looks for them.
    words.insert(words.end(), FillerWords(outputs), 0);
    appendRecords(state.Settings.RxPdoTable, outputs);
  }
  if (flags & 2) appendRecords(state.Settings.TxPdoTable, inputs);
  return words;
}

}  // namespace fieldset
