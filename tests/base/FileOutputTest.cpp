#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "base/FileOutput.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

class FileOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::FreshTestFolder("fieldset-fileoutput");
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
  leftovers.reserve(102);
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

// What an output path may name. Only a regular file is ever replaced; a
// link is written through and stays a link; a failure names the path and
// the reason and leaves what was there as it was.
TEST_F(FileOutputTest, OutputPathsOfEveryKind) {
  const bool root = ::geteuid() == 0;
  const fs::path plain = folder_ / "plain.eds";
  { std::ofstream(plain, std::ios::binary) << "old\r\n"; }
  fs::create_directories(folder_ / "folder.eds");
  ASSERT_EQ(::mkfifo((folder_ / "fifo.eds").c_str(), 0600), 0);
  fs::create_symlink("plain.eds", folder_ / "link.eds");
  fs::create_symlink("made-through-link.eds", folder_ / "dangling.eds");
  fs::create_symlink("fifo.eds", folder_ / "link-to-fifo.eds");
  fs::create_symlink("loop-b.eds", folder_ / "loop-a.eds");
  fs::create_symlink("loop-a.eds", folder_ / "loop-b.eds");
  fs::create_directories(folder_ / "read-only");
  fs::permissions(folder_ / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
  // A device like /dev/null: made here when the test may (root), else the
  // real /dev/null, which a plain user cannot replace either way.
  fs::path device = "/dev/null";
  if (root && ::mknod((folder_ / "null.eds").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    device = folder_ / "null.eds";
  // A full disk: a tiny tmpfs, where the system lets this test mount one.
  const fs::path full = folder_ / "full";
  fs::create_directories(full);
  const bool mounted = root && ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") == 0;

  struct Case {
    const char* what;
    fs::path target;
    bool ok;
    const char* reason;  // in the message
    const char* skip;    // why the row cannot run here, or nullptr
  };
  const Case cases[] = {
      {"missing folder", folder_ / "no-such-folder" / "COPn5.eds", false, "No such file or directory", nullptr},
      {"read-only folder", folder_ / "read-only" / "COPn5.eds", false, "Permission denied",
       root ? "root writes into any folder" : nullptr},
      {"full disk", full / "COPn5.eds", false, "No space left on device",
       mounted ? nullptr : "no tmpfs can be mounted here (not root, or no right to mount)"},
      {"FIFO", folder_ / "fifo.eds", false, "it is a FIFO, not a regular file", nullptr},
      {"device", device, false, "it is a character device, not a regular file", nullptr},
      {"directory", folder_ / "folder.eds", false, "it is a directory, not a regular file", nullptr},
      {"link to a FIFO", folder_ / "link-to-fifo.eds", false, "it is a FIFO, not a regular file", nullptr},
      {"links in a loop", folder_ / "loop-a.eds", false, "Too many levels of symbolic links", nullptr},
      {"regular file", plain, true, "", nullptr},
      {"link to a regular file", folder_ / "link.eds", true, "", nullptr},
      {"link to a file not made yet", folder_ / "dangling.eds", true, "", nullptr},
  };
  const std::string bytes(mounted ? 64 * 1024 : 16, 'x');  // more than the tmpfs holds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.skip) {
      std::cout << "[ SKIPPED  ] row \"" << c.what << "\": " << c.skip << "\n";
      continue;
    }
    const FileWriteResult result = WriteFileWhole(c.target, bytes);
    EXPECT_EQ(result.Ok, c.ok) << result.Error;
    if (!c.ok) {
      EXPECT_NE(result.Error.find("Cannot write " + c.target.string() + ": "), std::string::npos) << result.Error;
      EXPECT_NE(result.Error.find(c.reason), std::string::npos) << result.Error;
      // What the path names is judged before anything is written; a full
      // disk or a folder's permissions only by writing.
      const bool byKind = std::string(c.reason).find("not a regular") != std::string::npos ||
                          std::string(c.reason).find("symbolic links") != std::string::npos;
      EXPECT_EQ(!OutputPathProblem(c.target).empty(), byKind) << OutputPathProblem(c.target);
    }
  }
  // Nothing that was not a regular file was replaced; the links are links.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder_ / "fifo.eds")));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder_ / "folder.eds")));
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
  for (const char* link : {"link.eds", "dangling.eds", "link-to-fifo.eds", "loop-a.eds"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder_ / link))) << link;
  EXPECT_EQ(Read(plain), bytes) << "written through the link";
  EXPECT_EQ(Read(folder_ / "made-through-link.eds"), bytes) << "the link's target made";
  if (mounted) {
    EXPECT_TRUE(fs::is_empty(full)) << "no half file on the full disk";
    ::umount(full.c_str());
  }
  // No temporary file was left anywhere.
  for (const auto& entry : fs::recursive_directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  fs::permissions(folder_ / "read-only", fs::perms::owner_all);
}

// A replaced file keeps its permissions: a backup kept private stays private.
TEST_F(FileOutputTest, AReplacedFileKeepsItsPermissions) {
  const fs::path target = folder_ / "backup.json";
  { std::ofstream(target) << "old"; }
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteFileWhole(target, "new").Ok);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace fieldset
