/*
 * Turns the shared state into the text cells of the two CANopen result grids. PdoResultGrid reads
 * one direction's PDO table and count. DeviceObjectGrid walks the used slots through
 * CollectDigital or CollectAnalog, which gather input and output entries into two lists that are
 * then laid side by side under fixed object-index headings. Nothing in the state is changed.
 */
#include "canopen/CanopenGrids.h"

#include <algorithm>
#include <cmath>

#include "base/NumberText.h"
#include "canopen/OutputErrors.h"

namespace fieldset {

namespace {

// One heading row plus one row for each PDO a table can hold; rows past the direction's count keep
// empty cells.
constexpr std::size_t PdoGridRows = PdoTableSize + 1;
constexpr std::size_t PdoGridColumns = 13;
constexpr std::size_t DeviceObjectColumns = 5;

// Upper-case hex; a negative value shows its 32-bit two's complement.
std::string Hex(long long value) {
  // The cast to 32 bits makes -1 reach the formatter as 0xFFFFFFFF.
  return NumberToHexText(static_cast<std::uint32_t>(value));
}

// One row of an object column: the text of the byte or channel, and for
// outputs its error mode and error value.
struct ObjectEntry {
  std::string name;
  std::string mode;
  std::string value;
};

// Digital byte b of a module: its first and last channel. A byte that is not
// full ends at the module's last channel.
std::string ByteRange(const SlotRecord& record, const char* kind, int byte, int channels) {
  const int first = 8 * byte;
  // When the channel count does not reach this byte, the byte is taken as full. Example: 12
  // channels, byte 1 gives first 8 and last min(15, 11) = 11, shown as 8 and B.
  const int last = channels > first ? std::min(first + 7, channels - 1) : first + 7;
  return record.ModelName + "_" + kind + " " + Hex(first) + "~ " + kind + " " + Hex(last);
}

void CollectDigital(const SharedState& state, std::vector<ObjectEntry>& inputs,
                    std::vector<ObjectEntry>& outputs) {
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    for (int b = 0; b < record.DiBytes; ++b)
      inputs.push_back({ByteRange(record, "DI", b, record.DiChannels), {}, {}});
    // Output bytes are capped at the number of stored error values, so DoErrorValue[b] is read
    // only within its size.
    const int outputBytes = std::min<int>(record.DoBytes, static_cast<int>(record.DoErrorValue.size()));
    for (int b = 0; b < outputBytes; ++b) {
      outputs.push_back({ByteRange(record, "DO", b, record.DoChannels), Hex(record.ErrorMode[b]),
                         Hex(record.DoErrorValue[b])});
    }
  }
}

void CollectAnalog(const SharedState& state, std::vector<ObjectEntry>& inputs,
                   std::vector<ObjectEntry>& outputs) {
  for (int slot = 0; slot < UsedSlots(state); ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    for (int ch = 0; ch < record.AiChannels; ++ch)
      inputs.push_back({record.ModelName + "_AI " + SignedText(ch), {}, {}});
    const int outputChannels = std::min<int>(record.AoChannels, static_cast<int>(record.AoErrorValue.size()));
    for (int ch = 0; ch < outputChannels; ++ch) {
      // Only a CurrentRange of 1 shows as current; every other code shows as volts. The mode is
      // decimal here but hex on the digital tab.
      const char* unit = record.CurrentRange[ch] == 1 ? " mA" : " V";
      outputs.push_back({record.ModelName + "_AO " + SignedText(ch), std::to_string(record.ErrorMode[ch]),
                         Hex(ErrorValueIntegerPart(record.AoErrorValue[ch])) + unit});
    }
  }
}

}  // namespace

TextGrid PdoResultGrid(const SharedState& state, Direction direction) {
  TextGrid grid(PdoGridRows, std::vector<std::string>(PdoGridColumns));
  grid[0] = {"PDO NO.", "COB-ID (Hex)", "Transmission Type", "Inhibit Time", "Event Timer"};
  // Row 0 is replaced by the five fixed headings, then grows by one "Mapping k" heading per
  // mapping position.
  for (std::size_t k = 0; k < PdoPositions; ++k) grid[0].push_back("Mapping " + std::to_string(k));

  const bool receive = direction == Direction::Receive;
  const PdoTable& table = receive ? state.Settings.RxPdoTable : state.Settings.TxPdoTable;
  const std::size_t count =
      std::min<std::size_t>(receive ? state.Settings.RxPdoCount : state.Settings.TxPdoCount, PdoTableSize);
  for (std::size_t n = 0; n < count; ++n) {
    const PdoRecord& pdo = table[n];
    std::vector<std::string>& row = grid[n + 1];
    row[0] = std::to_string(n + 1);
    row[1] = NumberToHexText(pdo.CobId);
    // A transmission-type index outside the text list leaves the cell empty instead of reading
    // past the list.
    row[2] =
        pdo.TransTypeIndex < state.Canopen.TransTypeText.size() ? state.Canopen.TransTypeText[pdo.TransTypeIndex] : "";
    row[3] = std::to_string(pdo.InhibitTime);
    row[4] = std::to_string(pdo.EventTimer);
    for (std::size_t k = 0; k < PdoPositions; ++k)
      row[5 + k] = "s" + pdo.MapSlot[k] + "c" + pdo.MapChannel[k];
  }
  return grid;
}

TextGrid DeviceObjectGrid(const SharedState& state, DeviceObjectTab tab) {
  std::vector<ObjectEntry> inputs;
  std::vector<ObjectEntry> outputs;
  TextGrid grid;
  if (tab == DeviceObjectTab::Digital) {
    CollectDigital(state, inputs, outputs);
    grid.push_back({"Index", "0x6000", "0x6200", "0x6206", "0x6207"});
    grid.push_back({"Description", "Read DI", "Write DO", "DO Err Mode", "DO Err Value"});
  } else {
    CollectAnalog(state, inputs, outputs);
    grid.push_back({"Index", "0x6401", "0x6411", "0x6443", "0x6444"});
    grid.push_back({"Description", "Read AI", "Write AO", "AO Err Mode", "AO Err Value"});
  }
  // Sub-index 0 holds each object's entry count: the input count under the read object, and the
  // output count under the write, error-mode and error-value objects, which share one list.
  const std::string outputCount = SignedText(static_cast<long long>(outputs.size()));
  grid.push_back({"Sub-Index 0", SignedText(static_cast<long long>(inputs.size())), outputCount, outputCount,
                  outputCount});

  const std::size_t rows = std::max(inputs.size(), outputs.size());
  for (std::size_t n = 0; n < rows; ++n) {
    std::vector<std::string> row(DeviceObjectColumns);
    // Sub-indices count from 1 in hex, so the tenth entry is Sub-Index A; the shorter list leaves
    // its cells empty on the extra rows.
    row[0] = "Sub-Index " + Hex(static_cast<long long>(n + 1));
    if (n < inputs.size()) row[1] = inputs[n].name;
    if (n < outputs.size()) {
      row[2] = outputs[n].name;
      row[3] = outputs[n].mode;
      row[4] = outputs[n].value;
    }
    grid.push_back(std::move(row));
  }
  return grid;
}

}  // namespace fieldset
