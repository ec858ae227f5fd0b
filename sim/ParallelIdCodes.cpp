/*
 * Maps a name PXnn to its ID code, the two digits nn 01..23 indexing a table of 23 codes.
 */
#include "ParallelIdCodes.h"

#include <array>

namespace fieldset::sim {

namespace {

// Index 0 is PX01.
constexpr std::array<std::string_view, 23> kIdCodes = {
    "03", "05", "2C", "2F", "2E", "48", "17", "12", "18", "15", "16", "1C",
    "14", "13", "10", "1D", "19", "1A", "1B", "11", "1F", "37", "61",
};

}  // namespace

std::optional<std::string> ParallelIdCode(std::string_view model) {
  if (model.size() != 4 || model.substr(0, 2) != "PX") return std::nullopt;
  const char tens = model[2];
  const char ones = model[3];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
  const int number = (tens - '0') * 10 + (ones - '0');
  // PX00 and PX24 or above get nothing; "PX05" gives number 5, index 4.
  if (number < 1 || number > static_cast<int>(kIdCodes.size())) return std::nullopt;
  return std::string(kIdCodes[number - 1]);
}

}  // namespace fieldset::sim
