#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/FileOutput.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

class FileOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("fieldset-fileoutput-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder_;
};

TEST_F(FileOutputTest, ReplacesAnOldFileWholeAndLeavesNoTemporaryFile) {
  const fs::path target = folder_ / "COPn5.eds";
  { std::ofstream(target, std::ios::binary) << "an old and much longer content\r\n"; }
  const std::string bytes = std::string("[FileInfo]\r\nCreatedBy=J") + '\xFC' + "rgen\r\n";

  const FileWriteResult result = WriteFileWhole(target, bytes);

  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_TRUE(result.Error.empty());
  EXPECT_EQ(Read(target), bytes);
  EXPECT_EQ(Names(), std::vector<std::string>{"COPn5.eds"});
}

TEST_F(FileOutputTest, FailuresNameThePathAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    fs::path target;
  };
  fs::create_directories(folder_ / "COPn7.eds");  // a folder where the file should go
  const Case cases[] = {
      {"missing folder", folder_ / "no-such-folder" / "COPn5.eds"},
      {"target is a folder", folder_ / "COPn7.eds"},
  };
  for (const auto& c : cases) {
    const FileWriteResult result = WriteFileWhole(c.target, "data\r\n");
    EXPECT_FALSE(result.Ok) << c.what;
    EXPECT_NE(result.Error.find(c.target.string()), std::string::npos) << c.what << ": " << result.Error;
    EXPECT_GT(result.Error.size(), c.target.string().size() + 2)
        << c.what << ": no reason in " << result.Error;
    EXPECT_EQ(Names(), std::vector<std::string>{"COPn7.eds"}) << c.what;
  }
  EXPECT_TRUE(fs::is_directory(folder_ / "COPn7.eds"));
}

}  // namespace
}  // namespace fieldset
