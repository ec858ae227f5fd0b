#include <gtest/gtest.h>

#include <string>

#include "base/Latin1Text.h"

namespace fieldset {
namespace {

TEST(Latin1Text, ConvertsUserTextsForTheEdsFile) {
  struct Case {
    std::string utf8;
    std::string latin1;
  };
  const Case cases[] = {
      {"ORVANT", "ORVANT"},
      {"J\xC3\xBCrgen M\xC3\xB8ller", "J\xFCrgen M\xF8ller"},   // ü ø fit in Latin-1
      {"\xC2\xB5s \xC3\xBF", "\xB5s \xFF"},                     // µ and ÿ, the ends of the upper half
      {"20 \xE2\x82\xAC", "20 ?"},                              // the euro sign does not fit
      {"\xF0\x9F\x98\x80!", "?!"},                              // nor a four-byte character
      {"line one\r\nline two\tend", "line one  line two end"},  // never breaks the line
      {"M\xFCller", "M\xFCller"},                               // already Latin-1: kept
      {"\xC3", "\xC3"},                                         // cut sequence: kept as a byte
      {"\xC0\xAF", "\xC0\xAF"},                                 // overlong form is not decoded
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToLatin1Line(c.utf8), c.latin1) << "input: " << c.utf8;
}

}  // namespace
}  // namespace fieldset
