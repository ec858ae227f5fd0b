#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// A write killed before its rename leaves its temporary file. However many
// are left, the next write goes through; those of the same target older than
// an hour are cleared, a fresh one (a write that may still be running) and
// those of other files are kept.
TEST_F(FileOutputTest, LeftoversOfKilledWritesNeverBlockAWrite) {
  using namespace std::chrono_literals;
  const auto now = fs::file_time_type::clock::now();
  struct Leftover {
    std::string name;
    fs::file_time_type::duration age;
    bool kept;
  };
  std::vector<Leftover> leftovers;
  for (int n = 0; n < 100; ++n)  // the names every earlier write tried, half of them old
    leftovers.push_back({".COPn5.eds.tmp" + std::to_string(n), n % 2 ? 2h : 10min, n % 2 == 0});
  leftovers.push_back({".COPn5.eds.tmpk3x9q2ab", 25h, false});
  leftovers.push_back({".COPn5.eds.tmpk3x9q2ac", 59min, true});
  leftovers.push_back({".COPn6.eds.tmp0", 3h, true});  // another target's
  leftovers.push_back({".COPn5.eds.tmp", 3h, true});   // not a temporary name
  leftovers.push_back({"COPn5.eds.tmp1", 3h, true});   // nor this
  for (const Leftover& l : leftovers) {
    std::ofstream(folder_ / l.name, std::ios::binary) << "half a file";
    fs::last_write_time(folder_ / l.name, now - l.age);
  }

  const FileWriteResult result = WriteFileWhole(folder_ / "COPn5.eds", "[FileInfo]\r\n");

  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(Read(folder_ / "COPn5.eds"), "[FileInfo]\r\n");
  for (const Leftover& l : leftovers) EXPECT_EQ(fs::exists(folder_ / l.name), l.kept) << l.name;
  EXPECT_EQ(Names().size(),
            1 + static_cast<std::size_t>(std::count_if(leftovers.begin(), leftovers.end(),
                                                       [](const Leftover& l) { return l.kept; })));
}

}  // namespace
}  // namespace fieldset
