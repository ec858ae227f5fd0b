#include "base/AsciiText.h"

namespace fieldset {

namespace {

// Latin-1 0xC0 .. 0xFF: the base letter of the canonical decomposition, or
// 0 for a character without one (Æ, Ð, ×, Ø, Þ, æ, ð, ÷, ø, þ); 0xA0 .. 0xBF
// are signs and marks, none of which decomposes canonically. ß is handled
// apart, it becomes two letters.
constexpr char kBaseLetter[64] = {
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // C0 .. CF
    0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   0,   'U', 'U', 'U', 'U', 'Y', 0,   0,    // D0 .. DF
    'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // E0 .. EF
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   0,   'u', 'u', 'u', 'u', 'y', 0,   'y',  // F0 .. FF
};

constexpr unsigned char kSharpS = 0xDF;

}  // namespace

std::string Latin1ToAscii(std::string_view latin1, bool& changed) {
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
      continue;
    }
    changed = true;
    if (byte == kSharpS) {
      out += "ss";
    } else if (byte >= 0xC0 && kBaseLetter[byte - 0xC0] != 0) {
      out.push_back(kBaseLetter[byte - 0xC0]);
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace fieldset
