/*
 * Turns UTF-8 user text into one line of Latin-1. Utf8ToLatin1Line walks the text and decodes each
 * multi-byte sequence with DecodeUtf8. Each code point goes through Printable, which blanks
 * control characters and turns anything past U+00FF into '?'. A byte that does not decode is taken
 * as Latin-1 already. The one-argument form drops the lost flag.
 */
#include "base/Latin1Text.h"

#include <cstdint>

namespace fieldset {

namespace {

// Length of the UTF-8 sequence that starts at `at` and its code point; 0 when
// the bytes there are not a valid, shortest-form sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  // ASCII never reaches this point because the caller handles it, so a lead below 0xC2 (a
  // continuation byte or an overlong lead) returns 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

char Printable(std::uint32_t codePoint) {
  // DEL and the C0 and C1 controls become a blank, so a pasted tab or line break cannot split the
  // line.
  if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) return ' ';
  if (codePoint > 0xFF) return '?';
  return static_cast<char>(codePoint);
}

}  // namespace

std::string Utf8ToLatin1Line(std::string_view text) {
  bool lost = false;
  return Utf8ToLatin1Line(text, lost);
}

std::string Utf8ToLatin1Line(std::string_view text, bool& lost) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      out.push_back(Printable(lead));
      ++at;
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(text, at, codePoint);
    if (length == 0) {
      // Already 8-bit text; a C1 control byte (0x80..0x9F) is no letter of it.
      out.push_back(lead < 0xA0 ? ' ' : static_cast<char>(lead));
      ++at;
      continue;
    }
    // "€" (E2 82 AC, U+20AC) sets lost and becomes '?'. A valid C1 control such as C2 85 only
    // becomes a blank and leaves lost alone.
    if (codePoint > 0xFF) lost = true;
    out.push_back(Printable(codePoint));
    at += length;
  }
  return out;
}

}  // namespace fieldset
