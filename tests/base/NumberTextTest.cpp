/*
 * Checks NumberText's conversions: the signed console form of a 32-bit value, hex reading and
 * writing, wrapping a double into 32 bits, short decimals, half-to-even rounding and reading the
 * number at the start of a text, including values beyond a double and a comma-decimal locale. Each
 * test runs a table of inputs and expected results, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "base/NumberText.h"

namespace fieldset {
namespace {

TEST(NumberText, ConsoleAndFileForms) {
  // The unsigned value is read as a two's-complement 32-bit number: 4294967295 is 2^32 - 1, so
  // "-1", and 2147483648 is 2^31, the most negative value. A value that is not negative gets a
  // blank where the minus sign would go, as " 436" and " 0" show.
  EXPECT_EQ(SignedLongText(4294967295u), "-1");
  EXPECT_EQ(SignedLongText(436), " 436");
  EXPECT_EQ(SignedLongText(0), " 0");
  EXPECT_EQ(SignedLongText(2147483648u), "-2147483648");
  EXPECT_EQ(SignedLongText(2147483647u), " 2147483647");

  // Case does not matter, "x1" still reads as 1 and empty text as 0, so no input is refused.
  EXPECT_EQ(HexTextToNumber("fe"), 254u);
  EXPECT_EQ(HexTextToNumber("FE"), 254u);
  EXPECT_EQ(HexTextToNumber("x1"), 1u);
  EXPECT_EQ(HexTextToNumber(""), 0u);

  // Hex is written in upper case with no leading zeros: 1610613000 is 0x60000108, and zero stays
  // "0" rather than empty text.
  EXPECT_EQ(NumberToHexText(1610613000u), "60000108");
  EXPECT_EQ(NumberToHexText(416), "1A0");
  EXPECT_EQ(NumberToHexText(0), "0");
  EXPECT_EQ(NumberToHexText(0x180), "180");
  EXPECT_EQ(NumberToHexText(0x80000181u), "80000181");
  EXPECT_EQ(NumberToHexText(0x10005u), "10005");

  // Negative values wrap modulo 2^32: -1 becomes 4294967295, and -2147483648 becomes 2^32 - 2^31 =
  // 2147483648.
  EXPECT_EQ(ToUnsigned32(-1), 4294967295u);
  EXPECT_EQ(ToUnsigned32(436), 436u);
  EXPECT_EQ(ToUnsigned32(-2147483648.0), 2147483648u);

  // A whole number loses its ".0", negative zero and values that round to zero print as "0", at
  // most three decimals are kept (4.0625 gives "4.062"), and 1e300 is written out in full as 301
  // digits, never in exponent form.
  EXPECT_EQ(CompactDecimal(10.0), "10");
  EXPECT_EQ(CompactDecimal(2.5), "2.5");
  EXPECT_EQ(CompactDecimal(-0.0), "0");
  EXPECT_EQ(CompactDecimal(-0.0004), "0");
  EXPECT_EQ(CompactDecimal(4.0625), "4.062");
  EXPECT_EQ(CompactDecimal(-10.0), "-10");
  EXPECT_EQ(CompactDecimal(1e300).size(), 301u);
}

// A garbled editor line can hold a number no long is ("1e999" reads as
// infinity); it is taken as 0 instead of an undefined conversion.
TEST(NumberText, ToUnsigned32TakesWhatNoLongIsAsZero) {
  // The infinities come from LeadingNumber itself, so the test feeds what a garbled line really
  // gives; -5e9 lies outside the 32-bit range, so unlike -1 it does not wrap but reads as 0.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"1e999", LeadingNumber("1e999")},
               {"-1e999", LeadingNumber("-1e999")},
               {"NaN", std::nan("")},
               {"-5e9", -5e9}};
  for (auto c : cases) EXPECT_EQ(ToUnsigned32(c.value), 0u) << c.text;
}

// Only an exact half goes to the even neighbour: 2.5 to 2, 3.5 to 4, -0.5 to -0.0; 249.4 goes to
// the nearest, 249.
TEST(NumberText, RoundingSendsHalvesToEven) {
  const struct {
    double in, out;
  } cases[] = {{16383.5, 16384}, {-16384.5, -16384}, {2.5, 2}, {3.5, 4}, {-0.5, -0.0}, {249.4, 249}};
  for (auto c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(NumberText, LeadingNumberReadsLikeTheConsoleValue) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"   436\r\n", 436}, {"-1\r\n", -1}, {"\n\t 12abc", 12}, {"abc", 0}, {"", 0},
      {" 1.5e3x", 1500},   {"7e", 7},      {"\r5", 0},         {"+8", 8},
  };
  // Leading blanks, tabs and newlines are skipped and the longest number at the start is read:
  // "7e" is 7, since the exponent has no digits. Text with no number, including empty text, reads
  // 0, and so does text starting with a carriage return.
  for (auto c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(NumberText, LeadingNumberBeyondADoubleReadsAsTheConsoleWould) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"1e-999", 0.0},
      {"-1e-999", -0.0},
      {"0.0000001e-330", 0.0},
      {"123456e-400", 0.0},
      {"1e99999999999999999999", HUGE_VAL},
      {"1e-99999999999999999999", 0.0},
  };
  // Too large gives HUGE_VAL with its sign and too small gives zero, even for exponents longer
  // than any integer type holds.
  for (auto c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << "'" << c.text << "'";
}

// Qt installs the person's locale at start; a number typed or read from a
// file must read the same under a locale whose decimal mark is a comma, and
// a number shown must be written the same.
TEST(NumberText, ReadingAndWritingIgnoreTheLocale) {
  const char* texts[] = {"1.5", "1.5e3", " 0.25\r", "-2.75", "4294967295", "65535.5", "3,5"};
  std::vector<double> inC;
  for (const char* t : texts) inC.push_back(LeadingNumber(t));
  // The locale name is copied into a string because setlocale's returned text may be overwritten
  // by the next call; it is restored before any assertion, so a failing ASSERT cannot leave the
  // comma locale set for later tests.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  // The first name this system accepts is used, since locale names are spelled differently from
  // system to system.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  if (!chosen) GTEST_SKIP() << "no comma-decimal locale on this machine (scripts/setup makes de_DE.UTF-8)";
  // The decimal mark is read while the chosen locale is still active and only checked after it is
  // restored.
  const bool comma = std::string(std::localeconv()->decimal_point) == ",";
  std::vector<double> inLocale;
  for (const char* t : texts) inLocale.push_back(LeadingNumber(t));
  const std::string written = CompactDecimal(2.5);
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(comma) << chosen;
  EXPECT_EQ(inLocale, inC) << chosen;
  EXPECT_EQ(written, "2.5") << chosen;
  EXPECT_EQ(inC[0], 1.5);
  EXPECT_EQ(inC[1], 1500);
  // "3,5" reads as 3 in either locale: the comma is never taken as a decimal mark.
  EXPECT_EQ(inC[6], 3);
}

}  // namespace
}  // namespace fieldset
