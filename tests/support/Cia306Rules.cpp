// CiA 306 rules for CANopen EDS files, as the standard gives them.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "support/EdsRules.h"

namespace fieldset::testing {

using namespace rules;

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The value types of the standard's keys.
enum class Type { String, Boolean, Unsigned8, Unsigned16, Unsigned32, Time, Date, Version, ObjectIndex };

// Each name becomes part of a rule string, so changing it changes the rule names that tests
// compare.
const char* TypeName(Type type) {
  switch (type) {
    case Type::String:
      return "string";
    case Type::Boolean:
      return "Boolean 0 or 1";
    case Type::Unsigned8:
      return "Unsigned8";
    case Type::Unsigned16:
      return "Unsigned16";
    case Type::Unsigned32:
      return "Unsigned32";
    case Type::Time:
      return "time hh:mm(AM|PM)";
    case Type::Date:
      return "date mm-dd-yyyy";
    case Type::Version:
      return "version x.y";
    case Type::ObjectIndex:
      return "object index 0x0001..0xFFFF";
  }
  // Reached only for a value outside the enum.
  return "?";
}

// The value is parsed as a number once, up front. String accepts anything, and Boolean accepts
// only the literal text "0" or "1".
bool Fits(std::string_view value, Type type) {
  const auto number = UnsignedNumber(value);
  switch (type) {
    case Type::String:
      return true;
    case Type::Boolean:
      return value == "0" || value == "1";
    case Type::Unsigned8:
      return number && *number <= 0xFF;
    case Type::Unsigned16:
      return number && *number <= 0xFFFF;
    case Type::Unsigned32:
      return number && *number <= 0xFFFFFFFF;
    case Type::ObjectIndex:
      // Index 0 is excluded, so 0x0000 fails while 0xFFFF passes.
      return number && *number >= 1 && *number <= 0xFFFF;
    case Type::Time:
      // A 12-hour clock: 12:05AM just after midnight, 12:35PM at noon.
      return value.size() == 7 && value[2] == ':' && TwoDigits(value.substr(0, 2), 1, 12) &&
             TwoDigits(value.substr(3, 2), 0, 59) && (value.substr(5) == "AM" || value.substr(5) == "PM");
    case Type::Date:
      return IsDate(value);
    // Both parts around the first dot must read as unsigned numbers, so "4.0" passes. A value
    // starting with "0x" is rejected even when both parts would parse.
    case Type::Version: {
      const std::size_t dot = value.find('.');
      return dot != std::string_view::npos && UnsignedNumber(value.substr(0, dot)) &&
             UnsignedNumber(value.substr(dot + 1)) && value.substr(0, 2) != "0x";
    }
  }
  // Unreachable for any enumerator; it keeps the function returning on every path.
  return false;
}

struct KeyRule {
  const char* key;
  Type type;
};

// Keys allowed in [FileInfo]. CheckKeys reports any other key, ignoring case, as unknown.
const KeyRule kFileInfo[] = {
    {"FileName", Type::String},       {"FileVersion", Type::Unsigned8}, {"FileRevision", Type::Unsigned8},
    {"EDSVersion", Type::Version},    {"Description", Type::String},    {"CreationTime", Type::Time},
    {"CreationDate", Type::Date},     {"CreatedBy", Type::String},      {"ModificationTime", Type::Time},
    {"ModificationDate", Type::Date}, {"ModifiedBy", Type::String},     {"LastEDS", Type::String},
};

// Keys allowed in [DeviceInfo], checked the same way as kFileInfo.
const KeyRule kDeviceInfo[] = {
    {"VendorName", Type::String},          {"VendorNumber", Type::Unsigned32},
    {"ProductName", Type::String},         {"ProductNumber", Type::Unsigned32},
    {"RevisionNumber", Type::Unsigned32},  {"OrderCode", Type::String},
    {"BaudRate_10", Type::Boolean},        {"BaudRate_20", Type::Boolean},
    {"BaudRate_50", Type::Boolean},        {"BaudRate_125", Type::Boolean},
    {"BaudRate_250", Type::Boolean},       {"BaudRate_500", Type::Boolean},
    {"BaudRate_800", Type::Boolean},       {"BaudRate_1000", Type::Boolean},
    {"SimpleBootUpMaster", Type::Boolean}, {"SimpleBootUpSlave", Type::Boolean},
    {"Granularity", Type::Unsigned8},      {"DynamicChannelsSupported", Type::Unsigned8},
    {"CompactPDO", Type::Unsigned8},       {"GroupMessaging", Type::Boolean},
    {"NrOfRxPDO", Type::Unsigned16},       {"NrOfTxPDO", Type::Unsigned16},
    {"LSS_Supported", Type::Boolean},      {"CANopenSafetySupported", Type::Boolean},
};

// Basic data types of the object dictionary: index, bits, signed (0 for
// types whose values are not numbers).
struct DataTypeRule {
  std::uint16_t index;
  // 0 for the string, time and domain types, whose values get no range check.
  int bits;
  bool isSigned;
  // False for REAL32 and REAL64, which FitsDataType parses as floating point instead.
  bool isNumber;
};

// Indexes missing from this table, such as 0x000E and 0x0017, make any DataType naming them a
// break.
const DataTypeRule kDataTypes[] = {
    {0x0001, 1, false, true},   // BOOLEAN
    {0x0002, 8, true, true},    // INTEGER8
    {0x0003, 16, true, true},   // INTEGER16
    {0x0004, 32, true, true},   // INTEGER32
    {0x0005, 8, false, true},   // UNSIGNED8
    {0x0006, 16, false, true},  // UNSIGNED16
    {0x0007, 32, false, true},  // UNSIGNED32
    {0x0008, 32, true, false},  // REAL32
    {0x0009, 0, false, false},  // VISIBLE_STRING
    {0x000A, 0, false, false},  // OCTET_STRING
    {0x000B, 0, false, false},  // UNICODE_STRING
    {0x000C, 0, false, false},  // TIME_OF_DAY
    {0x000D, 0, false, false},  // TIME_DIFFERENCE
    {0x000F, 0, false, false},  // DOMAIN
    {0x0010, 24, true, true},   // INTEGER24
    {0x0011, 64, true, false},  // REAL64
    {0x0012, 40, true, true},   // INTEGER40
    {0x0013, 48, true, true},   // INTEGER48
    {0x0014, 56, true, true},   // INTEGER56
    {0x0015, 64, true, true},   // INTEGER64
    {0x0016, 24, false, true},  // UNSIGNED24
    {0x0018, 40, false, true},  // UNSIGNED40
    {0x0019, 48, false, true},  // UNSIGNED48
    {0x001A, 56, false, true},  // UNSIGNED56
    {0x001B, 64, false, true},  // UNSIGNED64
};

// Linear search; returns nullptr for an index not in kDataTypes.
const DataTypeRule* FindDataType(std::uint64_t index) {
  for (const DataTypeRule& rule : kDataTypes) {
    if (rule.index == index) return &rule;
  }
  return nullptr;
}

// Object codes of ObjectType. kVar is also the default when the key is absent.
constexpr std::uint64_t kVar = 0x7, kArray = 0x8, kRecord = 0x9, kDomain = 0x2, kDefType = 0x5,
                        kDefStruct = 0x6, kNull = 0x0;

bool KnownObjectType(std::uint64_t code) {
  return code == kNull || code == kDomain || code == kDefType || code == kDefStruct || code == kVar ||
         code == kArray || code == kRecord;
}

// A number of the data type, or a node-ID formula: "$NODEID+0x80", "0x80+$NODEID".
bool FitsDataType(std::string_view value, const DataTypeRule& type) {
  // REAL32 and REAL64 must parse entirely as floating point ("1.5x" fails). Other non-number types
  // accept any text.
  if (!type.isNumber) {
    if (type.index == 0x0008 || type.index == 0x0011) {
      // Needed because strtod on an empty string leaves end at the start, which would also be the
      // string's end and pass.
      if (value.empty()) return false;
      char* end = nullptr;
      const std::string text(value);
      std::strtod(text.c_str(), &end);
      return end == text.c_str() + text.size();
    }
    return true;
  }
  // Lowering the text lets "$NODEID" match in any case; hexadecimal digits are lowered too.
  std::string text = Lower(value);
  const std::size_t node = text.find("$nodeid");
  // "$NODEID+0x80" becomes "+0x80" after erasing, then "0x80". "0x80+$NODEID" becomes "0x80+" with
  // node at 5, equal to the size, so the '+' is popped. "$NODEID" alone, or the marker in the
  // middle, returns false.
  if (node != std::string::npos) {
    text.erase(node, 7);
    if (node == 0 && !text.empty() && text[0] == '+') {
      text.erase(0, 1);
    } else if (node > 0 && node == text.size() && text.back() == '+') {
      text.pop_back();
    } else {
      return false;
    }
  }
  bool negative = false;
  // A minus sign is accepted only for signed types.
  if (type.isSigned && !text.empty() && text[0] == '-') {
    negative = true;
    text.erase(0, 1);
  }
  const auto number = UnsignedNumber(text);
  if (!number) return false;
  // BOOLEAN allows just 0 or 1.
  if (type.bits == 1) return *number <= 1;
  // A 64-bit type uses all ones, because shifting 1 by 64 is undefined. For 8 bits, span is 255.
  const std::uint64_t span = type.bits == 64 ? ~0ull : (1ull << type.bits) - 1;
  // A signed value may be written as its two's complement in hexadecimal.
  if (negative) return *number <= (span >> 1) + 1;
  return *number <= span;
}

// Collects breaks into breaks_ as it goes. Run moves them out, so each Checker is meant for one
// Run.
class Checker {
 public:
  // lines_ holds string_views, not copies.
  explicit Checker(std::string_view file) : lines_(FileLines(file)) {}

  // The order matters: CheckObjects reads listed_, which CheckObjectLists fills, and every step
  // reads the sections that ReadSections builds.
  std::vector<RuleBreak> Run() {
    ReadSections();
    CheckFixedSections();
    CheckObjectLists();
    CheckObjects();
    return std::move(breaks_);
  }

 private:
  struct Entry {
    // Kept as written so messages quote the file; lookups lower it.
    std::string key;  // as written
    std::string value;
    int line;
  };
  struct Section {
    std::string name;  // as written
    int line;
    std::vector<Entry> entries;
  };

  // The rule string is what RulesBroken collects, so identical wording groups breaks together.
  void Break(std::string rule, int line, std::string_view text) {
    breaks_.push_back({std::move(rule), line, std::string(text)});
  }

  // Line numbers start at 1. The ASCII and length checks run on every line, comments included,
  // before comments and empty lines are skipped.
  void ReadSections() {
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const int number = static_cast<int>(i + 1);
      const std::string_view line = lines_[i];
      if (!IsAsciiText(line)) Break("7-bit ASCII text", number, line);
      if (line.size() > 255) Break("lines of at most 255 characters", number, line);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        // Rejects "[abc" and the empty "[]", since a name needs at least one character.
        if (line.back() != ']' || line.size() < 3) {
          Break("line is [section], key=value, ;comment or empty", number, line);
          continue;
        }
        const std::string name(line.substr(1, line.size() - 2));
        // A duplicate is still appended, and byName_ then points at the later one, so Find returns
        // the last section of that name.
        if (byName_.count(Lower(name))) Break("section names unique", number, line);
        sections_.push_back({name, number, {}});
        byName_[Lower(name)] = sections_.size() - 1;
        inSection = true;
        continue;
      }
      const std::size_t eq = line.find('=');
      // Keys are not trimmed, so "Key = 1" gives the key "Key " and the value " 1".
      if (eq == std::string_view::npos || eq == 0 || !inSection) {
        Break("line is [section], key=value, ;comment or empty", number, line);
        continue;
      }
      const std::string key(line.substr(0, eq));
      Section& current = sections_.back();
      // Both duplicates are kept; Value returns the first one.
      for (const Entry& e : current.entries) {
        if (Lower(e.key) == Lower(key)) Break("keys unique within a section", number, line);
      }
      current.entries.push_back({key, std::string(line.substr(eq + 1)), number});
    }
  }

  const Section* Find(std::string_view name) const {
    const auto at = byName_.find(Lower(name));
    return at == byName_.end() ? nullptr : &sections_[at->second];
  }

  // Returns the first entry whose key matches, ignoring case, or nullptr.
  static const Entry* Value(const Section& section, std::string_view key) {
    for (const Entry& e : section.entries) {
      if (Lower(e.key) == Lower(key)) return &e;
    }
    return nullptr;
  }

  // Each entry must name a table key, ignoring case, and its value must fit that key's type.
  // Unknown keys get no value check.
  template <std::size_t N>
  void CheckKeys(const Section& section, const KeyRule (&rules)[N]) {
    for (const Entry& e : section.entries) {
      const KeyRule* rule = nullptr;
      for (const KeyRule& r : rules) {
        if (Lower(r.key) == Lower(e.key)) rule = &r;
      }
      if (rule == nullptr) {
        Break("known key of [" + section.name + "]", e.line, e.key);
      } else if (!Fits(e.value, rule->type)) {
        Break(std::string(rule->key) + ": " + TypeName(rule->type), e.line, e.key + "=" + e.value);
      }
    }
  }

  void CheckFixedSections() {
    for (const char* name : {"FileInfo", "DeviceInfo", "MandatoryObjects"}) {
      if (!Find(name)) Break("sections [FileInfo], [DeviceInfo] and [MandatoryObjects]", 0, name);
    }
    if (const Section* s = Find("FileInfo")) CheckKeys(*s, kFileInfo);
    if (const Section* s = Find("DeviceInfo")) CheckKeys(*s, kDeviceInfo);
    // A key must be "Dummy" plus four hexadecimal digits, e.g. "Dummy0007". The key and the value
    // are checked independently, so both can break.
    if (const Section* s = Find("DummyUsage")) {
      for (const Entry& e : s->entries) {
        const std::string key = Lower(e.key);
        const bool dummy =
            key.size() == 9 && key.rfind("dummy", 0) == 0 && UnsignedNumber("0x" + key.substr(5)).has_value();
        if (!dummy) Break("known key of [DummyUsage]", e.line, e.key);
        if (!Fits(e.value, Type::Boolean)) Break("DummyNNNN: Boolean 0 or 1", e.line, e.key + "=" + e.value);
      }
    }
    if (const Section* s = Find("Comments")) {
      const Entry* lines = Value(*s, "Lines");
      // Lines must be present and fit Unsigned16 before the count is compared.
      if (lines == nullptr || !Fits(lines->value, Type::Unsigned16)) {
        Break("Lines: Unsigned16", s->line, lines ? lines->value : "(no Lines key)");
      } else if (UnsignedNumber(lines->value) != s->entries.size() - 1) {
        Break("[Comments] has Line1 .. LineN for Lines=N", s->line, lines->value);
      }
    }
  }

  // The object lists: SupportedObjects=N, then 1 .. N, each an object index
  // in the list's range, each object listed once in all lists.
  void CheckObjectLists() {
    // Captureless lambdas convert to this function pointer.
    struct ListRule {
      const char* name;
      bool (*inRange)(std::uint64_t);
    };
    // Mandatory allows exactly three indexes. Optional allows 0x1000..0x1FFF and 0x6000..0xFFFF.
    // Manufacturer allows 0x2000..0x5FFF.
    const ListRule lists[] = {
        {"MandatoryObjects", [](std::uint64_t i) { return i == 0x1000 || i == 0x1001 || i == 0x1018; }},
        {"OptionalObjects",
         [](std::uint64_t i) { return (i >= 0x1000 && i <= 0x1FFF) || (i >= 0x6000 && i <= 0xFFFF); }},
        {"ManufacturerObjects", [](std::uint64_t i) { return i >= 0x2000 && i <= 0x5FFF; }},
    };
    for (const ListRule& list : lists) {
      const Section* s = Find(list.name);
      if (s == nullptr) continue;
      const Entry* supported = Value(*s, "SupportedObjects");
      if (supported == nullptr || !Fits(supported->value, Type::Unsigned16)) {
        Break("SupportedObjects: Unsigned16", supported ? supported->line : s->line,
              supported ? "SupportedObjects=" + supported->value : "(no SupportedObjects key)");
      }
      // A count that cannot be read is one break, not one per entry.
      const std::uint64_t listed = s->entries.size() - (supported ? 1 : 0);
      // An unreadable or missing count falls back to the number of entries, so no count mismatch
      // is reported as well.
      const std::uint64_t count = supported ? UnsignedNumber(supported->value).value_or(listed) : listed;
      if (count != listed) {
        // The text counts all lines of the section, including SupportedObjects.
        Break("[" + std::string(list.name) + "] lists 1 .. SupportedObjects", s->line,
              std::to_string(s->entries.size()) + " lines");
      }
      for (const Entry& e : s->entries) {
        if (&e == supported) continue;
        const auto n = UnsignedNumber(e.key);
        // A key outside 1..count is reported, but its value is still checked.
        if (!n || *n < 1 || *n > count) Break("known key of [" + std::string(list.name) + "]", e.line, e.key);
        const auto index = UnsignedNumber(e.value);
        // A bad index skips the range and duplicate checks for that entry.
        if (!index || !Fits(e.value, Type::ObjectIndex)) {
          Break("object list entry: " + std::string(TypeName(Type::ObjectIndex)), e.line, e.value);
          continue;
        }
        if (!list.inRange(*index)) Break("[" + std::string(list.name) + "] object range", e.line, e.value);
        // listed_ is shared by all three lists, checked in the order above. An index in both
        // Mandatory and Optional is reported at its Optional entry.
        if (!listed_.insert(*index).second) Break("object listed once", e.line, e.value);
      }
    }
    // This check reads the values, not the keys. A missing index is reported in decimal, e.g.
    // 0x1018 as "4120".
    if (const Section* s = Find("MandatoryObjects")) {
      for (const std::uint64_t index : {0x1000, 0x1001, 0x1018}) {
        bool found = false;
        for (const Entry& e : s->entries)
          found = found || (UnsignedNumber(e.value) == index && e.key != "SupportedObjects");
        if (!found)
          Break("[MandatoryObjects] lists 0x1000, 0x1001 and 0x1018", s->line, std::to_string(index));
      }
    }
  }

  // "1018" or "1018sub4": the index, and the sub-index when there is one.
  static bool ObjectName(std::string_view name, std::uint64_t& index, std::optional<std::uint64_t>& sub) {
    // For "1018sub4", the first four characters are read as hexadecimal, giving 0x1018, and "sub4"
    // gives sub 0x4. One or two sub digits are allowed, so "1018sub1F" passes and "1018Name"
    // fails.
    if (name.size() < 4) return false;
    const auto i = UnsignedNumber("0x" + std::string(name.substr(0, 4)));
    if (!i) return false;
    index = *i;
    if (name.size() == 4) return true;
    const std::string rest = Lower(name.substr(4));
    if (rest.rfind("sub", 0) != 0 || rest.size() < 4 || rest.size() > 5) return false;
    sub = UnsignedNumber("0x" + rest.substr(3));
    return sub.has_value();
  }

  void CheckObjects() {
    static const char* kFixed[] = {"FileInfo",         "DeviceInfo",      "DummyUsage",         "Comments",
                                   "MandatoryObjects", "OptionalObjects", "ManufacturerObjects"};
    // Main sections by index; a later section with the same index replaces the earlier one.
    std::map<std::uint64_t, const Section*> objects;
    // Sub-index sections grouped under their parent's index.
    std::map<std::uint64_t, std::vector<const Section*>> subs;
    for (const Section& s : sections_) {
      if (std::any_of(std::begin(kFixed), std::end(kFixed),
                      [&](const char* f) { return Lower(f) == Lower(s.name); }))
        continue;
      std::uint64_t index = 0;
      std::optional<std::uint64_t> sub;
      if (!ObjectName(s.name, index, sub)) {
        Break("known section name", s.line, s.name);
        continue;
      }
      if (sub) {
        subs[index].push_back(&s);
      } else {
        objects[index] = &s;
      }
      // Key checks run for both main and sub-index sections, including ones whose parent is
      // missing.
      CheckObjectKeys(s, sub.has_value());
    }
    // listed_ is filled by CheckObjectLists, so this depends on Run's order.
    for (const std::uint64_t index : listed_) {
      if (!objects.count(index)) Break("a section for every listed object", 0, Hex(index));
    }
    for (const auto& [index, section] : objects) {
      if (!listed_.count(index)) Break("every object section listed", section->line, section->name);
      const Entry* subNumber = Value(*section, "SubNumber");
      const std::size_t present = subs.count(index) ? subs[index].size() : 0;
      // With SubNumber=4 and only sub1..sub3 present, this reports "4 for 3". An unreadable
      // SubNumber is skipped here; CheckObjectKeys reports it as not Unsigned8.
      if (subNumber && UnsignedNumber(subNumber->value) && *UnsignedNumber(subNumber->value) != present) {
        Break("SubNumber: number of sub-index sections", subNumber->line,
              subNumber->value + " for " + std::to_string(present));
      }
      // Sub-index sections under a parent without SubNumber are reported once, at the parent.
      if (!subNumber && present > 0)
        Break("sub-index sections belong to an object with SubNumber", section->line, section->name);
    }
    // Sub-index sections with no main section are reported at the first one found.
    for (const auto& [index, list] : subs) {
      if (!objects.count(index))
        Break("sub-index sections belong to an object with SubNumber", list.front()->line,
              list.front()->name);
    }
  }

  // Uppercase hexadecimal, e.g. 4120 becomes "0x1018".
  static std::string Hex(std::uint64_t index) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << index;
    return text.str();
  }

  void CheckObjectKeys(const Section& s, bool isSub) {
    static const char* kKnown[] = {"ParameterName",  "ObjectType", "DataType",      "AccessType",
                                   "DefaultValue",   "PDOMapping", "SubNumber",     "LowLimit",
                                   "HighLimit",      "ObjFlags",   "CompactSubObj", "Denotation",
                                   "ParameterValue", "UploadFile", "DownloadFile"};
    for (const Entry& e : s.entries) {
      if (std::none_of(std::begin(kKnown), std::end(kKnown),
                       [&](const char* k) { return Lower(k) == Lower(e.key); }))
        Break("known key of an object section", e.line, e.key);
    }
    const Entry* name = Value(s, "ParameterName");
    if (name == nullptr || name->value.empty()) Break("ParameterName: string", s.line, s.name);

    // An absent or unreadable ObjectType leaves VAR, so later checks treat the object as VAR.
    std::uint64_t objectType = kVar;  // VAR when the key is left out
    if (const Entry* e = Value(s, "ObjectType")) {
      const auto code = UnsignedNumber(e->value);
      // A code must fit a byte and appear among the seven codes in KnownObjectType.
      if (!code || *code > 0xFF || !KnownObjectType(*code)) {
        Break("ObjectType: an object code of the standard's table", e->line, e->value);
      } else {
        objectType = *code;
      }
    }
    // A sub-index with no ObjectType passes, since the default is VAR.
    if (isSub && objectType != kVar) Break("sub-index ObjectType: VAR", s.line, s.name);

    for (const char* key : {"PDOMapping"}) {
      if (const Entry* e = Value(s, key); e && !Fits(e->value, Type::Boolean))
        Break("PDOMapping: Boolean 0 or 1", e->line, e->value);
    }
    for (const char* key : {"SubNumber", "CompactSubObj"}) {
      if (const Entry* e = Value(s, key); e && !Fits(e->value, Type::Unsigned8))
        Break(std::string(key) + ": Unsigned8", e->line, e->value);
    }
    if (const Entry* e = Value(s, "ObjFlags"); e && !Fits(e->value, Type::Unsigned32))
      Break("ObjFlags: Unsigned32", e->line, e->value);

    // ARRAY, RECORD and DEFSTRUCT need SubNumber unless CompactSubObj is present. Without
    // CompactSubObj they may carry no value keys, and their DataType checks are skipped by the
    // return.
    const bool compound = objectType == kArray || objectType == kRecord || objectType == kDefStruct;
    const bool compact = Value(s, "CompactSubObj") != nullptr;
    if (compound) {
      if (!Value(s, "SubNumber") && !compact)
        Break("object keys of its ObjectType", s.line, s.name + ": no SubNumber");
      if (!compact) {
        for (const char* key :
             {"DataType", "AccessType", "DefaultValue", "PDOMapping", "LowLimit", "HighLimit"}) {
          if (Value(s, key)) Break("object keys of its ObjectType", s.line, s.name + ": " + key);
        }
      }
      return;
    }
    // Every other object type may not have SubNumber. Only VAR and DOMAIN are required to have
    // DataType and AccessType.
    if (Value(s, "SubNumber")) Break("object keys of its ObjectType", s.line, s.name + ": SubNumber");
    const Entry* dataType = Value(s, "DataType");
    const Entry* access = Value(s, "AccessType");
    if (objectType == kVar || objectType == kDomain) {
      if (!dataType) Break("object keys of its ObjectType", s.line, s.name + ": no DataType");
      if (!access) Break("object keys of its ObjectType", s.line, s.name + ": no AccessType");
    }
    if (access) {
      // Matched ignoring case, so "RO" passes.
      static const char* kAccess[] = {"ro", "wo", "rw", "rwr", "rww", "const"};
      if (std::none_of(std::begin(kAccess), std::end(kAccess),
                       [&](const char* a) { return Lower(access->value) == a; }))
        Break("AccessType: ro, wo, rw, rwr, rww or const", access->line, access->value);
    }
    const DataTypeRule* type = nullptr;
    if (dataType) {
      const auto index = UnsignedNumber(dataType->value);
      // Values above 0xFFFF, or not in kDataTypes, are reported.
      type = index && *index <= 0xFFFF ? FindDataType(*index) : nullptr;
      if (!type) Break("DataType: a data type of the standard's table", dataType->line, dataType->value);
    }
    // Without a known data type, values are left unchecked.
    if (type == nullptr) return;
    // With DataType=0x0005 (UNSIGNED8), DefaultValue=0x100 breaks because 256 exceeds 255.
    for (const char* key : {"DefaultValue", "LowLimit", "HighLimit", "ParameterValue"}) {
      if (const Entry* e = Value(s, key); e && !FitsDataType(e->value, *type))
        Break(std::string(key) + ": value of its DataType", e->line, e->value);
    }
  }

  std::vector<std::string_view> lines_;
  std::vector<Section> sections_;
  // Lowered section name mapped to its position in sections_.
  std::map<std::string, std::size_t> byName_;
  // Every object index found in the three lists; CheckObjects reads it.
  std::set<std::uint64_t> listed_;
  std::vector<RuleBreak> breaks_;
};

}  // namespace

// A fresh Checker for each call, so no state carries over between files.
std::vector<RuleBreak> CheckCia306(std::string_view file) {
  return Checker(file).Run();
}

// Duplicates collapse, so a test can compare which rules broke regardless of how often or where.
std::set<std::string> RulesBroken(const std::vector<RuleBreak>& breaks) {
  std::set<std::string> rules;
  for (const RuleBreak& b : breaks) rules.insert(b.Rule);
  return rules;
}

std::string Describe(const std::vector<RuleBreak>& breaks) {
  std::string text;
  for (const RuleBreak& b : breaks)
    text += "  line " + std::to_string(b.Line) + ": " + b.Rule + " (" + b.Text + ")\n";
  return text;
}

}  // namespace fieldset::testing
