#pragma once
// 7-bit ASCII for EDS readers that take nothing else. The texts reach the
// writers as Latin-1.

#include <string>
#include <string_view>

namespace fieldset {

// A letter with an accent loses it ("Ü" becomes "U": the canonical
// decomposition of the letter without its marks) and "ß" becomes "ss";
// anything else outside printable ASCII (a control character, a Latin-1
// sign, a letter such as "Æ" that has no decomposition) becomes "?".
// `changed` is set when the text was altered and left as it was otherwise.
std::string Latin1ToAscii(std::string_view latin1, bool& changed);

}  // namespace fieldset
