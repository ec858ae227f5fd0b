#include "base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace fieldset {

std::string CompactDecimal(double value) {
  char text[400];  // a double with three decimals needs at most 313 characters
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  if (error != std::errc{}) return "0";
  std::string s(text, end);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string SignedText(long long value) {
  std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

std::string SignedLongText(std::uint32_t value) {
  long long v = value;
  if (v > 2147483647LL) v -= 4294967296LL;
  return SignedText(v);
}

std::uint32_t ToUnsigned32(double value) {
  double v = value;
  if (v < 0) v += 4294967296.0;
  // NaN, and a garbled reply such as "1e999" that reads as infinity: no long
  // is that, and converting it would be undefined.
  if (!(v >= 0) || std::isinf(v)) return 0;
  if (v >= 4294967296.0) v = std::fmod(v, 4294967296.0);
  return static_cast<std::uint32_t>(v);
}

std::uint32_t HexTextToNumber(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    unsigned count = 0;
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'F')
      count = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= '0' && c <= '9')
      count = static_cast<unsigned>(c - '0');
    value = value * 16 + count;
  }
  return value;
}

std::string NumberToHexText(std::uint32_t value) {
  const unsigned high = value >> 16;
  const unsigned low = value & 0xFFFF;
  char buffer[16];
  if (high == 0)
    std::snprintf(buffer, sizeof buffer, "%X", low);
  else
    std::snprintf(buffer, sizeof buffer, "%X%04X", high, low);
  return buffer;
}

std::string PaddedDecimal(long long value, int digits) {
  std::string text = std::to_string(value < 0 ? -value : value);
  while (static_cast<int>(text.size()) < digits) text.insert(text.begin(), '0');
  return value < 0 ? "-" + text : text;
}

double RoundHalfEven(double value) {
  return std::nearbyint(value);
}

namespace {
// For a decimal number too far from 1 for a double: whether it is too large
// (rather than too small), from the place of its first significant digit and
// its exponent.
bool OverflowsUpward(std::string_view number) {
  long long magnitude = 0;
  bool seenDigit = false;
  bool afterPoint = false;
  std::size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      afterPoint = true;
    } else if (!seenDigit && c == '0') {
      if (afterPoint) --magnitude;
    } else if (!seenDigit) {
      seenDigit = true;
      if (afterPoint) --magnitude;
    } else if (!afterPoint) {
      ++magnitude;
    }
  }
  long long exponent = 0;
  if (i + 1 < number.size()) {
    const char* first = number.data() + i + 1 + (number[i + 1] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), exponent);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) exponent = number[i + 1] == '-' ? -(1LL << 40) : (1LL << 40);
  }
  return magnitude + exponent >= 0;
}
}  // namespace

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  std::size_t start = i;
  std::size_t end = i;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  bool digits = false;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
    ++end;
    digits = true;
  }
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      ++end;
      digits = true;
    }
  }
  if (!digits) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
      while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
      end = e;
    }
  }
  // std::from_chars reads the C form whatever locale the program runs in
  // (strtod would take the decimal comma of the person's locale and stop at
  // the point). It takes no leading '+'.
  const bool negative = text[start] == '-';
  if (text[start] == '+' || negative) ++start;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
  if (ec == std::errc::result_out_of_range) {
    // As strtod: too large becomes infinite, too small becomes 0.
    value = OverflowsUpward(text.substr(start, end - start)) ? HUGE_VAL : 0.0;
  }
  (void)ptr;
  return negative ? -value : value;
}

std::string TrimSpaces(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace fieldset
