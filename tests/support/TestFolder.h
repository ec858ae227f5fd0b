#pragma once
// Test folders and files. A temporary folder of the running test alone: CTest runs tests side by
// side, each in a process of its own, so a fixed name would be shared.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fieldset::testing {

inline std::filesystem::path TestFolder(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + test->test_suite_name() + "-" + test->name() + "-" + std::to_string(::getpid()));
}

// TestFolder, emptied: what an earlier run of the same test left is gone.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  std::filesystem::path folder = TestFolder(prefix);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The whole content of a file, bytes as they are (EDS files end their lines in CR LF).
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace fieldset::testing
