/*
 * Parses strict JSON text into a JsonValue tree with a recursive-descent Parser that walks one
 * string_view with a single cursor, pos_. Run parses one value and then allows only blanks after
 * it. Each Parse method starts on its value's first character and leaves pos_ just past it. Arrays
 * and objects recurse through ParseValue with a depth count. A failure returns nullopt up the
 * stack, and the first Fail message, tagged with the line and column of pos_, becomes
 * JsonParseResult.error.
 */
#include "cli/Json.h"

#include <cmath>
#include <cstdlib>

namespace fieldset {

// Scans linearly in file order, so if an object holds a key twice the first member wins. A value
// that is not an object gives nullptr.
const JsonValue* JsonValue::Find(std::string_view key) const {
  const JsonObject* object = Object();
  if (!object) return nullptr;
  for (const auto& [name, member] : *object)
    if (name == key) return &member;
  return nullptr;
}

namespace {

constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonParseResult Run() {
    JsonParseResult result;
    SkipBlanks();
    auto value = ParseValue(0);
    if (value) {
      SkipBlanks();
      if (pos_ != text_.size()) value.reset(), Fail("unexpected text after the document");
    }
    if (!value) {
      result.error = error_;
      return result;
    }
    result.value = std::move(value);
    return result;
  }

 private:
  void Fail(const std::string& what) {
    if (!error_.empty()) return;
    int line = 1, column = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n')
        ++line, column = 1;
      else
        ++column;
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // substr clamps at the end of the text, so a word cut short ("tru" at the end) compares unequal
  // and nothing is consumed.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // depth counts the arrays and objects around this value, with the top-level value at 0. A value
  // inside 65 nested containers therefore fails.
  std::optional<JsonValue> ParseValue(int depth) {
    if (depth > kMaxDepth) {
      Fail("nested too deeply");
      return std::nullopt;
    }
    if (pos_ >= text_.size()) {
      Fail("unexpected end of the document");
      return std::nullopt;
    }
    const char c = text_[pos_];
    if (c == '{') return ParseObject(depth);
    if (c == '[') return ParseArray(depth);
    if (c == '"') {
      auto s = ParseString();
      if (!s) return std::nullopt;
      return JsonValue{*s};
    }
    if (Literal("true")) return JsonValue{true};
    if (Literal("false")) return JsonValue{false};
    if (Literal("null")) return JsonValue{nullptr};
    if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
    Fail(std::string("unexpected character '") + c + "'");
    return std::nullopt;
  }

  // Follows the JSON number grammar: an optional '-', then either a single '0' or a run of digits,
  // an optional fraction and an optional signed exponent. A leading zero is taken alone, so in
  // "01" only "0" is read and the caller meets the '1'.
  std::optional<JsonValue> ParseNumber() {
    const std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (pos_ < text_.size() && text_[pos_] == '0')
      ++pos_;
    else if (digits() == 0) {
      Fail("a number needs digits");
      return std::nullopt;
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) {
        Fail("a number needs digits after its point");
        return std::nullopt;
      }
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) {
        Fail("a number needs digits in its exponent");
        return std::nullopt;
      }
    }
    // The span is copied because strtod needs a terminating null that the string_view lacks. The
    // grammar was already checked, so strtod reads the whole span.
    const double value = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    // An overflow such as "1e400" makes strtod return infinity, which is refused.
    if (!std::isfinite(value)) {
      Fail("number out of range");
      return std::nullopt;
    }
    return JsonValue{value};
  }

  // Encodes the code point in 1 to 4 bytes by its size; for example U+00E9 becomes 0xC3 0xA9.
  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Reads exactly four hex digits of either case, so "00e9" gives 0xE9. Fewer than four characters
  // left, or a non-hex one, gives nullopt.
  std::optional<std::uint32_t> Hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return v;
  }

  // Called with pos_ on the opening quote. Returns the decoded text and leaves pos_ past the
  // closing quote.
  std::optional<std::string> ParseString() {
    ++pos_;  // the opening quote
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) {
        // Steps back so the reported column is that of the control character itself.
        --pos_;
        Fail("control character in a string");
        return std::nullopt;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the loop, and the string is reported as
      // unterminated.
      if (pos_ >= text_.size()) break;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto cp = Hex4();
          if (!cp) {
            Fail("bad \\u escape");
            return std::nullopt;
          }
          if (*cp >= 0xD800 && *cp < 0xDC00 && Literal("\\u")) {
            auto low = Hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) {
              Fail("bad surrogate pair");
              return std::nullopt;
            }
            *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
          }
          AppendUtf8(out, *cp);
          break;
        }
        default:
          --pos_;
          Fail("bad escape in a string");
          return std::nullopt;
      }
    }
    Fail("unterminated string");
    return std::nullopt;
  }

  // The empty list is handled first. A trailing comma, as in "[1,]", fails in ParseValue at the
  // ']' as an unexpected character.
  std::optional<JsonValue> ParseArray(int depth) {
    ++pos_;
    auto array = std::make_shared<JsonArray>();
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return JsonValue{array};
    }
    for (;;) {
      SkipBlanks();
      auto item = ParseValue(depth + 1);
      if (!item) return std::nullopt;
      array->push_back(std::move(*item));
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return JsonValue{array};
      }
      Fail("expected ',' or ']'");
      return std::nullopt;
    }
  }

  // Members are appended in file order and duplicate keys are kept, so Find later returns the
  // first of them.
  std::optional<JsonValue> ParseObject(int depth) {
    ++pos_;
    auto object = std::make_shared<JsonObject>();
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return JsonValue{object};
    }
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != '"') {
        Fail("expected a member name");
        return std::nullopt;
      }
      auto key = ParseString();
      if (!key) return std::nullopt;
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ':') {
        Fail("expected ':'");
        return std::nullopt;
      }
      ++pos_;
      SkipBlanks();
      auto member = ParseValue(depth + 1);
      if (!member) return std::nullopt;
      object->emplace_back(std::move(*key), std::move(*member));
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return JsonValue{object};
      }
      Fail("expected ',' or '}'");
      return std::nullopt;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

JsonParseResult ParseJson(std::string_view text) {
  return Parser(text).Run();
}

}  // namespace fieldset
