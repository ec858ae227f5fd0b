/*
 * Builds the list of changes that a write would make to the controller's stored configuration, as
 * ChangeLine records that each hold a group, slot, setting, before and after texts and a finished
 * line of text. DescribeChanges compares two decoded configurations setting by setting through the
 * Lines collector, which drops equal pairs and gives missing sides their Missing text. WordChanges
 * then compares the raw EEPROM images word by word and lists only the words whose change no
 * decoded setting accounts for. FreshImages and FreshConfiguration turn the controller's latest
 * reads into the stored side, and the three ChangesBefore functions pair that side with what a
 * finish, a restore or a reset would write.
 */
#include "changes/ConfigurationChanges.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/NumberText.h"

namespace fieldset {

namespace {

constexpr const char* kArrow = " \xE2\x86\x92 ";  // →

// Only the low byte is shown: 0x1FF prints as 0xFF.
std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  return text;
}


// Parts are joined with commas, so {"A", "B"} gives "A, B"; no parts, or only empty ones, give
// "empty".
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text.empty() ? "empty" : text;
}

// What one side shows for a setting it does not have.
std::string Missing(const ControllerConfiguration& side) {
  // A side whose SettingsKnown flag is set shows "none"; any other side shows "not read".
  return side.SettingsKnown ? "none" : "not read";
}

// Collects ChangeLine records for one stored/incoming pair. It keeps references to both
// configurations so that a missing value can be shown with Missing for its own side, and so it
// must not outlive them.
class Lines {
 public:
  Lines(const ControllerConfiguration& stored, const ControllerConfiguration& incoming)
      : stored_(stored), incoming_(incoming) {}

  // A setting both sides may have; listed when the texts differ. `unit`
  // follows the new value only ("Heartbeat: 0 → 1000 ms") when both sides
  // have a number.
  void Setting(ChangeGroup group, int slot, const std::string& setting,
               const std::optional<std::string>& before, const std::optional<std::string>& after,
               const std::string& unit = {}) {
    // Equal texts, or both sides absent, give no line; an absent value against a present one
    // counts as a change.
    if (before == after) return;
    const std::string suffix = unit.empty() ? "" : " " + unit;
    ChangeLine line;
    line.Group = group;
    line.Slot = slot;
    line.Setting = setting;
    // Worked case: before is absent, after is "1000", the unit is "ms" and the stored side is not
    // known. This gives Before "not read", After "1000 ms" and the text "Heartbeat: not read →
    // 1000 ms".
    line.Before = before ? *before + suffix : Missing(stored_);
    line.After = after ? *after + suffix : Missing(incoming_);
    // When both sides have a number, the unit is written once, after the new value; otherwise the
    // before text keeps its own unit or its Missing text.
    const std::string beforeText = before && after ? *before : line.Before;
    line.Text = setting + ": " + beforeText + kArrow + line.After;
    lines_.push_back(std::move(line));
  }

  // A line with its own text ("Output assembly 3: added (...)").
  void Event(ChangeGroup group, int slot, const std::string& setting, std::string before, std::string after,
             std::string text) {
    // Unlike Setting, this appends without comparing, so the caller decides when the event is
    // listed.
    lines_.push_back({group, slot, setting, std::move(before), std::move(after), std::move(text)});
  }

  // Moves the lines out of the collector, so Take is called once, at the end.
  std::vector<ChangeLine> Take() { return std::move(lines_); }

 private:
  const ControllerConfiguration& stored_;
  const ControllerConfiguration& incoming_;
  std::vector<ChangeLine> lines_;
};

// Gives the text of items[index] through `text`, or nullopt when index is past the end, which
// callers treat as an absent value.
template <typename T, typename F>
std::optional<std::string> At(const std::vector<T>& items, std::size_t index, F text) {
  if (index >= items.size()) return std::nullopt;
  return text(items[index]);
}

// Any application other than CANopen is named DeviceNet.
std::string ApplicationName(Application app) {
  return app == Application::CANopen ? "CANopen" : "DeviceNet";
}

std::string ModuleText(const std::string& module) {
  return module.empty() ? "empty" : module;
}

// Mode 0 reads "hold"; any other mode is shown as its byte in hex, so 5 reads "0x05".
std::string DigitalModeText(std::uint8_t mode) {
  return mode == 0 ? "hold" : Hex2(mode);
}

// Mode 0 reads "hold" and 1 reads "error value"; any other mode is shown as its decimal number, so
// 7 reads "7".
std::string AnalogModeText(std::uint8_t mode) {
  if (mode == 0) return "hold";
  if (mode == 1) return "error value";
  return std::to_string(mode);
}

// Values 0 to 3 index the four connection names; any larger value, such as 5, shows "value 5".
std::string DefaultConnectionText(std::uint32_t value) {
  static const char* const names[] = {"Poll", "Strobe", "COS", "Cyclic"};
  return value < 4 ? names[value] : "value " + std::to_string(value);
}

// Returns nullptr when the configuration has no slot at this position.
const SlotConfiguration* SlotOf(const ControllerConfiguration& config, std::size_t slot) {
  return slot < config.Slots.size() ? &config.Slots[slot] : nullptr;
}

// Compares each slot position up to the larger of the two slot counts, then each channel range
// within that slot.
void DescribeSlots(Lines& lines, const ControllerConfiguration& stored,
                   const ControllerConfiguration& incoming) {
  // A stored side of 4 slots and an incoming side of 6 give positions 0 to 5, and positions 4 and
  // 5 read "none" on the before side.
  const std::size_t slots = std::max(stored.Slots.size(), incoming.Slots.size());
  for (std::size_t s = 0; s < slots; ++s) {
    const SlotConfiguration* before = SlotOf(stored, s);
    const SlotConfiguration* after = SlotOf(incoming, s);
    const int slot = static_cast<int>(s);
    const std::string name = "Slot " + std::to_string(s);
    // A slot absent on one side shows "none" rather than the Missing text, and a present slot with
    // an empty module name shows "empty".
    lines.Setting(ChangeGroup::Slot, slot, name,
                  before ? std::optional(ModuleText(before->Module)) : std::optional<std::string>("none"),
                  after ? std::optional(ModuleText(after->Module)) : std::optional<std::string>("none"));
    // The label names the incoming module when it has one, else the stored one, giving "Slot 2
    // (M)", or just "Slot 2" when neither side names a module.
    const std::string model = after && !after->Module.empty() ? after->Module : before ? before->Module : "";
    const std::string label = model.empty() ? name : name + " (" + model + ")";
    const std::size_t channels =
        std::max(before ? before->Ranges.size() : 0, after ? after->Ranges.size() : 0);
    for (std::size_t ch = 0; ch < channels; ++ch) {
      auto range = [](const std::string& text) { return text; };
      auto b = before ? At(before->Ranges, ch, range) : std::nullopt;
      auto a = after ? At(after->Ranges, ch, range) : std::nullopt;
      if (b == a) continue;
      // A missing range on either side reads "none", so a channel that is added or dropped is
      // listed as a change.
      lines.Setting(ChangeGroup::Slot, slot, label + " CH " + std::to_string(ch), b ? b : "none",
                    a ? a : "none");
    }
  }
}

// For each slot position, lists the digital output error mode and value per byte, then the analog
// mode and value per channel.
void DescribeOutputErrors(Lines& lines, const ControllerConfiguration& stored,
                          const ControllerConfiguration& incoming) {
  // Only a CANopen side carries output error settings.
  const bool beforeHas = stored.Canopen.has_value();
  const bool afterHas = incoming.Canopen.has_value();
  if (!beforeHas && !afterHas) return;
  const std::size_t slots = std::max(stored.Slots.size(), incoming.Slots.size());
  for (std::size_t s = 0; s < slots; ++s) {
    // A side without CANopen settings gets no slot here, so its values come out absent and show as
    // Missing for that side.
    const SlotConfiguration* before = beforeHas ? SlotOf(stored, s) : nullptr;
    const SlotConfiguration* after = afterHas ? SlotOf(incoming, s) : nullptr;
    const int slot = static_cast<int>(s);
    const std::string where = "slot " + std::to_string(s);
    const std::size_t bytes =
        std::max(before ? before->DigitalErrors.size() : 0, after ? after->DigitalErrors.size() : 0);
    for (std::size_t g = 0; g < bytes; ++g) {
      const std::string at = where + " byte " + std::to_string(g);
      auto mode = [](const DigitalErrorSetting& e) { return DigitalModeText(e.Mode); };
      auto value = [](const DigitalErrorSetting& e) { return Hex2(e.Value); };
      lines.Setting(ChangeGroup::OutputErrors, slot, "Output error mode, " + at,
                    before ? At(before->DigitalErrors, g, mode) : std::nullopt,
                    after ? At(after->DigitalErrors, g, mode) : std::nullopt);
      lines.Setting(ChangeGroup::OutputErrors, slot, "Output error value, " + at,
                    before ? At(before->DigitalErrors, g, value) : std::nullopt,
                    after ? At(after->DigitalErrors, g, value) : std::nullopt);
    }
    const std::size_t channels =
        std::max(before ? before->AnalogErrors.size() : 0, after ? after->AnalogErrors.size() : 0);
    for (std::size_t ch = 0; ch < channels; ++ch) {
      const std::string at = where + " CH " + std::to_string(ch);
      auto mode = [](const AnalogErrorValue& e) { return AnalogModeText(e.Mode); };
      // The analog value is shown as CompactDecimal of the number followed by its unit.
      auto value = [](const AnalogErrorValue& e) { return CompactDecimal(e.Value) + " " + e.Unit; };
      lines.Setting(ChangeGroup::OutputErrors, slot, "Output error mode, " + at,
                    before ? At(before->AnalogErrors, ch, mode) : std::nullopt,
                    after ? At(after->AnalogErrors, ch, mode) : std::nullopt);
      lines.Setting(ChangeGroup::OutputErrors, slot, "Output error value, " + at,
                    before ? At(before->AnalogErrors, ch, value) : std::nullopt,
                    after ? At(after->AnalogErrors, ch, value) : std::nullopt);
    }
  }
}

// Compares six communication settings, none tied to a slot (slot -1), and returns at once when
// neither side has CANopen settings.
void DescribeCommunication(Lines& lines, const std::optional<CanopenConfiguration>& before,
                           const std::optional<CanopenConfiguration>& after) {
  if (!before && !after) return;
  // Reads one field from a side, or gives nullopt when that side has no CANopen configuration, so
  // the line shows Missing for it.
  auto field = [](const std::optional<CanopenConfiguration>& c, auto get) -> std::optional<std::string> {
    if (!c) return std::nullopt;
    return get(*c);
  };
  constexpr auto g = ChangeGroup::Communication;
  lines.Setting(
      g, -1, "Error control",
      field(before, [](const auto& c) { return std::string(c.Heartbeat ? "heartbeat" : "node guarding"); }),
      field(after, [](const auto& c) { return std::string(c.Heartbeat ? "heartbeat" : "node guarding"); }));
  // The times carry "ms"; when both sides have a value, Setting shows the unit once, after the new
  // value.
  lines.Setting(g, -1, "Heartbeat",
                field(before, [](const auto& c) { return std::to_string(c.HeartbeatTime); }),
                field(after, [](const auto& c) { return std::to_string(c.HeartbeatTime); }), "ms");
  lines.Setting(g, -1, "Guard time", field(before, [](const auto& c) { return std::to_string(c.GuardTime); }),
                field(after, [](const auto& c) { return std::to_string(c.GuardTime); }), "ms");
  lines.Setting(g, -1, "Life time factor",
                field(before, [](const auto& c) { return std::to_string(c.LifeTimeFactor); }),
                field(after, [](const auto& c) { return std::to_string(c.LifeTimeFactor); }));
  lines.Setting(g, -1, "SYNC window",
                field(before, [](const auto& c) { return std::to_string(c.SyncWindowLength); }),
                field(after, [](const auto& c) { return std::to_string(c.SyncWindowLength); }), "\xC2\xB5s");
  lines.Setting(g, -1, "Time stamp",
                field(before, [](const auto& c) { return std::string(c.TimeStamp ? "used" : "none"); }),
                field(after, [](const auto& c) { return std::string(c.TimeStamp ? "used" : "none"); }));
}

// Lists the assembly mode of one direction (default or user-defined), then each assembly by its
// 1-based number as changed, added or removed.
void DescribeAssemblySide(Lines& lines, const char* side, bool beforeKnown, bool beforeUser,
                          const std::vector<AssemblyUnits>& before, bool afterKnown, bool afterUser,
                          const std::vector<AssemblyUnits>& after, const ControllerConfiguration& stored,
                          const ControllerConfiguration& incoming) {
  constexpr auto g = ChangeGroup::Assemblies;
  const std::string plural = std::string(side) + " assemblies";
  auto mode = [](bool user) { return std::string(user ? "user-defined" : "default"); };
  lines.Setting(g, -1, plural, beforeKnown ? std::optional(mode(beforeUser)) : std::nullopt,
                afterKnown ? std::optional(mode(afterUser)) : std::nullopt);
  // Positions beyond the shorter list are additions or removals: 2 stored and 3 incoming
  // assemblies make assembly 3 "added".
  const std::size_t count = std::max(before.size(), after.size());
  for (std::size_t a = 0; a < count; ++a) {
    const std::string setting = std::string(side) + " assembly " + std::to_string(a + 1);
    const bool had = a < before.size();
    const bool has = a < after.size();
    if (had && has) {
      // Both sides have this assembly, so a line appears only when the unit lists differ, each
      // shown through Join.
      if (before[a] != after[a]) lines.Setting(g, -1, setting, Join(before[a]), Join(after[a]));
    } else if (has) {
      const std::string units = Join(after[a]);
      // The before text is "none" when the stored side has DeviceNet settings, otherwise the
      // Missing text of the stored configuration.
      lines.Event(g, -1, setting, beforeKnown ? "none" : Missing(stored), units,
                  setting + ": added (" + units + ")");
    } else {
      const std::string units = Join(before[a]);
      lines.Event(g, -1, setting, units, afterKnown ? "none" : Missing(incoming),
                  setting + ": removed (" + units + ")");
    }
  }
}

// Compares the DeviceNet settings: the output and input assemblies, then the three produced
// connections, the consumed one and the default connection.
void DescribeDeviceNet(Lines& lines, const ControllerConfiguration& stored,
                       const ControllerConfiguration& incoming) {
  const auto& before = stored.DeviceNet;
  const auto& after = incoming.DeviceNet;
  if (!before && !after) return;
  // An empty list is passed for a side without DeviceNet settings, so DescribeAssemblySide sees no
  // assemblies there.
  static const std::vector<AssemblyUnits> none;
  DescribeAssemblySide(lines, "Output", before.has_value(), before && before->OutputsUserDefined,
                       before ? before->Outputs : none, after.has_value(), after && after->OutputsUserDefined,
                       after ? after->Outputs : none, stored, incoming);
  DescribeAssemblySide(lines, "Input", before.has_value(), before && before->InputsUserDefined,
                       before ? before->Inputs : none, after.has_value(), after && after->InputsUserDefined,
                       after ? after->Inputs : none, stored, incoming);

  constexpr auto g = ChangeGroup::Connections;
  // Gives Produced[j] of one side, or nullopt when that side has no DeviceNet settings; j is 0 for
  // poll, 1 for strobe and 2 for COS/Cyclic, as the lines below label them.
  auto produced = [](const std::optional<DeviceNetConfiguration>& d,
                     std::size_t j) -> std::optional<std::string> {
    if (!d) return std::nullopt;
    return d->Produced[j];
  };
  lines.Setting(g, -1, "Poll produced", produced(before, 0), produced(after, 0));
  lines.Setting(g, -1, "Poll consumed", before ? std::optional(before->Consumed) : std::nullopt,
                after ? std::optional(after->Consumed) : std::nullopt);
  lines.Setting(g, -1, "Strobe produced", produced(before, 1), produced(after, 1));
  lines.Setting(g, -1, "COS/Cyclic produced", produced(before, 2), produced(after, 2));
  lines.Setting(g, -1, "Default connection",
                before ? std::optional(DefaultConnectionText(before->DefaultConnection)) : std::nullopt,
                after ? std::optional(DefaultConnectionText(after->DefaultConnection)) : std::nullopt);
}

// A controller that holds no configuration: the write stores every setting.
// "no stored configuration" heads the list, then each setting the write
// stores, against "none", in the groups and order of a normal list (the
// node ID and baud are the switches', which nothing stores).
std::vector<ChangeLine> StoredByWrite(const ControllerConfiguration& incoming) {
  const ControllerConfiguration nothing;  // no slots, no application settings
  Lines lines(nothing, incoming);
  // The heading line has no setting, before or after text, only its own text.
  lines.Event(ChangeGroup::Whole, -1, {}, {}, {}, "no stored configuration");
  constexpr auto g = ChangeGroup::Controller;
  // Absent before values make each of these lines a change from the Missing text of `nothing`.
  lines.Setting(g, -1, "Application", std::nullopt, ApplicationName(incoming.App));
  lines.Setting(g, -1, "Slots", std::nullopt, std::to_string(incoming.SlotCount));
  // Comparing against no slots lists each incoming slot and each of its channels as changed from
  // "none".
  DescribeSlots(lines, nothing, incoming);
  DescribeCommunication(lines, std::nullopt, incoming.Canopen);
  DescribeOutputErrors(lines, nothing, incoming);
  DescribeDeviceNet(lines, nothing, incoming);
  return lines.Take();
}

}  // namespace

// Three cases come first: neither side stored gives no lines; a stored configuration about to be
// erased gives one line; no stored configuration gives the StoredByWrite list. Only two stored
// configurations are compared setting by setting.
std::vector<ChangeLine> DescribeChanges(const ControllerConfiguration& stored,
                                        const ControllerConfiguration& incoming) {
  if (!incoming.Stored) {
    if (!stored.Stored) return {};
    return {{ChangeGroup::Whole, -1, {}, {}, {}, "the whole configuration is erased"}};
  }
  if (!stored.Stored) return StoredByWrite(incoming);

  Lines lines(stored, incoming);
  constexpr auto g = ChangeGroup::Controller;
  lines.Setting(g, -1, "Application", ApplicationName(stored.App), ApplicationName(incoming.App));
  // The node ID is compared only when both sides know it; FreshConfiguration takes it from the
  // controller's identity.
  if (stored.NodeId && incoming.NodeId)
    lines.Setting(g, -1, "Node ID", std::to_string(*stored.NodeId), std::to_string(*incoming.NodeId));
  lines.Setting(g, -1, "Baud", stored.BaudText, incoming.BaudText);
  lines.Setting(g, -1, "Slots", std::to_string(stored.SlotCount), std::to_string(incoming.SlotCount));
  DescribeSlots(lines, stored, incoming);
  DescribeCommunication(lines, stored.Canopen, incoming.Canopen);
  DescribeOutputErrors(lines, stored, incoming);
  DescribeDeviceNet(lines, stored, incoming);
  return lines.Take();
}

namespace {

// Selects image 0 or 1; any other value selects image 2.
std::vector<std::uint32_t>& ImageOf(ConfigurationImages& images, int which) {
  return which == 0 ? images.Block0 : which == 1 ? images.Block1 : images.Block2;
}
const std::vector<std::uint32_t>& ImageOf(const ConfigurationImages& images, int which) {
  return which == 0 ? images.Block0 : which == 1 ? images.Block1 : images.Block2;
}

// Where word k of image `which` lies: block 0 from address 40, block 1 from
// 0, the chain from block 2 on.
std::pair<int, int> PlaceOfWord(int which, std::size_t k) {
  // Block 0's image starts Block0ImageAddress bytes into the block, and the other images start at
  // the block's beginning. A word index past EepromBlockWords carries into the next block, so
  // image 2's words run through block 2, then 3 and on. The second value is the byte offset within
  // that block.
  const std::size_t first = which == 0 ? Block0ImageAddress / 4 : 0;
  const std::size_t at = first + k;
  return {which + static_cast<int>(at / EepromBlockWords), static_cast<int>(at % EepromBlockWords) * 4};
}

std::string Hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// The date and time the image was written (block-0 words 3 and 4 but for
// the slot count in the low byte of 4) change with every write and are no
// setting of the person's.
bool IsWriteDate(int which, std::size_t k, std::uint32_t before, std::uint32_t after) {
  // Only block 0 carries the write date.
  if (which != 0) return false;
  if (k == 3) return true;
  // Word 4 is skipped only when its low byte, the slot count, is unchanged; a changed count goes
  // on to the checks in WordChanges.
  return k == 4 && (before & 0xFF) == (after & 0xFF);
}

}  // namespace

// Lists raw word changes that the decoded settings do not account for, so that changes no setting
// line explains still reach the list.
std::vector<ChangeLine> WordChanges(const ConfigurationImages& before, const ConfigurationImages& after,
                                    const std::vector<std::string>& modelNames) {
  const ControllerConfiguration decodedBefore = DecodeConfiguration(before, modelNames);
  const ControllerConfiguration decodedAfter = DecodeConfiguration(after, modelNames);
  // Erasing explains every word it touches, and a configuration written
  // where none was every word it writes: the list says so in one line.
  if (decodedBefore.Stored != decodedAfter.Stored) return {};
  std::vector<ChangeLine> lines;
  for (int which = 0; which < 3; ++which) {
    // Only the words that both images hold are compared; the extra words of a longer image produce
    // no lines.
    const std::size_t count = std::min(ImageOf(before, which).size(),
                                       ImageOf(after, which).size());
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t was = ImageOf(before, which)[k];
      const std::uint32_t will = ImageOf(after, which)[k];
      if (was == will || IsWriteDate(which, k, was, will)) continue;
      // A word is explained by a setting when it alone changes what either
      // side decodes to.
      ConfigurationImages one = before;
      // The new word is applied alone to the old image, and the old word alone to the new image
      // below. If either swap changes the decoded result, a setting line already covers this word
      // and it is skipped.
      ImageOf(one, which)[k] = will;
      if (!(DecodeConfiguration(one, modelNames) == decodedBefore)) continue;
      ConfigurationImages other = after;
      ImageOf(other, which)[k] = was;
      if (!(DecodeConfiguration(other, modelNames) == decodedAfter)) continue;
      // A word is named by its block and byte address: word 2 of image 1 lies at "Block 1, address
      // 8" when a block holds more than two words.
      const auto [block, address] = PlaceOfWord(which, k);
      const std::string setting = "Block " + std::to_string(block) + ", address " + std::to_string(address);
      lines.push_back({ChangeGroup::Words, -1, setting, Hex8(was), Hex8(will),
                       setting + ": " + Hex8(was) + kArrow + Hex8(will)});
    }
  }
  return lines;
}

// Rebuilds the three images from the words the controller returned. The first missing word ends an
// image, so any words after a gap are left out.
ConfigurationImages FreshImages(const ControllerReads& fresh) {
  // The words held without a gap from the start of each image.
  const auto stretch = [&fresh](int block, int address, std::size_t most) {
    std::vector<std::uint32_t> words;
    for (std::size_t k = 0; k < most; ++k) {
      // Offsets past the end of a block carry into the next block: the block is block + offset /
      // EepromBlockBytes, at byte offset % EepromBlockBytes.
      const long long offset = address + 4LL * static_cast<long long>(k);
      const auto word =
          fresh.Words.At(block + static_cast<int>(offset / EepromBlockBytes), static_cast<int>(offset % EepromBlockBytes));
      if (!word) break;
      words.push_back(*word);
    }
    return words;
  };
  ConfigurationImages images;
  // The block 0 image runs from its start address to the end of block 0, block 1 is read whole,
  // and block 2's image chains through the blocks up to BackupBlockCount - 1.
  images.Block0 = stretch(0, Block0ImageAddress, (EepromBlockBytes - Block0ImageAddress) / 4);
  images.Block1 = stretch(1, 0, EepromBlockWords);
  images.Block2 = stretch(2, 0, EepromBlockWords * (BackupBlockCount - 2));
  return images;
}

// With no identity read there are no model names.
std::vector<std::string> FreshModelNames(const ControllerReads& fresh) {
  return fresh.Identity ? fresh.Identity->Models : std::vector<std::string>{};
}

ControllerConfiguration FreshConfiguration(const ControllerReads& fresh) {
  ControllerConfiguration config = DecodeConfiguration(FreshImages(fresh), FreshModelNames(fresh));
  // The node ID comes from the identity read, and only when a configuration is stored.
  if (config.Stored && fresh.Identity) config.NodeId = fresh.Identity->NodeId;
  return config;
}

namespace {
// The setting lines come first, then the raw word lines.
std::vector<ChangeLine> WithWords(std::vector<ChangeLine> lines, const ConfigurationImages& before,
                                  const ConfigurationImages& after, const std::vector<std::string>& models) {
  std::vector<ChangeLine> words = WordChanges(before, after, models);
  lines.insert(lines.end(), words.begin(), words.end());
  return lines;
}
}  // namespace

std::vector<ChangeLine> ChangesBeforeFinish(const SharedState& state, Application application,
                                            const ControllerReads& fresh) {
  // The stored side is the controller's fresh reads; the incoming side is what a finish of
  // `application` would write from `state`. The default LocalDateTime only fills the date words,
  // which IsWriteDate passes over.
  return WithWords(DescribeChanges(FreshConfiguration(fresh), IncomingConfiguration(state, application)),
                   FreshImages(fresh), IncomingImages(state, application, LocalDateTime{}), FreshModelNames(fresh));
}

std::vector<ChangeLine> ChangesBeforeRestore(const EepromBackup& backup, const ControllerReads& fresh) {
  return WithWords(DescribeChanges(FreshConfiguration(fresh), BackupConfiguration(backup)), FreshImages(fresh),
                   BackupImages(backup), FreshModelNames(fresh));
}

std::vector<ChangeLine> ChangesBeforeReset(const ControllerReads& fresh) {
  ConfigurationImages erased = FreshImages(fresh);
  // The reset's image is the fresh one with at most EepromBlockWords words of the block 0 image
  // zeroed; blocks 1 and 2 are compared as unchanged.
  const std::size_t zeroed = std::min<std::size_t>(erased.Block0.size(), EepromBlockWords);
  std::fill(erased.Block0.begin(), erased.Block0.begin() + static_cast<std::ptrdiff_t>(zeroed), 0u);
  return WithWords(DescribeChanges(FreshConfiguration(fresh), ErasedConfiguration()), FreshImages(fresh), erased,
                   FreshModelNames(fresh));
}

// Each line's text is followed by a newline; no lines give an empty string.
std::string ChangeListText(const std::vector<ChangeLine>& lines) {
  std::string text;
  for (const auto& line : lines) text += line.Text + "\n";
  return text;
}

}  // namespace fieldset
