/*
 * A table-driven check of EchoText: each case gives an input and the exact expected output, and a
 * failure is reported by the case's label. The last check shows that EscapeText escapes the same
 * way but never shortens.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/EchoText.h"

namespace fieldset {
namespace {

TEST(EchoText, ShowsControlAndBrokenBytesEscapedAndCutsLongValues) {
  const std::string forty(40, 'a');
  std::string accents, fortyAccents, fortyEscapes;
  // 41 two-byte letters; their first 80 bytes are the 40 letters EchoText keeps before its closing
  // mark.
  for (int i = 0; i < 41; ++i) accents += "\xC3\xA9";
  fortyAccents = accents.substr(0, 80);
  // Forty four-character escapes are the expected kept part of 41 escape bytes, so the limit
  // counts input characters, not output length.
  for (int i = 0; i < 40; ++i) fortyEscapes += "\\x1b";
  const struct {
    const char* what;
    std::string input;
    std::string shown;
  } cases[] = {
      {"plain text stays", "SX105", "SX105"},
      {"UTF-8 letters stay", "J\xC3\xBCrgen \xE2\x84\x83", "J\xC3\xBCrgen \xE2\x84\x83"},
      {"escape sequence", "\x1b[2J", "\\x1b[2J"},
      {"line end and tab", "a\r\n\tb", "a\\x0d\\x0a\\x09b"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 control U+009B",
       "a\xC2\x9B"
       "b",
       "a\\xc2\\x9bb"},
      {"lone continuation byte", "a\x80z", "a\\x80z"},
      {"Latin-1 byte, not UTF-8", "J\xFCrgen", "J\\xfcrgen"},
      {"cut UTF-8 sequence at the end", "a\xE2\x84", "a\\xe2\\x84"},
      {"encoded surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
      {"exactly 40 characters", forty, forty},
      {"41 characters", forty + "b", forty + "\xE2\x80\xA6"},
      {"a letter of two bytes counts once", accents, fortyAccents + "\xE2\x80\xA6"},
      {"an escaped byte counts once", std::string(41, '\x1b'), fortyEscapes + "\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EchoText(c.input), c.shown) << c.what;
  }
  // 81 input characters give 84 output characters with no closing mark.
  EXPECT_EQ(EscapeText(forty + forty + "\x1b"), forty + forty + "\\x1b");  // escaped, never cut
}

}  // namespace
}  // namespace fieldset
