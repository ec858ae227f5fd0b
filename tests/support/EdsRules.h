#pragma once
// Rule checkers for EDS files, written from the published formats: CiA 306
// for CANopen and the ODVA EDS grammar for DeviceNet. They read a file's
// bytes and list every rule it breaks, so a test can demand a clean file or
// name the rules a file is known to break.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fieldset::testing {

struct RuleBreak {
  std::string Rule;  // the rule, for example "ProductNumber: Unsigned32"
  int Line = 0;      // 1-based; 0 for the file as a whole
  std::string Text;  // what was found
};

// CANopen EDS: line forms, known sections and keys, the value type of every
// [FileInfo], [DeviceInfo], [DummyUsage], [Comments] and object key, the
// standard's DataType, AccessType and ObjectType values, object lists that
// match the object sections, SubNumber against the sub-index sections,
// 7-bit ASCII and lines of at most 255 characters.
std::vector<RuleBreak> CheckCia306(std::string_view file);

// DeviceNet EDS: section and entry syntax (keyword = fields ;), comments,
// quoted strings, known sections and keywords of [File], [Device] and
// [IO_Info] with their value types, the field counts of the Default, *Info,
// Input/Output, Param, Assem and Connection entries, and 7-bit ASCII.
std::vector<RuleBreak> CheckOdvaEds(std::string_view file);

// The names of the rules broken, each once.
std::set<std::string> RulesBroken(const std::vector<RuleBreak>& breaks);

// One line per break, for a failure message.
std::string Describe(const std::vector<RuleBreak>& breaks);

namespace rules {

// An unsigned number as both formats write it: decimal digits without a
// leading zero, or "0x" and hexadecimal digits. Nothing else, not even a blank.
inline std::optional<std::uint64_t> UnsignedNumber(std::string_view text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  if (!hex && digits.size() > 1 && digits[0] == '0') return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Two decimal digits in [low, high].
inline bool TwoDigits(std::string_view text, int low, int high) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
  const int value = (text[0] - '0') * 10 + (text[1] - '0');
  return value >= low && value <= high;
}

// mm-dd-yyyy, both formats' date.
inline bool IsDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (const std::size_t i : {6u, 7u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  return TwoDigits(text.substr(0, 2), 1, 12) && TwoDigits(text.substr(3, 2), 1, 31);
}

// Printable 7-bit ASCII; a tab counts as a blank.
inline bool IsAsciiText(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

// The lines of a file without their CR LF (or LF) ends.
inline std::vector<std::string_view> FileLines(std::string_view file) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace rules

}  // namespace fieldset::testing
