/*
 * Writes the complete CANopen EDS text for the rack in the state, section by section, to one
 * stream through EdsBlocks. WriteCanopenEds fixes the order: file and device information, the
 * dummy-usage list, the mandatory objects, the optional-object list and the communication objects,
 * then the PDO and process-data sections and the manufacturer objects. OptionalObjects and the
 * section writers test the same conditions (heartbeat flag, PDO counts, rack byte totals), so the
 * list and the objects written stay in step. The format chooses between the strict form and the
 * older one for times, product lines and one spacing.
 */
#include "canopen/CanopenEdsWriter.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/Latin1Text.h"
#include "base/NumberText.h"
#include "canopen/CanopenEdsProfile.h"
#include "canopen/CanopenParameters.h"
#include "canopen/EdsBlocks.h"
#include "modules/ChannelRanges.h"

#ifndef FIELDSET_CANOPEN_VENDOR_ID
// Each build-time number falls back to this default when the build defines none. These values feed
// the vendor number and CanopenProductNumber.
#define FIELDSET_CANOPEN_VENDOR_ID 0
#endif
#ifndef FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_A
#define FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_A 1
#endif
#ifndef FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_B
#define FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_B 2
#endif
#ifndef FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_C
#define FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_C 3
#endif
#ifndef FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_D
#define FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_D 4
#endif

namespace fieldset {

namespace {

std::string Dec(long long value) {
  return std::to_string(value);
}

// The master tools read a 12-hour clock; the controller's own tools always
// wrote noon hours as "AM" and the hour after midnight as 00, and the files
// have kept that form. A strict file has the clock's own 12 in both.
std::string TimeText(const LocalDateTime& time, EdsFormat format) {
  if (format == EdsFormat::Strict) {
    // Strict example: hour 0 gives 12AM, 12 gives 12PM and 13 gives 1PM.
    const int hour = time.Hour % 12 == 0 ? 12 : time.Hour % 12;
    return PaddedDecimal(hour) + ":" + PaddedDecimal(time.Minute) + (time.Hour >= 12 ? "PM" : "AM");
  }
  // The older form counts only hours above 12 as afternoon: 12 gives 12AM, 0 stays hour 0 with AM,
  // and 13 gives 1PM.
  const bool afternoon = time.Hour > 12;
  const int hour = afternoon ? time.Hour - 12 : time.Hour;
  return PaddedDecimal(hour) + ":" + PaddedDecimal(time.Minute) + (afternoon ? "PM" : "AM");
}

std::string DateText(const LocalDateTime& date) {
  // Month, day and a four-wide year, in month-day-year order.
  return PaddedDecimal(date.Month) + "-" + PaddedDecimal(date.Day) + "-" + PaddedDecimal(date.Year, 4);
}

// The controller model is named after the rack size.
std::optional<std::string> ModelOf(std::uint8_t slotCount) {
  // Only rack sizes 1, 2, 4 and 8 have a model. Any other count gives none, and WriteDeviceInfo
  // then leaves out the product lines.
  switch (slotCount) {
    case 8:
      return "KCO-D";
    case 4:
      return "KCO-C";
    case 2:
      return "KCO-B";
    case 1:
      return "KCO-A";
    default:
      return std::nullopt;
  }
}

bool HeartbeatChosen(const SharedState& state) { return (state.Settings.UserDefinedFlags & HeartbeatFlag) != 0; }

void WriteFileInfo(EdsBlocks& eds, const SharedState& state, const LocalDateTime& creation,
                   const LocalDateTime& modification) {
  eds.Line("[FileInfo]");
  eds.Line("FileName=COPN" + Dec(state.Rack.NodeId) + ".eds");
  eds.Line("FileVersion=1");
  eds.Line("FileRevision=0");
  eds.Line("EDSVersion=1.0");
  // An empty text, which is what ChooseEdsTexts stores when nothing was typed, falls back to the
  // fixed description. A typed text goes through UserText.
  eds.Line("Description=" + (state.Settings.EdsDescription.empty() ? std::string("ORVANT CANopen I/O Slave Device")
                                                                   : eds.UserText(state.Settings.EdsDescription)));
  eds.Line("CreationTime=" + TimeText(creation, eds.format()));
  eds.Line("CreationDate=" + DateText(creation));
  eds.Line("CreatedBy=" +
           (state.Settings.EdsCreatedBy.empty() ? std::string("ORVANT") : eds.UserText(state.Settings.EdsCreatedBy)));
  eds.Line("ModificationTime=" + TimeText(modification, eds.format()));
  eds.Line("ModificationDate=" + DateText(modification));
  eds.Line("ModifiedBy=None");
  eds.EmptyLine();
}

void WriteDeviceInfo(EdsBlocks& eds, const SharedState& state) {
  char vendor[16];
  // The vendor ID is written as eight upper-case hex digits.
  std::snprintf(vendor, sizeof vendor, "%08X", static_cast<unsigned>(FIELDSET_CANOPEN_VENDOR_ID));
  eds.Line("[DeviceInfo]");
  eds.Line("VendorName=ORVANT CO. LTd.");
  eds.Line(std::string("VendorNumber=0x") + vendor);
  if (const auto model = ModelOf(state.Rack.SlotCount)) {
    eds.Line("ProductName=ORVANT CANopen Slave Device");
    // Strict files get the numeric product code and a revision line without a space. The older
    // form puts the model name in ProductNumber.
    if (eds.Strict()) {
      eds.Line("ProductNumber=" + Dec(CanopenProductNumber(state.Rack.SlotCount)));
      eds.Line("RevisionNumber=0");
    } else {
      eds.Line("ProductNumber=" + *model);
      eds.Line("RevisionNumber= 0");
    }
    eds.Line("OrderCode=" + *model);
  }
  for (int w = 7; w >= 0; --w) {
    // The key is the first seven characters of the baud text, trimmed: "    10   Kbps" gives "10",
    // "  125   Kbps" gives "125" and "1000   Kbps" gives "1000". The keys therefore depend on
    // which application's texts LoadBaudRateText last loaded.
    const std::string key = TrimSpaces(std::string_view(state.Session.BaudRateText[w]).substr(0, 7));
    // Entries run from code 7 down to 0, and only the entry whose index equals BaudCode is marked
    // 1.
    eds.Line("BaudRate_" + key + (w == state.Rack.BaudCode ? "=1" : "=0"));
  }
  for (const char* line :
       {"SimpleBootUpSlave=1", "SimpleBootUpMaster=0", "Granularity=8", "DynamicChannelsSupported=0",
        "GroupMessaging=0", "NrOfRxPdo=16", "NrOfTxPdo=16", "LSS_Supported=0"}) {
    eds.Line(line);
  }
  eds.EmptyLine();
}

void WriteDummyUsage(EdsBlocks& eds) {
  eds.Line("[DummyUsage]");
  for (int d = 1; d <= 7; ++d) eds.Line("Dummy000" + Dec(d) + "=0");
  eds.EmptyLine();
}

// Device type 401 (the I/O profile) with one function bit per kind of I/O.
std::uint32_t DeviceType(const SharedState& state) {
  std::uint32_t type = 401;
  // Example: digital inputs and analog outputs give 401 + 0x10000 + 0x80000 = 0x90191.
  if (state.Rack.DiByteCount > 0) type += 0x10000;
  if (state.Rack.DoByteCount > 0) type += 0x20000;
  if (state.Rack.AiByteCount > 0) type += 0x40000;
  if (state.Rack.AoByteCount > 0) type += 0x80000;
  return type;
}

void WriteMandatoryObjects(EdsBlocks& eds, const SharedState& state) {
  eds.Line("[MandatoryObjects]");
  eds.Line("SupportedObjects=3");
  eds.Line("1=0x1000");
  eds.Line("2=0x1001");
  eds.Line("3=0x1018");
  eds.EmptyLine();
  // The Error Register and identity entries take an empty default value rather than std::nullopt.
  const std::optional<std::string> empty = std::string();
  eds.Entry("1000", "Device Type", "0x7", "0x0007", "ro", "0x" + EdsHex(DeviceType(state)), "0");
  eds.Entry("1001", "Error Register", "0x7", "0x0005", "ro", empty, "0");
  eds.Header("1018", "5", "Identity Object", "0x9");
  eds.Entry("1018sub0", "number of entries", "0x7", "0x0005", "ro", "0x4", "0");
  eds.Entry("1018sub1", "Vendor ID", "0x7", "0x0007", "ro", empty, "0");
  eds.Entry("1018sub2", "Product code", "0x7", "0x0007", "ro", empty, "0");
  eds.Entry("1018sub3", "Revision number", "0x7", "0x0007", "ro", empty, "0");
  eds.Entry("1018sub4", "Serial number", "0x7", "0x0007", "ro", empty, "0");
}

std::vector<std::string> OptionalObjects(const SharedState& state) {
  const bool heartbeat = HeartbeatChosen(state);
  std::vector<std::string> list = {"1003", "1005", "1008", "1009", "100A"};
  // With the heartbeat flag set, the list names 0x1017 in place of the guard-time pair
  // 0x100C/0x100D, just as WriteCommunicationObjects writes them.
  if (!heartbeat) list.insert(list.end(), {"100C", "100D"});
  list.insert(list.end(), {"1014", "1015"});
  if (heartbeat) list.push_back("1017");
  list.push_back("1200");
  // Each direction with at least one PDO adds 32 objects, 16 communication and 16 mapping, since
  // WritePdoObjects always writes 16 of each. Example: no heartbeat, receive PDOs only and digital
  // inputs only give 10 + 32 + 1 = 43 entries.
  const auto addPdoObjects = [&list](const char* communication, const char* mapping) {
    for (int v = 0; v < 16; ++v) list.push_back(communication + EdsHex(v));
    for (int v = 0; v < 16; ++v) list.push_back(mapping + EdsHex(v));
  };
  if (state.Settings.RxPdoCount > 0) addPdoObjects("140", "160");
  if (state.Settings.TxPdoCount > 0) addPdoObjects("180", "1A0");
  if (state.Rack.DiByteCount > 0) list.push_back("6000");
  if (state.Rack.DoByteCount > 0) list.insert(list.end(), {"6200", "6206", "6207"});
  if (state.Rack.AiByteCount > 0) list.push_back("6401");
  if (state.Rack.AoByteCount > 0) list.insert(list.end(), {"6411", "6443", "6444"});
  return list;
}

void WriteOptionalList(EdsBlocks& eds, const SharedState& state) {
  const std::vector<std::string> list = OptionalObjects(state);
  eds.Line("[OptionalObjects]");
  // The older form keeps a space after the equals sign.
  eds.Line(std::string("SupportedObjects=") + (eds.Strict() ? "" : " ") +
           Dec(static_cast<long long>(list.size())));
  for (std::size_t n = 0; n < list.size(); ++n)
    eds.Line(Dec(static_cast<long long>(n + 1)) + "=0x" + list[n]);
  eds.EmptyLine();
}

void WriteCommunicationObjects(EdsBlocks& eds, const SharedState& state) {
  eds.Header("1003", "6", "pre-defined error field", "0x08");
  eds.Entry("1003sub0", "number of errors", "0x7", "0x0005", "rw", "0x0", "0");
  for (int sub = 1; sub <= 5; ++sub) {
    eds.Entry("1003sub" + Dec(sub), "standard error field", "0x7", "0x0007", "ro", "0x0", "0");
  }
  eds.Entry("1005", "COB-ID SYNC", "0x7", "0x0007", "rw", "0x80", "0");
  // The device name is the model from ModelOf, which has no value for a rack size without a model.
  eds.Entry("1008", "Manufacturer device name", "0x7", "0x0009", "const", ModelOf(state.Rack.SlotCount), "0");
  eds.Entry("1009", "Manufacturer hardware version", "0x7", "0x0009", "const", "01", "0");
  eds.Entry("100A", "Manufacturer software version", "0x7", "0x0009", "const", "0.00-20030130", "0");
  const bool heartbeat = HeartbeatChosen(state);
  if (!heartbeat) {
    eds.Entry("100C", "Guard Time", "0x7", "0x0006", "rw", "0x" + EdsHex(state.Canopen.GuardTime), "0");
    eds.Entry("100D", "life time factor", "0x7", "0x0005", "rw", "0x" + EdsHex(state.Canopen.LifeTimeFactor), "0");
  }
  // The emergency and SDO COB-IDs are given relative to $NODEID, so they follow the node's ID. The
  // SYNC ID is a fixed value.
  eds.Entry("1014", "COB-ID Emergency Message", "0x7", "0x0007", "rw", "$NODEID+0x80", "0");
  eds.Entry("1015", "Inhibit Time EMCY", "0x7", "0x0006", "rw", "0x0", "0");
  if (heartbeat) {
    eds.Entry("1017", "Producer Heartbeat Time", "0x7", "0x0006", "rw", "0x" + EdsHex(state.Canopen.HeartbeatTime),
              "0");
  }
  eds.Header("1200", "3", "Server SDO Parameter", "0x09");
  eds.Entry("1200sub0", "number of entries", "0x7", "0x0005", "ro", "0x02", "0");
  eds.Entry("1200sub1", "COB_ID Client->Server (rx)", "0x7", "0x0007", "ro", "$NODEID+0x600", "0");
  eds.Entry("1200sub2", "COB_ID Server ->Client (tx)", "0x7", "0x0007", "ro", "$NODEID+0x580", "0");
}

// One object per slot (0x2004 for slot 0 on) with the range codes of an
// analog module's channels; the controller reads them at boot. They are the
// codes the controller holds: its image keeps channels 0 to 7 only.
void WriteManufacturerObjects(EdsBlocks& eds, const SharedState& state) {
  // At most eight slots are listed, even when the slot count claims more.
  const int slots = std::min<int>(state.Rack.SlotCount, static_cast<int>(MaxSlots));
  eds.Line("[ManufacturerObjects]");
  if (slots == 0) {
    eds.Line("SupportedObjects=0");
    return;
  }
  eds.Line("SupportedObjects=0x" + EdsHex(slots));
  // Object numbers start at 0x2004: slot u - 1 is "200" followed by EdsHex(u + 3).
  for (int u = 1; u <= slots; ++u) eds.Line(Dec(u) + "=0x200" + EdsHex(u + 3));
  for (int u = 1; u <= slots; ++u) {
    const SlotRecord& record = state.Rack.SlotTable[u - 1];
    const std::string section = "200" + EdsHex(u + 3);
    const std::string name = "Type Code of PX / SX Module on the slot " + Dec(u - 1);
    // A slot with analog input or output channels lists one range code per channel, capped at the
    // 17 codes a record holds. Any other slot gets only sub0, with count 0.
    const bool analog = record.AiChannels + record.AoChannels > 0;
    const int channels =
        analog ? std::min<int>(record.ChannelCount, static_cast<int>(record.RangeCode.size())) : 0;
    eds.Header(section, Dec(channels + 1), name, "0x8");
    eds.Entry(section + "sub0", "Number of Channels of AI / AO Module", "0x7", "0x0005", "ro",
              "0x" + EdsHex(channels), "0");
    for (int ch = 1; ch <= channels; ++ch) {
      eds.Entry(section + "sub" + EdsHex(ch), "Type Code of Channel " + Dec(ch - 1), "0x7", "0x0005", "rw",
                "0x" + EdsHex(HeldRangeCode(record, ch - 1, Application::CANopen)), "0");
    }
  }
}

}  // namespace

std::optional<std::string> CanopenModelName(std::uint8_t slotCount) {
  return ModelOf(slotCount);
}

std::uint32_t CanopenProductNumber(std::uint8_t slotCount) {
  switch (slotCount) {
    case 8:
      return FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_D;
    case 4:
      return FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_C;
    case 2:
      return FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_B;
    case 1:
      return FIELDSET_CANOPEN_PRODUCT_NUMBER_KCO_A;
    default:
      // Rack sizes with no model give product number 0.
      return 0;
  }
}

std::string CanopenEdsFileName(std::uint8_t nodeId) {
  return "COPn" + std::to_string(nodeId) + ".eds";
}

EdsWriteReport WriteCanopenEds(std::ostream& out, const SharedState& state, bool online,
                               LocalDateTime creation, LocalDateTime modification, EdsFormat format) {
  EdsBlocks eds(out, format);
  WriteFileInfo(eds, state, creation, modification);
  WriteDeviceInfo(eds, state);
  WriteDummyUsage(eds);
  WriteMandatoryObjects(eds, state);
  WriteOptionalList(eds, state);
  WriteCommunicationObjects(eds, state);
  // PDO sections are written only for directions that have PDOs, matching the entries
  // OptionalObjects listed.
  if (state.Settings.RxPdoCount > 0) WritePdoObjects(eds, state.Settings.RxPdoTable, true);
  if (state.Settings.TxPdoCount > 0) WritePdoObjects(eds, state.Settings.TxPdoTable, false);
  WriteProcessDataObjects(eds, state, online);
  eds.EmptyLine();
  WriteManufacturerObjects(eds, state);
  eds.EmptyLine();
  eds.Line("[Comments]");
  eds.Line("Lines=0");
  eds.EmptyLine();
  // The report carries only EdsBlocks' TextChanged result.
  return {eds.TextChanged()};
}

}  // namespace fieldset
