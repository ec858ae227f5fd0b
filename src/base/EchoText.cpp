/*
 * Makes quoted input harmless to show. Escape decodes the text one UTF-8 sequence at a time with
 * Utf8Length and copies each printable character as it is. It writes control characters and bytes
 * that do not decode as \xNN escapes. The three public functions differ only in how many
 * characters pass before the text is cut with "…".
 */
#include "base/EchoText.h"

#include <cstdint>

namespace fieldset {

namespace {

// Length of the valid, shortest-form UTF-8 sequence at `at`, 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at, std::uint32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // Leads 0xC0 and 0xC1 fall to the final branch, since they could only start an overlong two-byte
  // form.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the end of the text
  // never reads past it.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below the minimum 0x800), values past U+10FFFF
  // and UTF-16 surrogates.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char digits[] = "0123456789abcdef";
  out += "\\x";
  // Byte 0xC2 gives digits[12] and digits[2], so the output is "\xc2".
  out.push_back(digits[byte >> 4]);
  out.push_back(digits[byte & 0x0F]);
}

std::string Escape(std::string_view text, std::size_t maxCharacters) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++characters) {
    // Checked before decoding, so a text of exactly maxCharacters characters leaves the loop with
    // no "…". With npos the count never gets there.
    if (characters == maxCharacters) return out + "\xE2\x80\xA6";  // …
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8Length(text, at, codePoint);
    const bool control = codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F);
    // When length is 0 the code point means nothing, so one byte is escaped and the next byte is
    // tried as a fresh start. A C1 control such as C2 85 shows as "\xc2\x85".
    if (length == 0 || control) {
      // Every byte of a C1 control is shown, so the reader sees what the file holds.
      for (std::size_t i = 0; i < (length == 0 ? 1 : length); ++i)
        AppendEscaped(out, static_cast<unsigned char>(text[at + i]));
      at += length == 0 ? 1 : length;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace

std::string EscapeText(std::string_view text) {
  return Escape(text, std::string_view::npos);
}

std::string EchoText(std::string_view text) {
  return Escape(text, EchoLength);
}

std::string EchoPath(std::string_view path) {
  return Escape(path, PathEchoLength);
}

}  // namespace fieldset
