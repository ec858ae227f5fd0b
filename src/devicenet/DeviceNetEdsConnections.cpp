// The [IO_Info] section and the connection entries of the DeviceNet EDS
// file: one entry per assembly instance and one per application object
// data attribute, inputs first. The entries follow the connection lists
// item for item, so the list position a connection stores is the number of
// the entry its default line names.

#include <algorithm>

#include "base/NumberText.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/DeviceNetEdsLines.h"

namespace fieldset::eds {

namespace {

std::string Hex(int value) {
  return NumberToHexText(static_cast<std::uint32_t>(value));
}

std::string TwoDigitHex(int value) {
  std::string text = Hex(value);
  return text.size() < 2 ? "0" + text : text;
}

void WriteConnectionBlock(LineWriter& out, const char* key, const std::string& maskLine, int produced,
                          const std::string& consumedComment) {
  const std::string indent = Blanks(22);
  out.Line(Blanks(12) + key + " =");
  out.Line(indent + maskLine);
  out.Line(indent + SignedText(produced) + ", $ Default Input = Input" + SignedText(produced));
  out.Line(consumedComment);
}

// The lines of one connection entry after its key and byte-count lines.
struct EntryStyle {
  std::size_t indent;      // 20 for inputs, 21 for outputs
  std::size_t maskIndent;  // the analog input entries have one blank fewer
  int mask;
  const char* dataName;  // "INPUT DATA" / "OUTPUT DATA"
};

void WriteEntryBody(LineWriter& out, const EntryStyle& style, const std::string& names,
                    const std::string& path) {
  const std::string indent = Blanks(style.indent);
  out.Line(indent + "0,           $ all bits are significant");
  out.Line(Blanks(style.maskIndent) + "0x000" + Hex(style.mask) + ",      $ " + names);
  out.Line(indent + Quoted(style.dataName) + ", $ Name String ");
  out.Line(indent + "6,            $ Path Size");
  out.Line(indent + path);
  out.Line(indent + Quoted("This is a help string") + ";");
  out.Empty();
}

std::string AssemblyPath(int id, const char* commentLead) {
  return Quoted("20 04 24 " + Hex(id) + " 30 03") + commentLead + "$ Assembly Object Instance 0x" + Hex(id);
}

std::string ApplicationPath(int slot, const char* attribute) {
  const std::string instance = TwoDigitHex(slot + 1);
  return Quoted("20 64 24 " + instance + attribute) + ",    $ Application Object Instance " + instance;
}

}  // namespace

void WriteIoInfo(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks) {
  const auto& p = state.DeviceNet.ProducedChoice;
  const auto& c = state.DeviceNet.ConsumedChoice;
  const int m = masks.Connections;
  const std::string indent = Blanks(22);
  out.Line("[IO_Info]");
  out.Line(Blanks(12) + "Default = 0x000" + Hex(m) + ";        $ " + masks.Names + " as default");
  if (p[0] > 0 || c[0] > 0) {
    WriteConnectionBlock(out, "PollInfo", "0x000" + Hex(m) + ",        $ " + masks.Names, p[0],
                         indent + SignedText(c[0]) + "; $ Default Ouput = Output" + SignedText(c[0]));
  }
  if (c[1] > 0 || p[1] > 0) {
    WriteConnectionBlock(out, "StrobeInfo", "0x000" + Hex(m) + ",        $ " + masks.Names, p[1],
                         indent + SignedText(c[1]) + "; $ Default Ouput = Output" + SignedText(c[1]));
  }
  if (c[2] > 0 || p[2] > 0) {
    const std::string& n2 = masks.PollStrobe;
    const std::string noOutput = indent + SignedText(c[2]) + "; $ Default Ouput = Non Exist";
    // COS and cyclic are offered as two connections: each mask leaves the other out.
    WriteConnectionBlock(out, "COSInfo",
                         "0x000" + Hex(m - 8) + ",        $ " + (n2.empty() ? "COS" : n2 + "/COS"), p[2],
                         noOutput);
    WriteConnectionBlock(out, "CyclicInfo",
                         "0x000" + Hex(m - 4) + ",        $ " + (n2.empty() ? "Cyclic" : n2 + "/Cyclic"),
                         p[2], noOutput);
    out.Empty();
  }
}

void WriteInputEntries(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks) {
  const std::size_t assemblies = std::min<std::size_t>(state.Settings.TxPdoCount, PdoTableSize);
  const EntryStyle style{20, 20, masks.Produced, "INPUT DATA"};
  int entry = 0;
  const auto key = [&] { out.Line(Blanks(12) + "Input" + std::to_string(++entry) + " = "); };
  if (assemblies > 0) {
    out.Line("$ -- Input Connections -- ");
    out.Empty();
    for (std::size_t k = 0; k < assemblies; ++k) {
      key();
      out.Line(Blanks(19) + SignedText(state.Settings.TxPdoTable[k].MapCount) + ",           $ n Bytes");
      WriteEntryBody(out, style, masks.Names,
                     AssemblyPath(InputInstanceId(state, static_cast<int>(k)), ", "));
    }
  }
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    if (record.DiBytes == 0) continue;
    key();
    out.Line(Blanks(19) + SignedText(record.DiBytes) + ",           $ n Bytes-Digital Input ");
    WriteEntryBody(out, style, masks.Names, ApplicationPath(s, " 30 16"));
  }
  EntryStyle analog = style;
  analog.maskIndent = 19;
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    if (record.AiBytes == 0) continue;
    key();
    out.Line(Blanks(19) + SignedText(record.AiBytes) + ",           $ n Bytes-Analog Input ");
    WriteEntryBody(out, analog, masks.Names, ApplicationPath(s, " 30 17"));
  }
  // The produced lists offer a counter module's values after the analog
  // inputs: the controller serves them as the analog input data of the
  // slot's application object. A connection that names them points at the
  // entry numbered after the analog ones, so each counter slot needs one.
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    if (record.CounterBytes == 0) continue;
    key();
    out.Line(Blanks(19) + SignedText(record.CounterBytes) + ",           $ n Bytes-Counter Input ");
    WriteEntryBody(out, style, masks.Names, ApplicationPath(s, " 30 17"));
  }
}

void WriteOutputEntries(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks) {
  const std::size_t assemblies = std::min<std::size_t>(state.Settings.RxPdoCount, PdoTableSize);
  const EntryStyle style{21, 21, masks.Consumed, "OUTPUT DATA"};
  int entry = 0;
  const auto key = [&] { out.Line(Blanks(12) + "Output" + std::to_string(++entry) + " = "); };
  if (assemblies > 0) {
    out.Line("$ -- Output Connections -- ");
    out.Empty();
    for (std::size_t k = 0; k < assemblies; ++k) {
      key();
      out.Line(Blanks(20) + SignedText(state.Settings.RxPdoTable[k].MapCount) + ",           $ n Bytes");
      WriteEntryBody(out, style, masks.Names, AssemblyPath(OutputInstanceId(static_cast<int>(k)), ",    "));
    }
  }
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    if (record.DoBytes == 0) continue;
    key();
    out.Line(Blanks(20) + SignedText(record.DoBytes) + ",           $ n Bytes-Digital Output");
    WriteEntryBody(out, style, masks.Names, ApplicationPath(s, " 30 14"));
  }
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& record = state.Rack.SlotTable[s];
    if (record.AoBytes == 0) continue;
    key();
    out.Line(Blanks(20) + SignedText(record.AoBytes) + ",           $ n Bytes-Analog Output ");
    WriteEntryBody(out, style, masks.Names, ApplicationPath(s, " 30 15"));
  }
}

}  // namespace fieldset::eds
