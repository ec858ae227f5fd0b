#include "base/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fieldset {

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
  return std::strtod(std::string(text.substr(start, end - start)).c_str(), nullptr);
}

std::string TrimSpaces(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace fieldset
