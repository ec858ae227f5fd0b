/*
 * Writes the DeviceNet electronic data sheet in one fixed order: a comment header, the module,
 * application object and assembly comment tables, [File], [Device], an optional [IO_Info], then
 * the input and output connection entries and a closing comment. Every line passes through one
 * LineWriter, which holds the chosen format and records whether a user text had to be changed.
 * That record becomes the returned report. The connection masks are worked out once from the
 * produced and consumed choices and handed to both [IO_Info] and the entries, so the two always
 * agree.
 */
#include "devicenet/DeviceNetEds.h"

#include <algorithm>

#include "base/Latin1Text.h"
#include "base/NumberText.h"
#include "devicenet/DeviceNetEdsLines.h"

#ifndef FIELDSET_DEVICENET_VENDOR_CODE
// When the build defines no vendor code, the [Device] section writes 0.
#define FIELDSET_DEVICENET_VENDOR_CODE 0
#endif

namespace fieldset {

namespace {

using eds::Blanks;
using eds::LineWriter;
using eds::Quoted;

// Major and minor firmware numbers joined by a dot, with no padding: 2 and 5 give "2.5". The
// header comment and the EDS revision both use it.
std::string Version(const SharedState& state) {
  return std::to_string(state.Rack.FirmwareMajor) + "." + std::to_string(state.Rack.FirmwareMinor);
}

// Month, day and year joined by '-', with the year padded to four digits and month and day to
// PaddedDecimal's default width.
std::string DateText(const LocalDateTime& now) {
  return PaddedDecimal(now.Month) + "-" + PaddedDecimal(now.Day) + "-" + PaddedDecimal(now.Year, 4);
}

std::string TimeText(const LocalDateTime& now) {
  return PaddedDecimal(now.Hour) + ":" + PaddedDecimal(now.Minute) + ":" + PaddedDecimal(now.Second);
}

// Only description and author go through UserText, so only those can be altered for the format and
// counted in the report; the fixed texts are written as they stand.
void WriteHeader(LineWriter& out, const SharedState& state, std::string_view description,
                 std::string_view author) {
  out.Line("$ ORVANT-DNS Electronic Data Sheet");
  out.Line("$ Version " + Version(state));
  out.Line("$ File Description Section :");
  out.Line("$" + out.UserText(description));
  out.Line("$ Created by : " + out.UserText(author));
  // A rule of 91 '=' after the '$', the same width as the dash rule under the application object
  // table.
  out.Line("$" + std::string(91, '='));
  out.Line("$" + Blanks(17) + "Controller Information: " + std::to_string(state.Rack.SlotCount) +
           " slot DeviceNet Slave Device");
  out.Line("$");
}

void WriteFileSection(LineWriter& out, const SharedState& state, const LocalDateTime& now) {
  const std::string indent = Blanks(12);
  out.Line("[File]");
  out.Line(indent + "DescText   = " + Quoted("ORVANT DeviceNet I/O Controller ") + "; ");
  // Creation and modification date both come from `now`, so each writing stamps the file anew.
  out.Line(indent + "CreateDate = " + DateText(now) + ";" + "      $ created");
  out.Line(indent + "CreateTime = " + TimeText(now) + ";");
  out.Line(indent + "ModDate    = " + DateText(now) + ";");
  // The EDS revision is the firmware version, the same text as in the header.
  out.Line(indent + "Revision   = " + Version(state) + "; $ revision of EDS");
  out.Empty();
}

// `vendorCode` is written in decimal, as std::to_string gives it.
void WriteDeviceSection(LineWriter& out, const SharedState& state, bool offline, long vendorCode) {
  const std::string indent = Blanks(12);
  out.Line("[Device]");
  out.Line(indent + "VendCode    = " + std::to_string(vendorCode) + ";" + Blanks(12) + "$ Vendor Code");
  out.Line(indent + "VendName    = " + Quoted("ORVANT") + ";" + Blanks(7) + "$ Vendor Name");
  out.Line(indent + "ProdType    = 0; " + Blanks(13) + "$ Product Type");
  out.Line(indent + "ProdTypeStr = " + Quoted("Generic") + ";");
  // A configuration built without the controller is a product of its own.
  out.Line(indent + (offline ? "ProdCode    = 2;" : "ProdCode    = 3;"));
  out.Line(indent + "MajRev      = " + std::to_string(state.Rack.FirmwareMajor) + ";");
  out.Line(indent + "MinRev      = " + std::to_string(state.Rack.FirmwareMinor) + ";");
  out.Line(indent + "ProdName    = " + Quoted("ORVANT KDN-X") + ";" + Blanks(3) + "$ Product Name");
  out.Empty();
}

// Joins with '/' the names of the set bits among the lowest `bits` bits of `mask`, in bit order.
// Mask 13 with 4 bits gives "Poll/COS/Cyclic"; with 2 bits it gives "Poll". No set bit gives an
// empty string. `bits` may not exceed 4, the size of kNames.
std::string JoinNames(int mask, int bits) {
  static const char* kNames[] = {"Poll", "Strobe", "COS", "Cyclic"};
  std::string names;
  for (int bit = 0; bit < bits; ++bit) {
    if ((mask & (1 << bit)) == 0) continue;
    if (!names.empty()) names += "/";
    names += kNames[bit];
  }
  return names;
}

// Whether any connection entry follows: one per assembly and one per
// application object data attribute.
bool HasConnectionEntries(const SharedState& state) {
  if (state.Settings.RxPdoCount > 0 || state.Settings.TxPdoCount > 0) return true;
  // With no assemblies, any used slot that has data bytes still gets an application object entry.
  for (int s = 0; s < UsedSlots(state); ++s) {
    const SlotRecord& r = state.Rack.SlotTable[s];
    if (r.DiBytes + r.AiBytes + r.CounterBytes + r.DoBytes + r.AoBytes > 0) return true;
  }
  return false;
}

}  // namespace

long DeviceNetVendorCode() {
  return FIELDSET_DEVICENET_VENDOR_CODE;
}

EdsConnectionMasks DeviceNetConnectionMasks(const SharedState& state) {
  const auto& p = state.DeviceNet.ProducedChoice;
  const auto& c = state.DeviceNet.ConsumedChoice;
  EdsConnectionMasks masks;
  // A type counts when either side chose it. For example, produced {1,0,0} and consumed {0,0,2}
  // give Connections 1|4|8 = 13.
  if (p[0] >= 1 || c[0] >= 1) masks.Connections |= 1;
  if (p[1] >= 1 || c[1] >= 1) masks.Connections |= 2;
  // Change of state and cyclic share one pair of paths.
  if (p[2] >= 1 || c[2] >= 1) masks.Connections |= 4 | 8;
  masks.Names = JoinNames(masks.Connections, 4);
  masks.PollStrobe = JoinNames(masks.Connections, 2);
  // Each side's own mask reads only its first three choices, and bit 3 mirrors bit 2. With the
  // example above, Produced is 1 and Consumed is 4|8 = 12.
  const auto ownMask = [](const std::array<std::uint8_t, 4>& choice) {
    int mask = 0;
    for (int j = 0; j < 3; ++j) {
      if (choice[j] >= 1) mask |= 1 << j;
    }
    if (choice[2] >= 1) mask |= 8;
    return mask;
  };
  masks.Produced = ownMask(p);
  masks.Consumed = ownMask(c);
  return masks;
}

EdsWriteReport WriteDeviceNetEdsForVendor(std::ostream& stream, const SharedState& state,
                                          std::string_view description, std::string_view author, bool offline,
                                          LocalDateTime now, long vendorCode, EdsFormat format) {
  LineWriter out(stream, format);
  WriteHeader(out, state, description, author);
  eds::WriteModuleTable(out, state);
  eds::WriteApplicationObjectTable(out, state);
  eds::WriteAssemblyTable(out, state);
  WriteFileSection(out, state, now);
  WriteDeviceSection(out, state, offline, vendorCode);
  const EdsConnectionMasks masks = DeviceNetConnectionMasks(state);
  // The controller's tools leave [IO_Info] out without assemblies, so the
  // application object entries then stand in [Device].
  const bool ioInfo =
      out.Strict() ? HasConnectionEntries(state) : state.Settings.RxPdoCount > 0 || state.Settings.TxPdoCount > 0;
  // The input and output entries follow in either case; only the [IO_Info] section itself depends
  // on this test.
  if (ioInfo) eds::WriteIoInfo(out, state, masks);
  eds::WriteInputEntries(out, state, masks);
  eds::WriteOutputEntries(out, state, masks);
  out.Line("$ End of ORVANT-DNS EDS File");
  // The report holds only whether the writer changed any text.
  return {out.TextChanged()};
}

// Same as the call above, with the vendor code fixed at build time.
EdsWriteReport WriteDeviceNetEds(std::ostream& out, const SharedState& state, std::string_view description,
                                 std::string_view author, bool offline, LocalDateTime now, EdsFormat format) {
  return WriteDeviceNetEdsForVendor(out, state, description, author, offline, now, DeviceNetVendorCode(),
                                    format);
}

// The name depends only on the node ID, so every writing for the same node uses the same file
// name.
std::string DeviceNetEdsFileName(const SharedState& state) {
  return "TAVODNS" + SignedText(state.Rack.NodeId) + ".eds";
}

}  // namespace fieldset
