/*
 * Builds the consumed and produced connection lists from the assembly tables and the rack's slot
 * table. A chosen item is turned back into a class, instance and attribute path by reading fixed
 * columns of its text. An item's list position is also its number, so a stored position only means
 * the same data while the lists are rebuilt from the same state. DeviceNetBlock1Image rebuilds the
 * lists and packs each choice with its path into one word.
 */
#include "devicenet/ConnectionPaths.h"

#include <algorithm>

#include "base/NumberText.h"
#include "devicenet/ApplicationObject.h"

namespace fieldset {

namespace {

// The number is the list size at push time, so every item's number equals its list position, with
// "None" at 0.
std::string Numbered(const char* directionWord, std::size_t number) {
  return directionWord + PaddedDecimal(static_cast<long long>(number));
}

// Slot s shows as App. s + 1, the application object instance that GetDNSInfo reads back.
std::string AppItem(const char* directionWord, std::size_t number, const char* data, int slot) {
  return Numbered(directionWord, number) + "(" + data + ",App." + PaddedDecimal(slot + 1) + ")";
}

// Characters at 1-based columns `from` and `from` + 1.
std::string_view Columns(std::string_view text, std::size_t from) {
  // Text shorter than `from` gives an empty view; text ending exactly at `from` gives one
  // character.
  if (text.size() < from) return {};
  return text.substr(from - 1, 2);
}

// Reads leading digits and stops at the first other character; empty input gives 0.
int TwoDigitValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::vector<std::string> ConsumedConnectionList(const SharedState& state) {
  static const char* kWord = "OUTPUT ";
  std::vector<std::string> list{"None"};
  // Assembly items appear only when the first output record maps something, and then there is one
  // per output assembly, up to 16.
  if (state.Settings.RxPdoTable[0].MapCount > 0) {
    for (int k = 0; k < state.Settings.RxPdoCount && k < static_cast<int>(PdoTableSize); ++k) {
      list.push_back(Numbered(kWord, list.size()) + "(Assembly)");
    }
  }
  // After the assemblies come all DO items and then all AO items, each group in slot order.
  for (int s = 0; s < UsedSlots(state); ++s) {
    if (state.Rack.SlotTable[s].DoBytes != 0) list.push_back(AppItem(kWord, list.size(), "DO", s));
  }
  for (int s = 0; s < UsedSlots(state); ++s) {
    if (state.Rack.SlotTable[s].AoBytes != 0) list.push_back(AppItem(kWord, list.size(), "AO", s));
  }
  return list;
}

std::vector<std::string> ProducedConnectionList(const SharedState& state) {
  // Two blanks, so the data kind and the instance sit in the same columns as
  // in the output items.
  static const char* kWord = "INPUT  ";
  std::vector<std::string> list{"None"};
  if (state.Settings.TxPdoTable[0].MapCount > 0) {
    for (int k = 0; k < state.Settings.TxPdoCount && k < static_cast<int>(PdoTableSize); ++k) {
      list.push_back(Numbered(kWord, list.size()) + "(Assembly)");
    }
  }
  for (int s = 0; s < UsedSlots(state); ++s) {
    if (state.Rack.SlotTable[s].DiBytes != 0) list.push_back(AppItem(kWord, list.size(), "DI", s));
  }
  for (int s = 0; s < UsedSlots(state); ++s) {
    if (state.Rack.SlotTable[s].AiBytes != 0) list.push_back(AppItem(kWord, list.size(), "AI", s));
  }
  for (int s = 0; s < UsedSlots(state); ++s) {
    // Counter slots are listed as "AI" and so resolve to the analog input data attribute.
    if (state.Rack.SlotTable[s].CounterBytes != 0) list.push_back(AppItem(kWord, list.size(), "AI", s));
  }
  return list;
}

ConnectionPath GetDNSInfo(const SharedState& state, int position, std::string_view text) {
  // Column 11 is where the data kind starts: "OUTPUT 01(Assembly)" gives "As" and "INPUT
  // 03(DI,App.02)" gives "DI".
  const std::string_view data = Columns(text, 11);
  if (data == "As") {
    int instance = position;
    if (text.substr(0, 2) == "IN") {
      // Inputs are numbered after the outputs: with RxPdoCount 2, produced position 1 gives 3, or
      // 4 when Rx record 2 maps something.
      instance = position + state.Settings.RxPdoCount;
      if (state.Settings.RxPdoCount < PdoTableSize && state.Settings.RxPdoTable[state.Settings.RxPdoCount].MapCount > 0)
        instance += 1;
    }
    return {AssemblyObjectClass, static_cast<std::uint8_t>(instance), AssemblyDataAttribute};
  }
  std::uint8_t attribute = 0;
  if (data == "DO") attribute = AttributeDoData;
  if (data == "AO") attribute = AttributeAoData;
  if (data == "DI") attribute = AttributeDiData;
  if (data == "AI") attribute = AttributeAiData;
  if (attribute == 0) return {};
  // Columns 18 and 19 hold the two-digit App. number, which is the slot plus 1.
  return {ApplicationObjectClass, static_cast<std::uint8_t>(TwoDigitValue(Columns(text, 18))), attribute};
}

std::uint32_t ConnectionPathWord(std::uint8_t position, const ConnectionPath& path) {
  // Example: position 2 with class 0x04, instance 3 and attribute 3 gives 0x02040303.
  return static_cast<std::uint32_t>(position) << 24 | static_cast<std::uint32_t>(path.Class) << 16 |
         static_cast<std::uint32_t>(path.Instance) << 8 | path.Attribute;
}

std::optional<UserMessage> StrobeLengthRefusal(const SharedState& state, int position,
                                               std::string_view text) {
  const ConnectionPath path = GetDNSInfo(state, position, text);
  // Only application object data of a slot in range is checked; assembly and "None" paths pass.
  if (path.Class != ApplicationObjectClass || path.Instance == 0 || path.Instance > MaxSlots)
    return std::nullopt;
  // Instances start at 1, so the slot table index is the instance minus 1.
  const SlotRecord& record = state.Rack.SlotTable[path.Instance - 1];
  bool tooLong = false;
  if (path.Attribute == AttributeDiData) tooLong = record.DiBytes > 8;
  // An AI item is refused when the slot has any analog input bytes, or more than 8 counter bytes.
  if (path.Attribute == AttributeAiData) tooLong = record.AiBytes > 0 || record.CounterBytes > 8;
  if (!tooLong) return std::nullopt;
  return UserMessage{"Error! The selected data length > 8 bytes", "Error"};
}

std::string ListItemText(const std::vector<std::string>& list, int position) {
  if (position < 0 || position >= static_cast<int>(list.size())) return {};
  return list[position];
}

std::vector<std::uint32_t> DeviceNetBlock1Image(const SharedState& state) {
  const std::vector<std::string> produced = ProducedConnectionList(state);
  const std::vector<std::string> consumed = ConsumedConnectionList(state);
  std::vector<std::uint32_t> words(DeviceNetBlock1Words, 0);
  // The default connection goes into bits 23..16 of word 0.
  words[0] = static_cast<std::uint32_t>(state.DeviceNet.DefaultConnection) * 65536;
  // Words 1..3 take the produced choices for poll, strobe and COS/cyclic, and words 4..6 the
  // consumed ones.
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    const std::uint8_t p = state.DeviceNet.ProducedChoice[j];
    // A choice beyond its list reads as empty text and so gives instance 0.
    words[j + 1] = ConnectionPathWord(p, GetDNSInfo(state, p, ListItemText(produced, p)));
    const std::uint8_t c = state.DeviceNet.ConsumedChoice[j];
    words[j + 4] = ConnectionPathWord(c, GetDNSInfo(state, c, ListItemText(consumed, c)));
  }
  // Word 6 is replaced: COS/cyclic consumption keeps its list position but always points at the
  // acknowledge handler, instance 1, attribute 0.
  words[6] = ConnectionPathWord(state.DeviceNet.ConsumedChoice[ConnectionCosCyclic], {AcknowledgeHandlerClass, 1, 0});
  return words;
}

}  // namespace fieldset
