#pragma once
// Number forms of the console and of the files: the signed text the long
// editor takes, hexadecimal both ways, and the rounding the controller's
// values use.

#include <cstdint>
#include <string>
#include <string_view>

namespace fieldset {

// Text sent to the console for a 32-bit word: values above 2^31-1 become
// negative; a value that is not negative gets a leading blank (" 436", "-1").
std::string SignedLongText(std::uint32_t value);

// Decimal with a leading blank when not negative: " 5", "-5".
std::string SignedText(long long value);

// Words read as negative numbers are brought back into 0..2^32-1.
std::uint32_t ToUnsigned32(double value);

// Hex digits (either case) count 10..15 / 0..9; any other character counts 0.
std::uint32_t HexTextToNumber(std::string_view text);

// Upper-case hex without leading zeros, from the high and low 16-bit halves.
std::string NumberToHexText(std::uint32_t value);

// At least `digits` decimal digits, zero-padded ("05", "123").
std::string PaddedDecimal(long long value, int digits = 2);

// To three decimals without the trailing zeros, whatever the locale:
// 10.00 -> "10", 2.50 -> "2.5", -0 -> "0".
std::string CompactDecimal(double value);

// Rounds to a whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// The longest leading decimal number of the text (sign, digits, point,
// exponent) after blanks, tabs and line feeds; 0 when there is none.
// A carriage return ends the number.
double LeadingNumber(std::string_view text);

// Removes spaces (only spaces) at both ends.
std::string TrimSpaces(std::string_view text);

}  // namespace fieldset
