#pragma once
// Golden EDS files of tests/fixtures: compared byte for byte; a failure names
// the first line that differs. A golden file is checked by hand once and never
// regenerated to make a test pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fieldset::testing {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(FIELDSET_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Empty when the texts are the same; otherwise the first line that differs.
inline std::string FirstDifference(const std::string& want, const std::string& got) {
  if (want == got) return {};
  const std::vector<std::string> wantLines = CrLfLines(want);
  const std::vector<std::string> gotLines = CrLfLines(got);
  for (std::size_t i = 0; i < std::max(wantLines.size(), gotLines.size()); ++i) {
    const std::string w = i < wantLines.size() ? wantLines[i] : "(end of file)";
    const std::string g = i < gotLines.size() ? gotLines[i] : "(end of file)";
    if (w != g)
      return "first difference at line " + std::to_string(i + 1) + "\n  expected: [" + w +
             "]\n  written:  [" + g + "]";
  }
  return "same lines, different line ends";
}

// The written text must be the fixture's, byte for byte.
inline void ExpectSameAsFixture(const std::string& fixture, const std::string& written) {
  const std::string golden = ReadFixture(fixture);
  ASSERT_FALSE(golden.empty()) << "missing fixture " << fixture;
  const std::string difference = FirstDifference(golden, written);
  if (!difference.empty()) ADD_FAILURE() << fixture << ": " << difference;
}

}  // namespace fieldset::testing
