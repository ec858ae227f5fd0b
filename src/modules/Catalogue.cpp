/*
 * Maps the identification key of a rack slot to a fixed catalogue row and turns that row into the
 * slot's record and the rack summary. On the parallel bus the key is a two-character ID code; on
 * the serial bus it is the reported name. Identify trims the key and searches the matching table.
 * It then either clears the slot's identity or copies the row through FillRecord, which derives
 * the byte counts, appends the input and output blocks and adds to the rack byte totals. Nothing
 * here removes blocks or subtracts bytes, so identifying the same slot twice counts it twice.
 */
#include "modules/Catalogue.h"

#include <array>

#include "base/NumberText.h"

namespace fieldset {

namespace {

// Key, model, code, type, channels, DO, DI, AO, AI, counters, kind text.
constexpr std::array<CatalogueEntry, 23> kParallel = {{
    {"03", "PX01", 17, 130, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"05", "PX02", 24, 131, 4, 0, 0, 4, 0, 0, "AO(0x02)"},
    {"2C", "PX03", 40, 128, 32, 0, 32, 0, 0, 0, "DI(0x01)"},
    {"2F", "PX04", 41, 129, 32, 32, 0, 0, 0, 0, "DO(0x00)"},
    {"2E", "PX05", 42, 132, 32, 16, 16, 0, 0, 0, "DO&DI"},
    {"48", "PX06", 48, 128, 8, 0, 8, 0, 0, 0, "DI(0x01)"},
    {"17", "PX07", 51, 128, 16, 0, 16, 0, 0, 0, "DI(0x01)"},
    {"12", "PX08", 52, 128, 8, 0, 8, 0, 0, 0, "DI(0x01)"},
    {"18", "PX09", 53, 128, 16, 0, 16, 0, 0, 0, "DI(0x01)"},
    {"15", "PX10", 54, 132, 16, 8, 8, 0, 0, 0, "DO&DI"},
    {"16", "PX11", 55, 132, 16, 8, 8, 0, 0, 0, "DO&DI"},
    {"1C", "PX12", 56, 129, 16, 16, 0, 0, 0, 0, "DO(0x00)"},
    {"14", "PX13", 57, 129, 16, 16, 0, 0, 0, 0, "DO(0x00)"},
    {"13", "PX14", 58, 128, 8, 0, 8, 0, 0, 0, "DI(0x01)"},
    {"10", "PX15", 60, 129, 6, 6, 0, 0, 0, 0, "DO(0x00)"},
    {"1D", "PX16", 63, 132, 8, 4, 4, 0, 0, 0, "DO&DI"},
    {"19", "PX17", 64, 129, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"1A", "PX18", 65, 129, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"1B", "PX19", 66, 129, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"11", "PX20", 68, 129, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"1F", "PX21", 69, 129, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"37", "PX22", 77, 132, 16, 8, 8, 0, 0, 0, "DO&DI"},
    // The counter module sits in the analog-input class on the parallel bus.
    {"61", "PX23", 80, 130, 8, 0, 0, 0, 0, 8, "AI(0x03)"},
}};

// SX110 is deliberately absent: the controller has no driver for it, so a
// slot reporting it is treated as unknown. SX121 is the same hardware as
// SX120 and is stored under that name.
constexpr std::array<CatalogueEntry, 31> kSerial = {{
    {"SX101", "SX101", 13, 2, 4, 0, 0, 0, 4, 0, "AI(0x03)"},
    {"SX102", "SX102", 15, 2, 7, 0, 0, 0, 7, 0, "AI(0x03)"},
    {"SX103", "SX103", 17, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"SX105", "SX105", 17, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"SX106", "SX106", 17, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"SX104", "SX104", 17, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"SX107", "SX107", 18, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"SX108", "SX108", 18, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"SX109", "SX109", 18, 2, 10, 0, 0, 0, 10, 0, "AI(0x03)"},
    {"SX111", "SX111", 19, 2, 8, 0, 0, 0, 8, 0, "AI(0x03)"},
    {"SX112", "SX112", 22, 3, 2, 0, 0, 2, 0, 0, "AO(0x02)"},
    {"SX113", "SX113", 24, 3, 4, 0, 0, 4, 0, 0, "AO(0x02)"},
    {"SX114", "SX114", 26, 3, 2, 0, 0, 2, 0, 0, "AO(0x02)"},
    {"SX115", "SX115", 40, 0, 32, 0, 32, 0, 0, 0, "DI(0x01)"},
    {"SX116", "SX116", 41, 1, 32, 32, 0, 0, 0, 0, "DO(0x00)"},
    {"SX117", "SX117", 46, 0, 16, 0, 16, 0, 0, 0, "DI(0x01)"},
    {"SX118", "SX118", 51, 0, 16, 0, 16, 0, 0, 0, "DI(0x01)"},
    {"SX119", "SX119", 52, 0, 8, 0, 8, 0, 0, 0, "DI(0x01)"},
    {"SX120", "SX120", 53, 0, 16, 0, 16, 0, 0, 0, "DI(0x01)"},
    {"SX121", "SX120", 53, 0, 16, 0, 16, 0, 0, 0, "DI(0x01)"},
    {"SX122", "SX122", 54, 4, 16, 8, 8, 0, 0, 0, "DO&DI"},
    {"SX123", "SX123", 55, 4, 16, 8, 8, 0, 0, 0, "DO&DI"},
    {"SX124", "SX124", 57, 1, 16, 16, 0, 0, 0, 0, "DO(0x00)"},
    {"SX125", "SX125", 58, 0, 8, 0, 8, 0, 0, 0, "DI(0x01)"},
    {"SX126", "SX126", 63, 4, 8, 4, 4, 0, 0, 0, "DO&DI"},
    {"SX127", "SX127", 64, 1, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"SX128", "SX128", 65, 1, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"SX129", "SX129", 66, 1, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"SX130", "SX130", 68, 1, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    {"SX131", "SX131", 69, 1, 8, 8, 0, 0, 0, 0, "DO(0x00)"},
    // Two counters with one digital output each.
    {"SX132", "SX132", 82, 6, 2, 2, 0, 0, 0, 2, "AI(0x03)"},
}};

// Rounds up to whole bytes: 6 channels give (6 + 7) / 8 = 1 byte and 32 channels give 4. The sum
// is computed in int, so 255 channels do not wrap before the division.
std::uint8_t DigitalBytes(std::uint8_t channels) {
  return static_cast<std::uint8_t>((channels + 7) / 8);
}

// The lists hold one entry per module and direction, so with at most eight
// slots they cannot fill up; an entry beyond the list is refused rather than
// written past it. The bytes still count, so the totals keep matching the
// slot records that the EEPROM writers walk.
void AppendBlock(std::array<IoBlock, MaxSlots>& blocks, std::uint8_t& count, IoBlock block) {
  if (count >= blocks.size()) return;
  blocks[count] = block;
  ++count;
}

// Digital bytes come from DigitalBytes, analog bytes are two per channel and counter bytes four
// per counter, so PX02's 4 AO channels give 8 AoBytes and PX23's 8 counters give 32 CounterBytes.
// A module gets at most one input block (digital, else analog, else counter) and at most one
// output block (digital, else analog). PX05 therefore gets a 2-byte digital input block and a
// 2-byte digital output block. SX132 gets a counter input block and a 1-byte digital output block.
void FillRecord(SharedState& state, std::uint8_t slot, const CatalogueEntry& row) {
  SlotRecord& record = state.Rack.SlotTable[slot];
  record.ModuleCode = row.ModuleCode;
  record.ModuleType = row.ModuleType;
  record.ChannelCount = row.ChannelCount;
  record.ModelName = std::string(row.ModelName);
  record.DoChannels = row.DoChannels;
  record.DiChannels = row.DiChannels;
  record.AoChannels = row.AoChannels;
  record.AiChannels = row.AiChannels;
  record.CounterChannels = row.CounterChannels;
  record.DoBytes = DigitalBytes(row.DoChannels);
  record.DiBytes = DigitalBytes(row.DiChannels);
  record.AoBytes = static_cast<std::uint8_t>(2 * row.AoChannels);
  record.AiBytes = static_cast<std::uint8_t>(2 * row.AiChannels);
  record.CounterBytes = static_cast<std::uint8_t>(4 * row.CounterChannels);
  record.KindText = std::string(row.KindText);

  // Inputs first: the PDO and assembly defaults walk the lists in this order.
  if (record.DiChannels > 0) {
    AppendBlock(state.Rack.InputBlocks, state.Rack.InputBlockCount,
                {slot, KindDigital, record.DiChannels, record.DiBytes});
    state.Rack.DiByteCount += record.DiBytes;
  } else if (record.AiChannels > 0) {
    AppendBlock(state.Rack.InputBlocks, state.Rack.InputBlockCount,
                {slot, KindAnalog, record.AiChannels, record.AiChannels});
    state.Rack.AiByteCount += record.AiBytes;
  } else if (record.CounterChannels > 0) {
    AppendBlock(state.Rack.InputBlocks, state.Rack.InputBlockCount,
                {slot, KindCounter, record.CounterChannels, record.CounterChannels});
    state.Rack.CounterByteCount += record.CounterBytes;
  }
  if (record.DoChannels > 0) {
    AppendBlock(state.Rack.OutputBlocks, state.Rack.OutputBlockCount,
                {slot, KindDigital, record.DoChannels, record.DoBytes});
    state.Rack.DoByteCount += record.DoBytes;
  } else if (record.AoChannels > 0) {
    AppendBlock(state.Rack.OutputBlocks, state.Rack.OutputBlockCount,
                {slot, KindAnalog, record.AoChannels, record.AoChannels});
    state.Rack.AoByteCount += record.AoBytes;
  }
}

// Resets only the identity, channel and byte fields, leaving ModuleCode as UnknownModule. The
// slot's RangeIndex, error settings, SlotLabel entry and the rack summary keep what they held.
void ClearIdentity(SlotRecord& record) {
  record.ModuleCode = UnknownModule;
  record.ModuleType = 0;
  record.ChannelCount = 0;
  record.ModelName.clear();
  record.KindText.clear();
  record.DoBytes = record.AoBytes = record.DiBytes = record.AiBytes = record.CounterBytes = 0;
  record.DoChannels = record.DiChannels = record.AoChannels = record.AiChannels = record.CounterChannels = 0;
}

// A linear search that returns the first row whose key equals the text exactly, so case and inner
// spaces count. It returns nullptr when no row matches. The pointer refers into a static table and
// stays valid.
const CatalogueEntry* Find(std::span<const CatalogueEntry> table, std::string_view key) {
  for (const CatalogueEntry& row : table) {
    if (row.Key == key) return &row;
  }
  return nullptr;
}

bool Identify(SharedState& state, std::uint8_t slot, std::string_view key, bool parallel) {
  // Rejected before anything is written, so the slot table and rack summary stay as they were.
  if (slot >= MaxSlots) return false;
  const std::string trimmed = TrimSpaces(key);
  const CatalogueEntry* row = Find(parallel ? ParallelCatalogue() : SerialCatalogue(), trimmed);
  // An unknown key clears the record but does not touch the label, which keeps the text of
  // whatever the slot held before.
  if (row == nullptr) {
    ClearIdentity(state.Rack.SlotTable[slot]);
    return false;
  }
  // With ID code "03" the label reads "PX01". A serial report of "SX121" keeps "SX121" as its
  // label, while FillRecord stores "SX120" as the ModelName.
  state.Rack.SlotLabel[slot] = parallel ? std::string(row->ModelName) : trimmed;
  FillRecord(state, slot, *row);
  return true;
}

}  // namespace

// Views over the static tables, valid for the whole program run. Their row order is the lookup
// order, so a repeated key always resolves to its first row.
std::span<const CatalogueEntry> ParallelCatalogue() {
  return kParallel;
}
std::span<const CatalogueEntry> SerialCatalogue() {
  return kSerial;
}

// Passes the ID code to the parallel table.
bool IdentifyParallelModule(SharedState& state, std::uint8_t slot, std::string_view idCode) {
  return Identify(state, slot, idCode, true);
}

// Passes the reported name to the serial table.
bool IdentifySerialModule(SharedState& state, std::uint8_t slot, std::string_view reportedName) {
  return Identify(state, slot, reportedName, false);
}

// A reverse lookup by exact model name: "PX23" gives "61". Any SX name or unknown name gives an
// empty string.
std::string ParallelIdCodeOf(std::string_view modelName) {
  for (const CatalogueEntry& row : kParallel) {
    if (row.ModelName == modelName) return std::string(row.Key);
  }
  return {};
}

}  // namespace fieldset
