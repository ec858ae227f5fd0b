/*
 * Builds the fourteen attribute texts of a DeviceNet application object from one slot's record in
 * the shared rack state. ApplicationObjectAttributes picks the slot's record and fills the
 * attributes in label order. Attribute 3 comes from ConfigureAttributeText and attribute 5 from
 * ApplicationDataLength; the rest are the record's names and byte and channel counts. Empty names
 * show as "*****". The labels live in a function-local static array built once and shared by
 * reference.
 */
#include "devicenet/ApplicationObject.h"

#include <algorithm>

namespace fieldset {

namespace {

// Shown for an empty model name or kind text, and always for the reserved attribute 6.
const std::string kNoValue = "*****";

std::string OrStars(const std::string& text) {
  return text.empty() ? kNoValue : text;
}

// Joins the first count range codes with commas, e.g. codes 3 and 5 with count 2 give "3,5".
// Callers pass 1, 2 or a channel count already clamped to RangeCode's size.
std::string JoinRangeCodes(const SlotRecord& record, std::size_t count) {
  std::string text;
  for (std::size_t c = 0; c < count; ++c) {
    if (c > 0) text += ",";
    text += std::to_string(record.RangeCode[c]);
  }
  return text;
}

}  // namespace

const std::array<std::string, ApplicationAttributeCount>& ApplicationAttributeLabels() {
  // Built on the first call only; every caller gets a reference to the same array.
  static const std::array<std::string, ApplicationAttributeCount> labels = {
      "Name(Att.1)",     "Type(Att.2)",      "Configure(Att.3)", "Channels(Att.4)",  "Length(Att.5)",
      "Reserved(Att.6)", "DO Length(Att.7)", "AO Length(Att.8)", "DI Length(Att.9)", "AI Length(Att.10)",
      "DO Num.(Att.11)", "AO Num.(Att.12)",  "DI Num.(Att.13)",  "AI Num.(Att.14)"};
  return labels;
}

std::string ConfigureAttributeText(const SlotRecord& record) {
  // Serial-bus modules (and parallel digital inputs) keep one configuration
  // byte; the two 2-channel analog output modules keep one per channel. Of
  // the parallel modules only the 8-channel analog input and the 4-channel
  // analog output carry a code for every channel.
  if (record.ModuleType < 129) {
    // Below type 129, codes 26 and 22 give two codes such as "3,5", and every other such module
    // gives one.
    if (record.ModuleCode == 26 || record.ModuleCode == 22) return JoinRangeCodes(record, 2);
    return JoinRangeCodes(record, 1);
  }
  // From type 129 up, codes 24 and 17 give one code per channel, clamped to RangeCode's size. Zero
  // channels gives an empty text rather than a lone first code.
  if (record.ModuleCode == 24 || record.ModuleCode == 17) {
    const std::size_t count = std::min<std::size_t>(record.ChannelCount, record.RangeCode.size());
    return count == 0 ? std::string() : JoinRangeCodes(record, count);
  }
  return JoinRangeCodes(record, 1);
}

// Plain sum of the four byte counts, e.g. 2 DO bytes and 8 AI bytes give 10.
int ApplicationDataLength(const SlotRecord& record) {
  return record.DoBytes + record.AoBytes + record.DiBytes + record.AiBytes;
}

std::array<std::string, ApplicationAttributeCount> ApplicationObjectAttributes(const SharedState& state,
                                                                               int slot) {
  // A slot outside the table, negative ones included, reads this default record, so every count
  // shows 0 and both names show "*****".
  const SlotRecord empty{};
  const SlotRecord& r =
      slot >= 0 && slot < static_cast<int>(state.Rack.SlotTable.size()) ? state.Rack.SlotTable[slot] : empty;
  // Same order as ApplicationAttributeLabels, attribute 1 first.
  return {OrStars(r.ModelName),
          OrStars(r.KindText),
          ConfigureAttributeText(r),
          std::to_string(r.ChannelCount),
          std::to_string(ApplicationDataLength(r)),
          kNoValue,
          std::to_string(r.DoBytes),
          std::to_string(r.AoBytes),
          std::to_string(r.DiBytes),
          std::to_string(r.AiBytes),
          std::to_string(r.DoChannels),
          std::to_string(r.AoChannels),
          std::to_string(r.DiChannels),
          std::to_string(r.AiChannels)};
}

}  // namespace fieldset
