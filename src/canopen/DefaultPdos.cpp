/*
 * Builds the default PDO table of one direction from the rack's I/O blocks, writing into the state
 * through Side's references. Digital bytes come first, eight one-byte mappings per PDO, in PDO 0
 * and then 4, 5 and on. Analog channels follow, four 16-bit mappings per PDO, in PDOs 1 to 3 and
 * then after the last digital PDO. PDOs 0 to 3 get COB-ID base + 0x100 × n + node ID and the rest
 * get the idle COB-ID; whatever does not fit is counted and reported.
 */
#include "canopen/DefaultPdos.h"

#include <algorithm>

#include "base/NumberText.h"

namespace fieldset {

namespace {

constexpr int LastPdo = static_cast<int>(PdoTableSize) - 1;

// The profile objects and identifiers of one direction.
struct Side {
  PdoTable& table;
  std::uint8_t& count;
  const std::array<IoBlock, MaxSlots>& blocks;
  std::uint8_t blockCount;
  std::uint32_t digitalObject;
  std::uint32_t analogObject;
  std::uint32_t baseCobId;
  std::uint32_t idleCobId;
  int digitalBytes;
  int analogChannels;
  const char* pdoWord;
  const char* digitalNoun;
  const char* analogNoun;
};

// Receive PDOs carry the outputs (objects 0x6200 and 0x6411, COB-ID base 0x200), and transmit PDOs
// carry the inputs (0x6000 and 0x6401, base 0x180). Two bytes make one analog channel.
Side SideOf(SharedState& state, Direction direction) {
  if (direction == Direction::Receive) {
    return Side{state.Settings.RxPdoTable,
                state.Settings.RxPdoCount,
                state.Rack.OutputBlocks,
                state.Rack.OutputBlockCount,
                0x6200,
                0x6411,
                0x200,
                RxIdleCobId,
                state.Rack.DoByteCount,
                state.Rack.AoByteCount / 2,
                "receive",
                "digital output",
                "analog output"};
  }
  return Side{state.Settings.TxPdoTable,
              state.Settings.TxPdoCount,
              state.Rack.InputBlocks,
              state.Rack.InputBlockCount,
              0x6000,
              0x6401,
              0x180,
              TxIdleCobId,
              state.Rack.DiByteCount,
              state.Rack.AiByteCount / 2,
              "transmit",
              "digital input",
              "analog input"};
}

void EmptyPosition(PdoRecord& record, std::size_t position) {
  record.Mapping[position] = 0;
  record.MapSlot[position] = "--";
  record.MapChannel[position] = "--";
}

void StartPdo(PdoRecord& record, std::uint32_t cobId) {
  record.CobId = cobId;
  record.InhibitTime = 0;
  record.EventTimer = 0;
  // Index 1 is the second transmission-type text, which the CANopen load sets to "255".
  record.TransTypeIndex = 1;
}

void MakeEmpty(PdoRecord& record, std::uint32_t cobId) {
  StartPdo(record, cobId);
  record.MapCount = 0;
  for (std::size_t position = 0; position < PdoPositions; ++position) EmptyPosition(record, position);
}

// The module that supplies byte (or channel) `number` of a kind, counted over
// the whole direction, and the byte (channel) number within that module.
struct Location {
  bool found = false;
  std::uint8_t slot = 0;
  std::uint8_t channels = 0;
  int within = 0;
};

Location Locate(const Side& side, std::uint8_t kind, int number) {
  // Example: digital blocks of 2 bytes (slot 0) and 3 bytes (slot 2), number 3: rest goes to 1,
  // then to -2, so the result is slot 2, byte 1 within it. A number past the kind's total returns
  // found false.
  int rest = number;
  const std::size_t used = std::min<std::size_t>(side.blockCount, MaxSlots);
  for (std::size_t b = 0; b < used; ++b) {
    const IoBlock& block = side.blocks[b];
    if (block.Kind != kind) continue;
    rest -= block.Size;
    if (rest < 0) return Location{true, block.Slot, block.Channels, rest + block.Size};
  }
  return Location{};
}

void SetDigitalTexts(const Side& side, PdoRecord& record, std::size_t position, int byteNumber) {
  const Location where = Locate(side, KindDigital, byteNumber);
  if (!where.found) return;
  const int first = 8 * where.within;
  // A module's last byte ends at its last channel: with 12 channels, byte 1 covers 8 to 11.
  const int last = 8 * (where.within + 1) < where.channels ? first + 7 : where.channels - 1;
  record.MapSlot[position] = SignedText(where.slot);
  record.MapChannel[position] = PaddedDecimal(first) + "~" + PaddedDecimal(last);
}

void SetAnalogTexts(const Side& side, PdoRecord& record, std::size_t position, int channelNumber) {
  const Location where = Locate(side, KindAnalog, channelNumber);
  if (!where.found) return;
  for (std::size_t p = position; p < position + 2; ++p) {
    record.MapSlot[p] = SignedText(where.slot);
    record.MapChannel[p] = SignedText(where.within);
  }
}

// Digital bytes, eight to a PDO, at positions 0, 4, 5, 6, ... Returns the last
// position used (0 when there are no digital bytes).
int MapDigitalBytes(Side& side, std::uint8_t nodeId, PdoGenerationResult& result) {
  const int total = side.digitalBytes;
  int pdo = 0;
  if (total == 0) {
    MakeEmpty(side.table[0], side.baseCobId + nodeId);
    return 0;
  }
  for (int i = 0; i < total; ++i) {
    const std::size_t position = static_cast<std::size_t>(i % 8);
    if (position == 0) {
      // Example with 20 bytes: bytes 0-7 go to PDO 0, 8-15 to PDO 4, and 16-19 to positions 0-3 of
      // PDO 5, whose positions 4-7 are then emptied.
      if (i > 0) pdo = pdo == 0 ? 4 : pdo + 1;
      if (pdo > LastPdo) {
        // Bytes left without a PDO are only counted. Returning LastPdo means analog channels past
        // PDO 3 find no room either.
        result.DigitalBytesLeftOut = total - i;
        return LastPdo;
      }
      StartPdo(side.table[pdo], pdo == 0 ? side.baseCobId + nodeId : side.idleCobId);
    }
    PdoRecord& record = side.table[pdo];
    // Each entry is object << 16 | sub-index << 8 | bit length, so the first byte of 0x6200 maps
    // as 0x62000108.
    record.Mapping[position] = side.digitalObject * 65536 + static_cast<std::uint32_t>(i + 1) * 256 + 8;
    SetDigitalTexts(side, record, position, i);
    record.MapCount = static_cast<std::uint8_t>(position + 1);
    if (i == total - 1) {
      for (std::size_t p = position + 1; p < PdoPositions; ++p) EmptyPosition(record, p);
    }
  }
  return pdo;
}

// Analog channels, four to a PDO, at positions 1, 2, 3 and then after the
// last digital PDO. Returns the last position used (0 when there are none).
int MapAnalogChannels(Side& side, std::uint8_t nodeId, int lastDigital, PdoGenerationResult& result) {
  const int total = side.analogChannels;
  if (total == 0) return 0;
  int pdo = 1;
  int lastUsed = 0;
  for (int k = 0; k < total; ++k) {
    const std::size_t position = static_cast<std::size_t>(2 * (k % 4));
    if (position == 0) {
      // After PDO 3, analog PDOs skip past any digital PDOs from 4 on; with none, they continue at
      // 4.
      if (k > 0) pdo = (pdo == 3 && lastDigital >= 4) ? lastDigital + 1 : pdo + 1;
      if (pdo > LastPdo) {
        result.AnalogChannelsLeftOut = total - k;
        return lastUsed;
      }
      // Example for transmit, node 5, PDO 1: 0x180 + 0x100 + 5 = 0x285.
      StartPdo(side.table[pdo], pdo <= 3 ? side.baseCobId + 0x100 * pdo + nodeId : side.idleCobId);
      lastUsed = pdo;
    }
    PdoRecord& record = side.table[pdo];
    record.Mapping[position] = side.analogObject * 65536 + static_cast<std::uint32_t>(k + 1) * 256 + 16;
    // Each channel fills two positions, the second marked MapContinuation, so a PDO holds four
    // channels at positions 0, 2, 4 and 6.
    record.Mapping[position + 1] = MapContinuation;
    SetAnalogTexts(side, record, position, k);
    record.MapCount = static_cast<std::uint8_t>(position + 2);
    if (k == total - 1) {
      for (std::size_t p = position + 2; p < PdoPositions; ++p) EmptyPosition(record, p);
    }
  }
  return lastUsed;
}

std::string Counted(int count, const char* noun, const char* unit) {
  return std::to_string(count) + " " + noun + " " + unit + (count == 1 ? "" : "s");
}

std::string LeftOutMessage(const Side& side, const PdoGenerationResult& result) {
  std::string what;
  if (result.DigitalBytesLeftOut > 0) what = Counted(result.DigitalBytesLeftOut, side.digitalNoun, "byte");
  if (result.AnalogChannelsLeftOut > 0) {
    if (!what.empty()) what += " and ";
    what += Counted(result.AnalogChannelsLeftOut, side.analogNoun, "channel");
  }
  const bool one = result.DigitalBytesLeftOut + result.AnalogChannelsLeftOut == 1;
  // Example: "Only 16 transmit PDOs fit: 3 digital input bytes and 1 analog input channel were
  // left out of the PDOs."; "was" is used only for a single item.
  return "Only 16 " + std::string(side.pdoWord) + " PDOs fit: " + what + (one ? " was" : " were") +
         " left out of the PDOs.";
}

}  // namespace

PdoGenerationResult GenerateDefaultPdos(SharedState& state, Direction direction) {
  Side side = SideOf(state, direction);
  PdoGenerationResult result;
  side.count = 0;

  const int lastDigital = MapDigitalBytes(side, state.Rack.NodeId, result);
  const int lastAnalog = MapAnalogChannels(side, state.Rack.NodeId, lastDigital, result);

  int lastUsed = lastAnalog;
  // When no analog PDO lies past 3, PDOs 1 to 3 left unused are emptied with their own COB-IDs,
  // and the count is at least 4.
  if (lastAnalog <= 3) {
    for (int n = lastAnalog + 1; n <= 3; ++n) {
      MakeEmpty(side.table[n], side.baseCobId + 0x100 * static_cast<std::uint32_t>(n) + state.Rack.NodeId);
    }
    lastUsed = lastDigital >= 4 ? lastDigital : 3;
  }
  for (int n = lastUsed + 1; n <= LastPdo; ++n) MakeEmpty(side.table[n], side.idleCobId);
  // Example: 20 digital bytes and 6 analog channels use PDOs 0, 4, 5 and 1, 2. PDO 3 is emptied,
  // the count becomes 6, and PDOs 6 on get the idle COB-ID.
  side.count = static_cast<std::uint8_t>(lastUsed + 1);

  if (!result.Complete()) result.Message = LeftOutMessage(side, result);
  return result;
}

}  // namespace fieldset
