#pragma once
// A temporary folder of the running test alone: CTest runs tests side by
// side, each in a process of its own, so a fixed name would be shared.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fieldset::testing {

inline std::filesystem::path TestFolder(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + test->test_suite_name() + "-" + test->name() + "-" + std::to_string(::getpid()));
}

}  // namespace fieldset::testing
