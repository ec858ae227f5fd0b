/*
 * Formats numbers for the DeviceNet views: TwoDigitText pads whole-number texts to at least two
 * digits, and RawMappingText pads all-digit hex texts to eight digits.
 */
#include "devicenet/DisplayForms.h"

#include "base/NumberText.h"

namespace fieldset {

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// "-7" gives "-07"; "007" is padded to nothing and then stripped to "07"; "+5" gives "05" because
// the plus sign is dropped. "-" alone or "0A" fails AllDigits, so the untrimmed input comes back
// as it was.
std::string TwoDigitText(std::string_view text) {
  const std::string trimmed = TrimSpaces(text);
  std::string_view digits = trimmed;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (!AllDigits(digits)) return std::string(text);
  std::string padded = std::string(digits.size() < 2 ? 2 - digits.size() : 0, '0') + std::string(digits);
  // Leading zeros beyond two digits carry no meaning in a number.
  while (padded.size() > 2 && padded.front() == '0') padded.erase(padded.begin());
  return negative ? "-" + padded : padded;
}

std::string RawMappingText(std::uint32_t entry) {
  std::string hex = NumberToHexText(entry);
  // A hex text with a letter is returned unpadded. Otherwise 0x10100 gives "10100", which is
  // padded to "00010100".
  if (!AllDigits(hex)) return hex;
  while (hex.size() < 8) hex.insert(hex.begin(), '0');
  return hex;
}

}  // namespace fieldset
