#pragma once
// Number forms of the DeviceNet views and EDS file.

#include <cstdint>
#include <string>
#include <string_view>

namespace fieldset {

// A text that holds a whole number gets at least two digits (" 1" and "1"
// both give "01"); any other text (a byte range such as 00~07, "--") is
// returned unchanged.
std::string TwoDigitText(std::string_view text);

// A mapping entry as the raw grids show it: its hex text, padded to eight
// digits when it has no hex letter (00010100), unchanged otherwise (2030A).
std::string RawMappingText(std::uint32_t entry);

}  // namespace fieldset
