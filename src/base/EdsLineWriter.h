#pragma once
// Lines of an EDS file: every line, the last included, ends in carriage
// return and line feed, whatever the system's own line end. A strict file is
// 7-bit ASCII with lines of at most `maxLength` characters: a line that is not
// is made so, and the change is recorded so the person can be told.

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "base/AsciiText.h"
#include "base/EdsFormat.h"
#include "base/Latin1Text.h"

namespace fieldset {

class EdsLineWriter {
 public:
  explicit EdsLineWriter(std::ostream& out, EdsFormat format = EdsFormat::ControllerTools,
                         std::size_t maxLength = std::numeric_limits<std::size_t>::max())
      : out_(out), format_(format), maxLength_(maxLength) {}

  void Line(std::string_view text) {
    if (format_ != EdsFormat::Strict) {
      out_ << WithoutControls(text) << "\r\n";
      return;
    }
    std::string ascii = Latin1ToAscii(text, textChanged_);
    if (ascii.size() > maxLength_) {
      ascii.resize(maxLength_);
      textChanged_ = true;
    }
    out_ << ascii << "\r\n";
  }
  void Empty() { Line({}); }

  // A text the person typed (UTF-8) as the file's Latin-1. A character
  // beyond Latin-1 becomes '?'; a strict file, which promises to say when
  // a text changed, records it.
  std::string UserText(std::string_view utf8) {
    bool lost = false;
    std::string latin1 = Utf8ToLatin1Line(utf8, lost);
    if (lost && Strict()) textChanged_ = true;
    return latin1;
  }

  EdsFormat Format() const { return format_; }

  // No line of any format carries a control byte (below 0x20, 0x7F, or a C1
  // control 0x80..0x9F): a reader would take a CR or LF for the end of the
  // line, and the others are no Latin-1 characters. Each becomes a blank.
  static std::string WithoutControls(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) c = ' ';
    }
    return line;
  }
  bool Strict() const { return format_ == EdsFormat::Strict; }
  bool TextChanged() const { return textChanged_; }

 private:
  std::ostream& out_;
  EdsFormat format_;
  std::size_t maxLength_;
  bool textChanged_ = false;
};

}  // namespace fieldset
