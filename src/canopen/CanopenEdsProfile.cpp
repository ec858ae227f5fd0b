/*
 * Writes the CANopen EDS sections for the PDOs and for the I/O-profile objects through EdsBlocks.
 * WritePdoObjects writes the 16 communication-parameter objects of one direction, then that
 * direction's 16 mapping objects. Mapped digital bytes and analog channels are numbered across all
 * of those PDOs. WriteProcessDataObjects adds each I/O group only when the rack totals show that
 * kind of I/O. It takes channel counts from the byte totals, and output error settings from the
 * state or from the slot records.
 */
#include "canopen/CanopenEdsProfile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "canopen/OutputErrors.h"

namespace fieldset {

namespace {

std::string Dec(long long value) {
  return std::to_string(value);
}

// Channels 8K-7 .. 8K of digital byte K, as the profile names them: "9h to 10h".
std::string ByteChannels(int k) {
  return EdsHex(8 * k - 7) + "h to " + EdsHex(8 * k) + "h";
}

void WriteCommunicationParameters(EdsBlocks& eds, const PdoTable& table, bool receive) {
  for (int v = 0; v < static_cast<int>(PdoTableSize); ++v) {
    const PdoRecord& pdo = table[v];
    // Each PDO gets its own COB-ID from the table, while the transmission type is fixed at 0xFF
    // for every PDO.
    const std::string cobId = "0x" + NumberToHexText(pdo.CobId);
    if (receive) {
      const std::string section = "140" + EdsHex(v);
      eds.Header(section, "3", "Receive PDO " + Dec(v) + " Parameter", "0x9");
      eds.Entry(section + "sub0", "Largest Sub-Index Supported", "0x7", "0x0005", "ro", "0x2", "0");
      eds.Entry(section + "sub1", "COB-ID used by PDO", "0x7", "0x0007", "rw", cobId, "0");
      eds.Entry(section + "sub2", "Transmission Type", "0x7", "0x0005", "rw", "0xFF", "0");
    } else {
      const std::string section = "180" + EdsHex(v);
      eds.Header(section, "5", "Transmit PDO " + Dec(v) + " Parameter", "0x9");
      // Transmit parameters declare five as the largest sub-index and write subs 3 and 5 (inhibit
      // time and event timer) from the table. Sub 4 is not written.
      eds.Entry(section + "sub0", "Largest Sub-Index Supported", "0x7", "0x0005", "ro", "0x5", "0");
      eds.Entry(section + "sub1", "COB-ID used by PDO", "0x7", "0x0007", "rw", cobId, "0");
      eds.Entry(section + "sub2", "Transmission Type", "0x7", "0x0005", "rw", "0xFF", "0");
      eds.Entry(section + "sub3", "Inhibit Time", "0x7", "0x0006", "rw", "0x" + EdsHex(pdo.InhibitTime), "0");
      eds.Entry(section + "sub5", "Event Timer", "0x7", "0x0006", "rw", "0x" + EdsHex(pdo.EventTimer), "0");
    }
  }
}

// The mapped objects are numbered across the direction's 16 PDOs: digital
// groups of eight channels and analog channels each have their own count.
void WriteMappingParameters(EdsBlocks& eds, const PdoTable& table, bool receive) {
  // Any mapping above this is a 16-bit analog object; the continuation
  // marker and the digital bytes lie below it.
  const std::uint32_t analogFloor = receive ? 0x64110000 : 0x64010000;
  int group = 1;
  int analog = 1;
  for (int v = 0; v < static_cast<int>(PdoTableSize); ++v) {
    const PdoRecord& pdo = table[v];
    // MapCount is capped at PdoPositions, so a larger count cannot read past the Mapping array.
    const std::size_t used = std::min<std::size_t>(pdo.MapCount, PdoPositions);
    // An analog mapping takes two positions. It is not counted itself; the position after it,
    // which lies below the floor, is counted in its place, and a digital byte counts once.
    // Example: digital, analog, marker counts 2, which matches the two subs written below.
    const long long objects =
        std::count_if(pdo.Mapping.begin(), pdo.Mapping.begin() + static_cast<std::ptrdiff_t>(used),
                      [analogFloor](std::uint32_t mapping) { return mapping <= analogFloor; });
    const std::string section = (receive ? "160" : "1A0") + EdsHex(v);
    // The header's sub count is one more than the object count, to cover sub0.
    eds.Header(section, Dec(objects + 1), (receive ? "Receive PDO " : "Transmit PDO ") + Dec(v) + " Mapping",
               "0x9");
    eds.Entry(section + "sub0", "Number of Mapped Objects", "0x7", "0x0005", "rw", "0x" + Dec(objects), "0");
    int sub = 1;
    // Set after an analog mapping, so that its second position is skipped and not written as a
    // digital byte.
    bool secondByte = false;
    for (std::size_t p = 0; p < used; ++p) {
      if (secondByte) {
        secondByte = false;
        continue;
      }
      std::string name;
      if (pdo.Mapping[p] > analogFloor) {
        name = "Write Analog Output " + Dec(analog++) + (receive ? "h" : " h");
        secondByte = true;
      } else {
        name = "Write Output " + ByteChannels(group++);
      }
      // Sub numbers restart at 1 in each PDO, while group and analog keep counting across PDOs.
      eds.Entry(section + "sub" + EdsHex(sub++), name, "0x7", "0x0007", "rw", "0x" + EdsHex(pdo.Mapping[p]),
                "0");
    }
  }
}

void WriteDigitalInputs(EdsBlocks& eds, int bytes) {
  // One sub per input byte plus sub0. The input entries pass no default value.
  eds.Header("6000", Dec(bytes + 1), "Read Input 8-Bit", "0x8");
  eds.Entry("6000sub0", "Number of Inputs 8-Bit", "0x7", "0x0005", "ro", "0x" + EdsHex(bytes), "0");
  for (int k = 1; k <= bytes; ++k) {
    eds.Entry("6000sub" + EdsHex(k), "Number of Inputs " + ByteChannels(k), "0x7", "0x0005", "ro",
              std::nullopt, "1");
  }
}

void WriteDigitalOutputs(EdsBlocks& eds, const SharedState& state, bool online) {
  const int bytes = state.Rack.DoByteCount;
  // Online the finish has just stored these settings in the controller; a
  // list that does not cover the rack is taken from the slot records again.
  std::vector<std::uint8_t> errors = state.Canopen.OutputErrorBytes;
  // Each output byte has two error bytes, the mode first and then the value, so the list must hold
  // 2 x bytes entries. Example: 3 output bytes need 6, so a list of 4 is rebuilt from the slot
  // records.
  if (online && errors.size() < 2 * static_cast<std::size_t>(bytes)) errors = CollectOutputErrorBytes(state);
  // Any index still past the end of the list reads as 0.
  const auto errorByte = [&errors](std::size_t index) -> std::uint8_t {
    return index < errors.size() ? errors[index] : 0;
  };
  const std::string count = "0x" + EdsHex(bytes);

  eds.Header("6200", Dec(bytes + 1), "Write Output 8-Bit", "0x8");
  eds.Entry("6200sub0", "Number of Outputs 8-Bit", "0x7", "0x0005", "ro", count, "0");
  for (int k = 1; k <= bytes; ++k) {
    eds.Entry("6200sub" + EdsHex(k), "Number of Outputs " + ByteChannels(k), "0x7", "0x0005", "rww", "0x0",
              "1");
  }
  eds.Header("6206", Dec(bytes + 1), "Error Mode Output 8-Bit", "0x8");
  eds.Entry("6206sub0", "Number of Outputs 8-Bit", "0x7", "0x0005", "ro", count, "0");
  for (int k = 1; k <= bytes; ++k) {
    // Offline the list is not used: every byte gets mode 0xFF here and value 0x00 below.
    const std::string mode = online ? "0x" + EdsHex(errorByte(2 * (k - 1))) : "0xFF";
    eds.Entry("6206sub" + EdsHex(k), "Number of Outputs " + ByteChannels(k), "0x7", "0x0005", "rw", mode,
              "0");
  }
  eds.Header("6207", Dec(bytes + 1), "Error Value Output 8-Bit", "0x8");
  eds.Entry("6207sub0", "Number of Outputs 8-Bit", "0x7", "0x0005", "ro", count, "0");
  for (int k = 1; k <= bytes; ++k) {
    const std::string value = online ? "0x" + EdsHex(errorByte(2 * (k - 1) + 1)) : "0x00";
    eds.Entry("6207sub" + EdsHex(k), "Number of Outputs " + ByteChannels(k), "0x7", "0x0005", "rw", value,
              "0");
  }
}

void WriteAnalogInputs(EdsBlocks& eds, int channels) {
  eds.Header("6401", Dec(channels + 1), "Read Analogue Input 16-Bit", "0x8");
  eds.Entry("6401sub0", "Number of Analogue Inputs 16-Bit", "0x7", "0x0005", "ro", "0x" + EdsHex(channels),
            "0");
  for (int k = 1; k <= channels; ++k) {
    eds.Entry("6401sub" + EdsHex(k), "Analogue Inputs " + Dec(k), "0x7", "0x0003", "ro", std::nullopt, "1");
  }
}

// Error settings of every analog output channel, in slot and channel order.
struct AnalogOutputError {
  std::uint8_t mode;
  float value;
};

std::vector<AnalogOutputError> AnalogOutputErrors(const SharedState& state) {
  std::vector<AnalogOutputError> errors;
  const std::size_t slots = std::min<std::size_t>(state.Rack.SlotCount, MaxSlots);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    const SlotRecord& record = state.Rack.SlotTable[slot];
    if (ModuleClassOf(record.ModuleType) != ClassAnalogOutput) continue;
    // The channel count is capped at the nine error values a slot record holds, so a larger
    // ChannelCount cannot index past AoErrorValue or ErrorMode.
    const std::size_t channels = std::min<std::size_t>(record.ChannelCount, record.AoErrorValue.size());
    for (std::size_t ch = 0; ch < channels; ++ch)
      errors.push_back({record.ErrorMode[ch], record.AoErrorValue[ch]});
  }
  return errors;
}

void WriteAnalogOutputs(EdsBlocks& eds, const SharedState& state, int channels) {
  // The three headers share one sub count built from the byte total. The 6443 and 6444 entries,
  // however, are listed from the slot records, one per analog output channel found.
  const std::string subNumber = Dec(channels + 1);
  const std::string count = "0x" + EdsHex(channels);
  eds.Header("6411", subNumber, "Write Analogue Output 16-Bit", "0x8");
  eds.Entry("6411sub0", "Number of Analogue Outputs 16-Bit", "0x7", "0x0005", "ro", count, "0");
  for (int k = 1; k <= channels; ++k) {
    eds.Entry("6411sub" + EdsHex(k), "Analogue Outputs " + Dec(k), "0x7", "0x0003", "rww", "0x0", "1");
  }
  const std::vector<AnalogOutputError> errors = AnalogOutputErrors(state);
  eds.Header("6443", subNumber, "Analog Output Error Mode", "0x8");
  eds.Entry("6443sub0", "Number of Analogue Outputs 16-Bit", "0x7", "0x0005", "ro", count, "0");
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const long long k = static_cast<long long>(i + 1);
    eds.Entry("6443sub" + EdsHex(k), "Error Mode Analogue Outputs " + Dec(k), "0x7", "0x0005", "rw",
              "0x" + EdsHex(errors[i].mode), "0");
  }
  eds.Header("6444", subNumber, "Write Analogue Output 16-Bit", "0x8");
  eds.Entry("6444sub0", "Number of Analogue Outputs 16-Bit", "0x7", "0x0005", "ro", count, "0");
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const long long k = static_cast<long long>(i + 1);
    eds.Entry("6444sub" + EdsHex(k), "Analogue Outputs " + Dec(k), "0x7", "0x0007", "rw",
              "0x" + EdsHex(ErrorValueIntegerPart(errors[i].value)), "0");
  }
}

}  // namespace

void WritePdoObjects(EdsBlocks& eds, const PdoTable& table, bool receive) {
  WriteCommunicationParameters(eds, table, receive);
  WriteMappingParameters(eds, table, receive);
}

void WriteProcessDataObjects(EdsBlocks& eds, const SharedState& state, bool online) {
  // Each group is written only when its byte total is non-zero, the same tests OptionalObjects
  // uses to list the objects.
  if (state.Rack.DiByteCount > 0) WriteDigitalInputs(eds, state.Rack.DiByteCount);
  if (state.Rack.DoByteCount > 0) WriteDigitalOutputs(eds, state, online);
  // Analog totals are in bytes and each channel is 16 bits. Example: 6 input bytes give 3
  // channels, written as 3 subs after sub0.
  if (state.Rack.AiByteCount > 0) WriteAnalogInputs(eds, state.Rack.AiByteCount / 2);
  if (state.Rack.AoByteCount > 0) WriteAnalogOutputs(eds, state, state.Rack.AoByteCount / 2);
}

}  // namespace fieldset
