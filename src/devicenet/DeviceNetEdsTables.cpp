// The comment tables at the top of the DeviceNet EDS file: modules,
// application objects and assembly instances.

#include <algorithm>

#include "base/NumberText.h"
#include "devicenet/ApplicationObject.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/DeviceNetEdsLines.h"
#include "devicenet/DisplayForms.h"

namespace fieldset::eds {

namespace {

// The table columns use PaddedDecimal at its default width.
std::string Two(long long value) {
  return PaddedDecimal(value);
}

// Pads a model name to its column: 4-character names are the common case.
std::string ModuleNameFiller(std::size_t length, std::size_t forFour) {
  // `forFour` is the fill after a 4-character name, and each extra character takes one blank away.
  // Any other length, shorter or longer, gets forFour - 3. With 11, a 5-character name gets 10
  // blanks. `forFour` must be at least 3, or the unsigned subtraction wraps.
  switch (length) {
    case 4:
      return Blanks(forFour);
    case 5:
      return Blanks(forFour - 1);
    case 6:
      return Blanks(forFour - 2);
    default:
      return Blanks(forFour - 3);
  }
}

const char* TypeText(std::uint8_t moduleType) {
  // Only the low three bits are read; the values 4 to 7 all print "DIO".
  switch (moduleType & 7) {
    case 0:
      return "DI";
    case 1:
      return "DO";
    case 2:
      return "AI";
    case 3:
      return "AO";
    default:
      return "DIO";
  }
}

// A row is the instance ID in hex, the mapped count, then one slot and channel piece per position
// in use.
std::string AssemblyRow(const SharedState& state, Side side, std::size_t k) {
  const PdoRecord& record = AssemblyTable(state, side)[k];
  std::string row = "$" + Blanks(3) + NumberToHexText(InstanceId(state, side, static_cast<int>(k))) +
                    Blanks(8) + SignedText(record.MapCount) + Blanks(8);
  for (std::size_t p = 0; p < PdoPositions; ++p) {
    // Positions whose slot text is "--" get no piece, so the row lists only filled positions.
    if (record.MapSlot[p] == "--") continue;
    const std::string channel = TwoDigitText(record.MapChannel[p]);
    // Every piece is 12 characters wide: a byte range (00~07) is 5 long.
    row += "s" + TwoDigitText(record.MapSlot[p]) + " c" + channel + Blanks(channel.size() == 5 ? 2 : 5);
  }
  return row;
}

}  // namespace

void WriteModuleTable(LineWriter& out, const SharedState& state) {
  out.Line("$                   slot     ModuleName      Module Channel     Module Type");
  out.Line("$" + Blanks(16) + std::string(61, '-'));
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    // Slots are listed from 0, and the row holds the slot number as SignedText gives it.
    std::string row = "$" + Blanks(19) + SignedText(s) + Blanks(10);
    // An unknown module shows only asterisks, with no name, channel or type.
    if (record.ModuleCode == UnknownModule) {
      row += "*****";
    } else {
      row += record.ModelName + ModuleNameFiller(record.ModelName.size(), 11) + Two(record.ChannelCount) +
             " channel" + Blanks(9) + "Type=" + TypeText(record.ModuleType);
    }
    out.Line(row);
  }
  out.Line("$");
}

void WriteApplicationObjectTable(LineWriter& out, const SharedState& state) {
  out.Line("$==================== Application Object Information (Class ID: 0x64) ======================");
  out.Line("$ Instance No. Att.1      2       3     4     5    6    7    8    9   10   11   12   13   14");
  out.Line("$  Inst. Num   Name      Type    Conf  Chan  Len  Res  DOL  AOL  DIL  AIL  DON  AON  DIN  AIN");
  out.Line("$" + std::string(91, '-'));
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& r = state.Rack.SlotTable[s];
    // Instance numbers are slot + 1, matching the application object paths of the connection
    // entries.
    std::string row = "$" + Blanks(5) + Two(s + 1) + Blanks(7);
    // A slot with no model name shows asterisks and nothing else in its row.
    if (r.ModelName.empty()) {
      out.Line(row + "*****" + Blanks(2));
      continue;
    }
    row += r.ModelName + ModuleNameFiller(r.ModelName.size(), 5);
    if (r.KindText.empty()) {
      row += "*****" + Blanks(1);
    } else {
      row += r.KindText + Blanks(r.KindText.size() == 5 ? 4 : 1);
    }
    const std::string gap = Blanks(3);
    // The Conf and Res columns are always printed as asterisks. The others are channel count, data
    // length, then the byte counts and channel counts in header order.
    row += "****" + gap + Two(r.ChannelCount) + gap + Two(ApplicationDataLength(r)) + gap + "***" +
           Blanks(2) + Two(r.DoBytes) + gap + Two(r.AoBytes) + gap + Two(r.DiBytes) + gap + Two(r.AiBytes) +
           gap + Two(r.DoChannels) + gap + Two(r.AoChannels) + gap + Two(r.DiChannels) + gap +
           Two(r.AiChannels);
    out.Line(row);
  }
  out.Line("$");
}

void WriteAssemblyTable(LineWriter& out, const SharedState& state) {
  const std::string dashes = "$" + std::string(117, '-');
  out.Line(
      "$====================================== Assembly Object Information (Class ID: 0x04) "
      "=================================");
  out.Line(
      "$ Ins ID(H) Ins.Len    Mapping 0       1           2           3           4           5           6  "
      "     "
      "    7");
  out.Line(dashes);
  // Both counts are clamped to PdoTableSize, so a larger count never reads past the table.
  const std::size_t outputs = std::min<std::size_t>(state.Settings.RxPdoCount, PdoTableSize);
  const std::size_t inputs = std::min<std::size_t>(state.Settings.TxPdoCount, PdoTableSize);
  // Outputs come before inputs, and each block is written only when its count is above 0. An empty
  // side leaves only the headings and closing rules.
  if (outputs > 0) {
    out.Line("$ Out Ins:");
    for (std::size_t k = 0; k < outputs; ++k) out.Line(AssemblyRow(state, Side::Output, k));
    out.Line(dashes);
  }
  if (inputs > 0) {
    out.Line("$ In  Ins:");
    for (std::size_t k = 0; k < inputs; ++k) out.Line(AssemblyRow(state, Side::Input, k));
  }
  out.Line("$");
  out.Line("$" + std::string(118, '='));
}

}  // namespace fieldset::eds
