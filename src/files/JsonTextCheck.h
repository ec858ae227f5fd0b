#pragma once
// What QJsonDocument lets pass or reports without a place: a member given
// twice in one object (it keeps one of them without a word), a lone UTF-16
// surrogate in a "\ud800" escape (it becomes "?"), and bytes that are not
// UTF-8 in a text (refused, but only with an offset). One pass over the
// document text finds them and names the JSON path of the field.

#include <optional>
#include <string>
#include <string_view>

namespace fieldset {

struct JsonTextFault {
  std::string path;  // "$.ranges.1", member names shown with EchoText
  std::string what;  // "is given twice"
};

// The first fault in document order. Meant for text QJsonDocument accepted or
// refused as invalid UTF-8; on other broken text it finds what it can and
// never reads past the end.
std::optional<JsonTextFault> FindJsonTextFault(std::string_view text);

}  // namespace fieldset
