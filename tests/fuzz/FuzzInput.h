#pragma once
// Reads a fuzz input front to back, so a seed can be written down field by
// field (tests/fuzz/make_seeds.py does). Reading past the end gives zeros
// and empty texts; Done() tells when nothing is left.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fieldset::fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Done() const { return at_ >= size_; }
  std::size_t Left() const { return Done() ? 0 : size_ - at_; }

  std::uint8_t Byte() { return Done() ? 0 : data_[at_++]; }

  std::uint16_t Word16() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }

  // Little-endian, like the EEPROM file of the emulator.
  std::uint32_t Word32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return value;
  }

  // A length byte (at most `maxLength`), then that many bytes.
  std::string Text(std::size_t maxLength = 255) {
    std::size_t length = Byte();
    if (length > maxLength) length = maxLength;
    if (length > Left()) length = Left();
    std::string text(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return text;
  }

  // Everything up to the next `stop` byte (consumed, not returned) or the end.
  std::string Until(std::uint8_t stop) {
    std::string text;
    while (!Done()) {
      const std::uint8_t c = data_[at_++];
      if (c == stop) break;
      text.push_back(static_cast<char>(c));
    }
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A broken promise of the code under test: libFuzzer keeps the input.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fieldset::fuzzing
