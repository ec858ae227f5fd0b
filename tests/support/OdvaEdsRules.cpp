// The ODVA EDS grammar for DeviceNet EDS files: sections in brackets, entries
// "Keyword = field, field, ... ;" over one or more lines, "$" comments to the
// end of a line, fields that are numbers, keywords or quoted strings
// (adjacent strings join).

#include <algorithm>
#include <cctype>
#include <map>

#include "support/EdsRules.h"

namespace fieldset::testing {

using namespace rules;

namespace {

// One comma-separated field of an entry, as Parse collects it across quoted and unquoted pieces.
struct Field {
  bool quoted = false;  // a string (adjacent strings joined)
  bool mixed = false;   // a string and unquoted text in one field
  std::string text;     // the string's content, or the unquoted text trimmed
};

// One entry from its keyword to its ";", with the section it stood in and the line of its keyword.
struct Entry {
  std::string section;
  std::string keyword;
  std::vector<Field> fields;
  int line = 0;
};

// The value types a field can be asked for; Any takes every field that is one value.
enum class Kind { String, Usint, Uint, Word, Date, Time, Revision, Keyword, Any };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::String:
      return "quoted string";
    case Kind::Usint:
      return "USINT";
    case Kind::Uint:
      return "UINT";
    case Kind::Word:
      return "WORD";
    case Kind::Date:
      return "date mm-dd-yyyy";
    case Kind::Time:
      return "time hh:mm:ss";
    case Kind::Revision:
      return "revision major.minor";
    case Kind::Keyword:
      return "keyword";
    case Kind::Any:
      return "value";
  }
  return "?";
}

// A mixed field fits nothing; String wants quotes and every other kind but Any wants unquoted
// text. Numbers go through UnsignedNumber, so "0x1FF" (511) fails USINT but fits UINT, and "08"
// fails every number kind.
bool FieldFits(const Field& field, Kind kind) {
  if (field.mixed) return false;
  if (kind == Kind::Any) return true;
  if (kind == Kind::String) return field.quoted;
  if (field.quoted) return false;
  const std::string_view t = field.text;
  const auto number = UnsignedNumber(t);
  switch (kind) {
    case Kind::Usint:
      return number && *number <= 0xFF;
    case Kind::Uint:
    case Kind::Word:
      return number && *number <= 0xFFFF;
    case Kind::Date:
      return IsDate(t);
    case Kind::Time:
      // "12:30:00" fits; "24:00:00" fails on the hour range.
      return t.size() == 8 && t[2] == ':' && t[5] == ':' && TwoDigits(t.substr(0, 2), 0, 23) &&
             TwoDigits(t.substr(3, 2), 0, 59) && TwoDigits(t.substr(6, 2), 0, 59);
    case Kind::Revision: {
      // Both parts must be numbers up to 255: "1.2" fits, "1.02" fails on the leading zero, "1"
      // fails for want of a dot.
      const std::size_t dot = t.find('.');
      return dot != std::string_view::npos && UnsignedNumber(t.substr(0, dot)) &&
             UnsignedNumber(t.substr(dot + 1)) && *UnsignedNumber(t.substr(0, dot)) <= 0xFF &&
             *UnsignedNumber(t.substr(dot + 1)) <= 0xFF;
    }
    // Unlike IsKeyword, a leading digit is allowed here.
    case Kind::Keyword:
      return !t.empty() &&
             std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    default:
      return false;
  }
}

// A keyword starts with a letter, then letters, digits and "_".
bool IsKeyword(std::string_view text) {
  return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A vendor's own keyword or section starts with its vendor code and "_".
bool IsVendorSpecific(std::string_view text) {
  // At least one character before the first "_", all digits: "123_Extra" counts, "_X" and "A1_X"
  // do not.
  const std::size_t underscore = text.find('_');
  return underscore != std::string_view::npos && underscore > 0 &&
         std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(underscore),
                     [](unsigned char c) { return std::isdigit(c); });
}

// "Input3" -> "Input" when followed by a number from 1 on.
bool NumberedKeyword(std::string_view keyword, std::string_view stem) {
  // The stem alone is not numbered, and the suffix must be a number from 1: "Input0" and "Input03"
  // fail.
  if (keyword.size() <= stem.size() || keyword.substr(0, stem.size()) != stem) return false;
  const auto n = UnsignedNumber(keyword.substr(stem.size()));
  return n && *n >= 1;
}

// A DeviceNet path as EDS files write it: hexadecimal bytes between blanks.
std::optional<std::size_t> PathBytes(std::string_view path) {
  // Counts two-character hexadecimal groups with any blanks between them: "20 04 24 01" gives 4,
  // "2004" fails because the third character is not a blank, and an empty or blank path gives 0.
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < path.size()) {
    if (path[at] == ' ') {
      ++at;
      continue;
    }
    if (at + 2 > path.size() || !std::isxdigit(static_cast<unsigned char>(path[at])) ||
        !std::isxdigit(static_cast<unsigned char>(path[at + 1])) ||
        (at + 2 < path.size() && path[at + 2] != ' '))
      return std::nullopt;
    ++count;
    at += 2;
  }
  return count;
}

// Parse fills sections_ and entries_, which CheckSections and CheckEntry then read; Run moves
// breaks_ out, so a Checker yields its result once.
class Checker {
 public:
  explicit Checker(std::string_view file) : lines_(FileLines(file)) {}

  std::vector<RuleBreak> Run() {
    Parse();
    CheckSections();
    for (const Entry& entry : entries_) CheckEntry(entry);
    return std::move(breaks_);
  }

 private:
  void Break(std::string rule, int line, std::string_view text) {
    breaks_.push_back({std::move(rule), line, std::string(text)});
  }

  // An entry stays open across lines until its ";", so its fields and the field in progress carry
  // over line ends; outside an entry a line is a blank, a comment, a section header or the start
  // of an entry.
  void Parse() {
    std::optional<Entry> entry;  // open until its ";"
    Field field;
    std::string unquoted;
    std::string section;
    // A quoted field with non-blank text left after its string is mixed; an unquoted field takes
    // its text trimmed, so "X = ;" gives one empty field.
    const auto endField = [&] {
      std::string trimmed = unquoted;
      trimmed.erase(0, trimmed.find_first_not_of(" \t"));
      trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
      if (field.quoted && !trimmed.empty()) field.mixed = true;
      if (!field.quoted) field.text = trimmed;
      entry->fields.push_back(field);
      field = {};
      unquoted.clear();
    };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const int number = static_cast<int>(i + 1);
      const std::string_view line = lines_[i];
      // A line that breaks the ASCII rule is still parsed.
      if (!IsAsciiText(line)) Break("7-bit ASCII text", number, line);
      std::size_t at = 0;
      while (at < line.size()) {
        const char c = line[at];
        // A "$" inside quotes never reaches here, as each quoted string is taken whole below.
        if (c == '$') break;  // a comment to the end of the line
        if (!entry) {
          if (c == ' ' || c == '\t') {
            ++at;
            continue;
          }
          // After "]" only blanks or a comment may follow on the line.
          if (c == '[') {
            const std::size_t close = line.find(']', at);
            if (close == std::string_view::npos) {
              Break("section header [name]", number, line);
              break;
            }
            section = std::string(line.substr(at + 1, close - at - 1));
            sections_.push_back({section, number});
            at = close + 1;
            const std::size_t rest = line.find_first_not_of(" \t", at);
            if (rest != std::string_view::npos && line[rest] != '$')
              Break("section header [name]", number, line);
            break;
          }
          // Without "=" the rest of the line is skipped.
          const std::size_t eq = line.find('=', at);
          if (eq == std::string_view::npos) {
            Break("entry: keyword = fields ;", number, line);
            break;
          }
          std::string keyword(line.substr(at, eq - at));
          // Leading blanks were already skipped above, so only the end needs trimming.
          keyword.erase(keyword.find_last_not_of(" \t") + 1);
          if (!IsKeyword(keyword) && !IsVendorSpecific(keyword)) Break("keyword syntax", number, keyword);
          // The entry is still kept, under an empty section name.
          if (sections_.empty()) Break("entry inside a section", number, line);
          entry = Entry{section, keyword, {}, number};
          at = eq + 1;
          // Fields may start on the keyword's own line, after the "=".
          continue;
        }
        // A string must close on its line; adjacent strings append, so "ab" "cd" gives "abcd", and
        // non-blank unquoted text before a string makes the field mixed.
        if (c == '"') {
          const std::size_t close = line.find('"', at + 1);
          if (close == std::string_view::npos) {
            Break("quoted string closed on its line", number, line);
            break;
          }
          if (!unquoted.empty() && unquoted.find_first_not_of(" \t") != std::string::npos) field.mixed = true;
          unquoted.clear();
          field.quoted = true;
          field.text += std::string(line.substr(at + 1, close - at - 1));
          at = close + 1;
          continue;
        }
        // Each "," or ";" ends a field; only ";" stores the entry and lets the next keyword start.
        if (c == ',' || c == ';') {
          endField();
          if (c == ';') {
            entries_.push_back(std::move(*entry));
            entry.reset();
          }
          ++at;
          continue;
        }
        unquoted.push_back(c);
        ++at;
      }
    }
    // An entry still open at the end of the file is reported at its keyword's line.
    if (entry) Break("entry ends with ;", entry->line, entry->keyword);
  }

  void CheckSections() {
    static const char* kKnown[] = {
        "File",     "Device",  "Device Classification", "Params", "EnumPar",  "Groups",
        "Assembly", "IO_Info", "Connection Manager",    "Port",   "Capacity", "Event Enumeration"};
    std::map<std::string, int> seen;
    for (const auto& [name, line] : sections_) {
      if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; }) &&
          !IsVendorSpecific(name))
        Break("known section name", line, name);
      // Each repeat is a break: three [Params] sections give two.
      if (seen[name]++ > 0) Break("section names unique", line, name);
    }
    for (const char* name : {"File", "Device"}) {
      if (!seen.count(name)) Break("sections [File] and [Device]", 0, name);
    }
    if (!sections_.empty() && sections_.front().first != "File")
      Break("[File] is the first section", sections_.front().second, sections_.front().first);
    std::map<std::pair<std::string, std::string>, int> keys;
    for (const Entry& e : entries_) {
      if (keys[{e.section, e.keyword}]++ > 0) Break("keywords unique within a section", e.line, e.keyword);
    }
    for (const auto& [section, required] :
         std::initializer_list<std::pair<const char*, std::vector<const char*>>>{
             {"File", {"DescText", "CreateDate", "CreateTime", "Revision"}},
             {"Device",
              {"VendCode", "VendName", "ProdType", "ProdTypeStr", "ProdCode", "MajRev", "MinRev",
               "ProdName"}}}) {
      if (!seen.count(section)) continue;
      for (const char* key : required) {
        if (!keys.count({section, key})) Break(std::string("[") + section + "] has " + key, 0, key);
      }
    }
  }

  // A wrong field count gives one break naming the expected count and skips the field checks;
  // otherwise fields are numbered from 1 in the rule names.
  void Expect(const Entry& e, std::initializer_list<Kind> kinds) {
    if (e.fields.size() != kinds.size()) {
      Break(Stem(e.keyword) + ": " + std::to_string(kinds.size()) + " fields", e.line,
            std::to_string(e.fields.size()));
      return;
    }
    std::size_t i = 0;
    for (const Kind kind : kinds) {
      if (!FieldFits(e.fields[i], kind))
        Break(Stem(e.keyword) + " field " + std::to_string(i + 1) + ": " + KindName(kind), e.line,
              e.fields[i].text);
      ++i;
    }
  }

  // The rule name of a numbered keyword: "InputN" for Input3.
  static std::string Stem(const std::string& keyword) {
    // "Input3" gives "InputN"; any other keyword stays as it is.
    for (const char* stem : {"Input", "Output", "Param", "Assem", "Connection", "Enum"}) {
      if (NumberedKeyword(keyword, stem)) return std::string(stem) + "N";
    }
    return keyword;
  }

  void CheckEntry(const Entry& e) {
    // Vendor entries and entries in vendor sections get no checks at all, not even the one-value
    // check below.
    if (IsVendorSpecific(e.keyword) || IsVendorSpecific(e.section)) return;
    const std::string& k = e.keyword;
    if (e.section == "File") {
      static const std::map<std::string, Kind> kFile = {
          {"DescText", Kind::String}, {"CreateDate", Kind::Date}, {"CreateTime", Kind::Time},
          {"ModDate", Kind::Date},    {"ModTime", Kind::Time},    {"Revision", Kind::Revision},
          {"HomeURL", Kind::String}};
      if (const auto at = kFile.find(k); at != kFile.end()) {
        Expect(e, {at->second});
      } else {
        Break("known keyword of [File]", e.line, k);
      }
    } else if (e.section == "Device") {
      static const std::map<std::string, Kind> kDevice = {
          {"VendCode", Kind::Uint},      {"VendName", Kind::String},    {"ProdType", Kind::Uint},
          {"ProdTypeStr", Kind::String}, {"ProdCode", Kind::Uint},      {"MajRev", Kind::Usint},
          {"MinRev", Kind::Usint},       {"ProdName", Kind::String},    {"Catalog", Kind::String},
          {"Icon", Kind::String},        {"IconContents", Kind::String}};
      if (const auto at = kDevice.find(k); at != kDevice.end()) {
        Expect(e, {at->second});
      } else {
        Break("known keyword of [Device]", e.line, k);
      }
    } else if (e.section == "IO_Info") {
      if (k == "Default") {
        Expect(e, {Kind::Word});
      } else if (k == "PollInfo" || k == "StrobeInfo" || k == "COSInfo" || k == "CyclicInfo") {
        Expect(e, {Kind::Word, Kind::Uint, Kind::Uint});
      } else if (NumberedKeyword(k, "Input") || NumberedKeyword(k, "Output")) {
        // size, significant bits, connection types, name, path size, path, help
        Expect(e,
               {Kind::Uint, Kind::Uint, Kind::Word, Kind::String, Kind::Usint, Kind::String, Kind::String});
        // The path is checked only when the count was right. The size must be a number equal to
        // the byte count: "4" with "20 04 24 01" passes, and a size that is not a number always
        // breaks.
        if (e.fields.size() == 7) {
          const auto bytes = PathBytes(e.fields[5].text);
          if (!bytes) {
            Break("InputN/OutputN path: hexadecimal bytes", e.line, e.fields[5].text);
          } else if (UnsignedNumber(e.fields[4].text) != *bytes) {
            Break("InputN/OutputN path size: bytes of the path", e.line, e.fields[4].text);
          }
        }
      } else {
        Break("known keyword of [IO_Info]", e.line, k);
      }
    } else if (NumberedKeyword(k, "Param")) {
      // reserved, link path size, link path, descriptor, data type, data size,
      // name, units, help, min, max, default, scaling (4), links (4), decimals
      if (e.fields.size() != 21) Break("ParamN: 21 fields", e.line, std::to_string(e.fields.size()));
    } else if (NumberedKeyword(k, "Assem")) {
      // name, path, size, descriptor, two reserved, then member size and member pairs
      if (e.fields.size() < 6 || e.fields.size() % 2 != 0)
        Break("AssemN: 6 fields and member pairs", e.line, std::to_string(e.fields.size()));
    } else if (NumberedKeyword(k, "Connection")) {
      // trigger, parameters, O->T RPI/size/format, T->O RPI/size/format,
      // two configuration parts (size, format), name, help, path
      if (e.fields.size() != 15) Break("ConnectionN: 15 fields", e.line, std::to_string(e.fields.size()));
    }
    // A mixed field that Expect also checked is reported twice, once for its type and once here.
    for (std::size_t i = 0; i < e.fields.size(); ++i) {
      if (e.fields[i].mixed) Break("a field is one value", e.line, e.fields[i].text);
    }
  }

  // Views into the caller's text, which must outlive the Checker.
  std::vector<std::string_view> lines_;
  // Section names with their lines, in file order, repeats included.
  std::vector<std::pair<std::string, int>> sections_;
  std::vector<Entry> entries_;
  std::vector<RuleBreak> breaks_;
};

}  // namespace

std::vector<RuleBreak> CheckOdvaEds(std::string_view file) {
  return Checker(file).Run();
}

}  // namespace fieldset::testing
