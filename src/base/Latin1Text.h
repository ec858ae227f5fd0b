#pragma once
// The EDS files are read by master configuration tools that expect 8-bit
// Latin-1 text, while the windows hand over user texts in UTF-8.

#include <string>
#include <string_view>

namespace fieldset {

// UTF-8 to Latin-1. A character beyond U+00FF becomes '?'. Bytes that do not
// form valid UTF-8 are kept as they are (they already are 8-bit text), except
// the C1 control bytes 0x80..0x9F, which become a blank.
// Control characters (a pasted line break, a tab) become a blank, so a user
// text can never split or end a line of the file.
std::string Utf8ToLatin1Line(std::string_view text);
// The same; `lost` is set when a character beyond U+00FF became '?', so the
// file no longer says what was typed. Left as it was otherwise.
std::string Utf8ToLatin1Line(std::string_view text, bool& lost);

}  // namespace fieldset
