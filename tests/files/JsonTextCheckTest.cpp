#include <gtest/gtest.h>

#include <string>

#include "files/JsonTextCheck.h"

namespace fieldset {
namespace {

// Each fault is found wherever it sits and named by the JSON path of its field.
TEST(JsonTextCheck, NamesDuplicateMembersBrokenUtf8AndLoneSurrogates) {
  const struct {
    std::string text;
    std::string fault;  // "path: what", empty for none
  } cases[] = {
      {R"({"a": 1, "b": {"a": 2}, "c": [{"a": 3}, {"a": 4}]})", ""},  // equal names in different objects
      {R"({"a": 1, "a": 2})", "$.a: is given twice"},
      {R"({"ranges": {"1": [0], "0": [1], "1": [2]}})", "$.ranges.1: is given twice"},
      {R"({"x": [[{"slot": 1}, {"slot": 2, "unit": 0, "slot": 3}]]})", "$.x[0][1].slot: is given twice"},
      {R"({"a": 1, "\u0061": 2})", "$.a: is given twice"},  // the same name, escaped
      {R"({"\/": 1, "/": 2})", "$./: is given twice"},
      {R"({"\u00e9": 1, "é": 2})", "$.é: is given twice"},
      {R"({"a,b": {"c": 1}, "a": {"c": 1}})", ""},  // a comma inside a name
      {R"({"s": "\"}, \"s\": 1"})", ""},            // quotes and braces inside a text
      {"{\"d\": \"x\x80y\"}", "$.d: is not valid UTF-8"},
      {"{\"a\": [\"ok\", \"\xC3\"]}", "$.a[1]: is not valid UTF-8"},
      {"{\"a\": {\"b\xFF\": 1}}", "$.a.b\\xff: the member name is not valid UTF-8"},
      {"{\"d\": \"\xED\xA0\x80\"}", "$.d: is not valid UTF-8"},  // a surrogate encoded as UTF-8
      {R"({"d": "x\ud800y"})", R"($.d: holds a lone surrogate (\ud800))"},
      {R"({"d": "\uDC00"})", R"($.d: holds a lone surrogate (\uDC00))"},
      {R"({"d": "\ud800\u0041"})", R"($.d: holds a lone surrogate (\ud800))"},
      {R"({"d": "\ud83d\ude00"})", ""},  // a proper pair
      {R"(["\ud800"])", R"($[0]: holds a lone surrogate (\ud800))"},
      {R"("\udfff")", R"($: holds a lone surrogate (\udfff))"},
      {R"({"\ud800": 1})", R"($.\ud800: the member name holds a lone surrogate (\ud800))"},
      {R"({"a": 1, "a": "\ud800"})", "$.a: is given twice"},  // the first fault in the text
      // Broken text ends the scan quietly.
      {R"({"a": "\)", ""},
      {R"({"a": "\u12)", ""},
      {R"({"a": "\ud800\u)", R"($.a: holds a lone surrogate (\ud800))"},
      {"}}]]{\"a\"", ""},
      {std::string(2000, '[') + "\"\\ud800\"", ""},  // deeper than any JSON reader goes
  };
  for (const auto& c : cases) {
    const auto fault = FindJsonTextFault(c.text);
    EXPECT_EQ(fault ? fault->path + ": " + fault->what : std::string(), c.fault) << c.text;
  }
}

}  // namespace
}  // namespace fieldset
