#pragma once
// Input quoted back in a message (a rack file's value, a path, a member name)
// must not act on the terminal or the message box that shows it: an escape
// sequence could recolour or clear the screen, a stray byte could garble it.

#include <cstddef>
#include <string>
#include <string_view>

namespace fieldset {

// Characters of the input kept before "…".
inline constexpr std::size_t EchoLength = 40;

// The text as it may be shown: a control character (below 0x20, 0x7F, and the
// C1 controls U+0080..U+009F) and every byte that is not part of valid UTF-8
// appear as "\x1b"; a backslash stays as it is. Nothing is cut.
std::string EscapeText(std::string_view text);

// EscapeText of the first EchoLength characters (an escaped byte counts as
// one), followed by "…" when the input is longer.
std::string EchoText(std::string_view text);

// Characters of a path kept before "…": room for a deep folder, not for a
// path that fills the terminal.
inline constexpr std::size_t PathEchoLength = 160;

// A path as a message shows it (an output path, a file named in an error):
// escaped as EchoText does, cut after PathEchoLength characters.
std::string EchoPath(std::string_view path);

}  // namespace fieldset
