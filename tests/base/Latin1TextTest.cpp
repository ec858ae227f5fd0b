#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/EdsLineWriter.h"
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
      {"a\x85"
       "b\x9B",
       "a b "},                         // stray C1 control bytes: blanks
      {"\xED\xA0\x80", "\xED\xA0 "},    // encoded surrogate: no C1 byte either
      {"\xC2\x85\xC2\x9F\x7F", "   "},  // C1 and DEL characters
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToLatin1Line(c.utf8), c.latin1) << "input: " << c.utf8;
}

// Whatever text reaches the line writer, no line carries a byte below 0x20 or
// from 0x7F to 0x9F, in either format; Latin-1 letters stay in the controller's.
TEST(EdsLineWriter, NoControlByteReachesALine) {
  const struct {
    std::string text;
    std::string controller;
    std::string strict;
  } cases[] = {
      {"Description=Plain", "Description=Plain", "Description=Plain"},
      {"CreatedBy=J\xFCrgen", "CreatedBy=J\xFCrgen", "CreatedBy=Jurgen"},
      {"$\x1b[2Jx\r\ny", "$ [2Jx  y", "$?[2Jx??y"},
      {std::string("a\0b\x7f", 4), "a b ", "a?b?"},
      {"C1 \x80\x85\x9B\x9F end \xA0", "C1      end \xA0", "C1 ???? end ?"},
  };
  for (const auto& c : cases) {
    for (const EdsFormat format : {EdsFormat::ControllerTools, EdsFormat::Strict}) {
      std::ostringstream out;
      EdsLineWriter lines(out, format);
      lines.Line(c.text);
      EXPECT_EQ(out.str(), (format == EdsFormat::Strict ? c.strict : c.controller) + "\r\n") << c.text;
    }
  }
}

}  // namespace
}  // namespace fieldset
