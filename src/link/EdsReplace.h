#pragma once
// An EDS file is named by application and node ID alone ("COPn5.eds",
// "TAVODNS 5.eds"), so the file of another controller set to the same node
// lies in the same folder under the same name. Before a finish replaces such
// a file it asks the person.

#include <filesystem>
#include <string>
#include <string_view>

#include "link/Operator.h"

namespace fieldset {

// Where two EDS texts first differ, dates and times aside (a finish of the
// same configuration writes the same file but for them); nullopt-like empty
// `line` 0 when they say the same.
struct EdsDifference {
  std::size_t Line = 0;  // 1-based; 0: no difference
  std::string Was;       // the old file's line there ("" past its end)
  std::string Will;      // the new text's line there
};
EdsDifference CompareEdsTexts(std::string_view old, std::string_view text);

// Whether `text` may replace the file at `path`: true when there is no file,
// when it says the same as `text` (dates and times aside), or when the
// person answers "Yes" to the question that names the file, its folder and
// the first line that differs.
bool MayReplaceEdsFile(Operator& op, const std::filesystem::path& path, std::string_view text);

// The status line after the person kept the file there; `eepromWritten`:
// an online finish wrote the controller before.
std::string EdsKeptStatus(const std::filesystem::path& path, bool eepromWritten);

}  // namespace fieldset
