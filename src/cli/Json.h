#pragma once
// A small JSON reader for rack files: the whole document into a tree, with
// the position of the first error.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fieldset {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;  // in file order

struct JsonValue {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      value;

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
  const bool* Bool() const { return std::get_if<bool>(&value); }
  const double* Number() const { return std::get_if<double>(&value); }
  const std::string* String() const { return std::get_if<std::string>(&value); }
  const JsonArray* Array() const {
    auto p = std::get_if<std::shared_ptr<JsonArray>>(&value);
    return p ? p->get() : nullptr;
  }
  const JsonObject* Object() const {
    auto p = std::get_if<std::shared_ptr<JsonObject>>(&value);
    return p ? p->get() : nullptr;
  }
  // Member of an object, or nullptr.
  const JsonValue* Find(std::string_view key) const;
};

struct JsonParseResult {
  std::optional<JsonValue> value;
  std::string error;  // "line L, column C: what"
};

// Strict JSON (RFC 8259), nesting limited to 64 levels.
JsonParseResult ParseJson(std::string_view text);

}  // namespace fieldset
