/*
 * Decides whether a newly built EDS text may overwrite a file already on disk. MayReplaceEdsFile
 * reads the old file whole and hands both texts to CompareEdsTexts, which walks them line by line.
 * Any two date lines count as equal. A difference becomes a yes/no question quoting both lines
 * through Shown.
 */
#include "link/EdsReplace.h"

#include <array>
#include <fstream>
#include <sstream>

namespace fieldset {

namespace {

// The lines that change with every finish: when the file was made and
// changed, in both writers' spellings.
bool IsDateLine(std::string_view line) {
  static constexpr std::array<std::string_view, 8> kKeys = {
      "CreationTime", "CreationDate", "ModificationTime", "ModificationDate",
      "CreateDate",   "CreateTime",   "ModDate",          "ModTime"};
  // Leading blanks are skipped; a key must then open the line and be followed, after optional
  // blanks, by '=', so "ModDate = x" counts but "ModDates=x" does not.
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  for (const std::string_view key : kKeys) {
    if (line.substr(0, key.size()) != key) continue;
    const std::size_t after = line.find_first_not_of(" \t", key.size());
    if (after != std::string_view::npos && line[after] == '=') return true;
  }
  return false;
}

std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // Consumes the line and its LF, or the rest when no LF is left; a trailing CR is dropped, so
  // CRLF and LF files compare alike.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Latin-1 text as UTF-8, for a message.
std::string Shown(std::string_view latin1) {
  std::string text;
  for (const char c : latin1.substr(0, 80)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      // The top two bits go into the lead byte and the low six into the continuation byte: 0xE9
      // becomes 0xC3 0xA9.
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return latin1.size() > 80 ? text + "\xE2\x80\xA6" : text;
}

}  // namespace

EdsDifference CompareEdsTexts(std::string_view old, std::string_view text) {
  // Runs until both texts are used up; the shorter one yields empty lines, so an extra non-empty
  // line at either end is a difference.
  for (std::size_t number = 1; !old.empty() || !text.empty(); ++number) {
    const std::string_view was = NextLine(old);
    const std::string_view will = NextLine(text);
    // Any two date lines match, whatever their keys or values.
    if (was == will || (IsDateLine(was) && IsDateLine(will))) continue;
    return {number, std::string(was), std::string(will)};
  }
  return {};
}

bool MayReplaceEdsFile(Operator& op, const std::filesystem::path& path, std::string_view text) {
  std::error_code error;
  // A missing path, a directory or an error in the check lets the write go ahead without asking.
  if (!std::filesystem::is_regular_file(path, error)) return true;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream old;
  old << file.rdbuf();
  const EdsDifference difference = CompareEdsTexts(old.str(), text);
  if (difference.Line == 0) return true;
  const std::string quoteOpen = "\xE2\x80\x9C", quoteClose = "\xE2\x80\x9D";
  return op.AskYesNo(
      "The folder " + path.parent_path().string() + " already holds " + path.filename().string() +
          ", an EDS file of another controller or configuration: its line " +
          std::to_string(difference.Line) + " reads " + quoteOpen + Shown(difference.Was) + quoteClose +
          ", the new file's " + quoteOpen + Shown(difference.Will) + quoteClose + ".\n\nReplace it?",
      "Replace EDS File");
}

std::string EdsKeptStatus(const std::filesystem::path& path, bool eepromWritten) {
  return (eepromWritten ? "EEPROM is written; the .EDS file is not: " : "The .EDS file is not written: ") +
         path.string() + " is kept";
}

}  // namespace fieldset
