#include "files/JsonTextCheck.h"

#include <cstdint>
#include <set>
#include <vector>

#include "base/EchoText.h"

namespace fieldset {

namespace {

// QJsonDocument refuses anything nested deeper.
constexpr std::size_t MaxDepth = 1024;

struct Container {
  bool object = false;
  bool expectKey = true;  // objects: the next string is a member name
  std::string key;        // objects: the member being read
  std::size_t index = 0;  // lists: the item being read
  std::set<std::string> keys;
};

enum class TextFault { None, NotUtf8, LoneSurrogate };

// Encodes one code point up to 0x10FFFF; for example 0xE9 takes the two-byte branch and gives
// 0xC3, 0xA9.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Length of the valid, shortest-form UTF-8 sequence at `at` (lead byte 0x80 or above), 0 if none.
std::size_t Utf8Length(std::string_view t, std::size_t at) {
  const auto lead = static_cast<unsigned char>(t[at]);
  std::size_t length = 0;
  std::uint32_t c = 0, minimum = 0;
  // Leads 0xC0 and 0xC1 could only encode values below 0x80, and leads from 0xF5 up only values
  // past 0x10FFFF, so both are refused at once.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, c = lead & 0x1Fu, minimum = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, c = lead & 0x0Fu, minimum = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, c = lead & 0x07u, minimum = 0x10000;
  else
    return 0;
  // A sequence cut off by the end of the text is not valid.
  if (t.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(t[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3Fu);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), values past 0x10FFFF and encoded
  // surrogate halves.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  std::optional<JsonTextFault> Run() {
    while (at_ < t_.size()) {
      switch (t_[at_]) {
        case '{':
        case '[':
          // Deeper than the parser accepts, so the scan stops and reports nothing.
          if (stack_.size() == MaxDepth) return std::nullopt;
          stack_.emplace_back();
          stack_.back().object = t_[at_] == '{';
          ++at_;
          break;
        case '}':
        case ']':
          // An unmatched closer is skipped rather than popping an empty stack.
          if (!stack_.empty()) stack_.pop_back();
          ++at_;
          break;
        case ',':
          // In an object a comma makes the next string a member name again; in a list it moves on
          // to the next index.
          if (!stack_.empty()) {
            if (stack_.back().object)
              stack_.back().expectKey = true;
            else
              ++stack_.back().index;
          }
          ++at_;
          break;
        case '"':
          if (auto fault = String()) return fault;
          break;
        // Numbers, literals, white space and colons change nothing.
        default:
          ++at_;
      }
    }
    return std::nullopt;
  }

 private:
  // "$" and the member or item every open container is at.
  std::string Path() const {
    std::string path = "$";
    for (const Container& c : stack_)
      path += c.object ? "." + EchoText(c.key) : "[" + std::to_string(c.index) + "]";
    return path;
  }

  std::optional<JsonTextFault> String() {
    // A string is a member name only when an object is open and no name has been read since its
    // opening brace or its last comma.
    const bool isKey = !stack_.empty() && stack_.back().object && stack_.back().expectKey;
    std::string text;
    TextFault fault = TextFault::None;
    std::string surrogate;
    ++at_;  // the opening quote
    // Stops at the first unescaped quote; an escaped quote is consumed by Escape and never reaches
    // this test.
    while (at_ < t_.size() && t_[at_] != '"') {
      const auto byte = static_cast<unsigned char>(t_[at_]);
      if (byte == '\\') {
        Escape(text, fault, surrogate);
      } else if (byte < 0x80) {
        text.push_back(static_cast<char>(byte));
        ++at_;
      } else if (const std::size_t length = Utf8Length(t_, at_)) {
        text.append(t_.substr(at_, length));
        at_ += length;
      } else {
        if (fault == TextFault::None) fault = TextFault::NotUtf8;
        text.push_back(static_cast<char>(byte));  // shown escaped in the path
        ++at_;
      }
    }
    // At the end of an unterminated string this steps one past t_.size(), which also ends Run's
    // loop.
    ++at_;  // the closing quote
    if (isKey) {
      Container& object = stack_.back();
      object.key = text;
      object.expectKey = false;
      // A name with a text fault is not added to the set, so the text fault is what gets reported,
      // and two bad names are never also called duplicates.
      if (fault == TextFault::None && !object.keys.insert(text).second)
        return JsonTextFault{Path(), "is given twice"};
    }
    switch (fault) {
      case TextFault::None:
        return std::nullopt;
      case TextFault::NotUtf8:
        return JsonTextFault{Path(), isKey ? "the member name is not valid UTF-8" : "is not valid UTF-8"};
      case TextFault::LoneSurrogate:
        return JsonTextFault{Path(), (isKey ? "the member name holds " : "holds ") +
                                         std::string("a lone surrogate (\\u") + surrogate + ")"};
    }
    return std::nullopt;
  }

  // Four hex digits at `at`, or -1.
  long Hex4(std::size_t at) const {
    // The first test keeps t_.size() - at from wrapping around when `at` lies past the end.
    if (at > t_.size() || t_.size() - at < 4) return -1;
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = t_[at + i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  }

  void Escape(std::string& text, TextFault& fault, std::string& surrogate) {
    ++at_;  // the backslash
    if (at_ >= t_.size()) return;
    const char kind = t_[at_++];
    if (kind != 'u') {
      // Decoded only as far as comparing member names needs.
      static constexpr std::string_view from = "bfnrt", to = "\b\f\n\r\t";
      const std::size_t found = from.find(kind);
      text.push_back(found == std::string_view::npos ? kind : to[found]);
      return;
    }
    const long unit = Hex4(at_);
    if (unit < 0) return;
    const std::string digits(t_.substr(at_, 4));
    at_ += 4;
    if (unit >= 0xD800 && unit <= 0xDBFF && t_.substr(at_, 2) == "\\u") {
      const long low = Hex4(at_ + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        at_ += 6;
        AppendUtf8(text, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                             (static_cast<std::uint32_t>(low) - 0xDC00));
        return;
      }
    }
    // A high half with no low half after it, or a low half alone, is a fault; only the first such
    // escape's digits are kept for the message.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (fault == TextFault::None) {
        fault = TextFault::LoneSurrogate;
        surrogate = digits;
      }
      text += "\\u" + digits;  // keeps two different lone halves apart
      return;
    }
    AppendUtf8(text, static_cast<std::uint32_t>(unit));
  }

  std::string_view t_;
  std::size_t at_ = 0;
  std::vector<Container> stack_;
};

}  // namespace

std::optional<JsonTextFault> FindJsonTextFault(std::string_view text) {
  return Scanner(text).Run();
}

}  // namespace fieldset
