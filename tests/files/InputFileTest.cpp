/*
 * Checks ReadInputFile against one path of each kind: regular files at and over MaxInputFileBytes,
 * a small file and a symlink to it, a directory, a FIFO, character devices, a missing file, and a
 * name holding an escape character.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/InputFile.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

// Every path that is not a regular file of at most 1 MiB is refused before a
// byte is read, and the message says what the path is.
TEST(InputFile, ReadsOnlyARegularFileOfAtMostOneMebibyte) {
  const fs::path folder = testing::TestFolder("inputfile");
  fs::create_directories(folder / "folder.json");
  ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);  // no writer: opening it would block
  // A file of exactly MaxInputFileBytes is still read, so the limit is inclusive.
  std::ofstream(folder / "limit.json", std::ios::binary) << std::string(MaxInputFileBytes, ' ');
  std::ofstream(folder / "big.json", std::ios::binary) << std::string(2 * MaxInputFileBytes, ' ');
  std::ofstream(folder / "small.json", std::ios::binary) << "{}";
  // The link is followed and read as the two-byte file it points to.
  fs::create_symlink(folder / "small.json", folder / "link.json");
  // This name holds a raw escape character, and the expected message shows it written out as \x1b.
  std::ofstream(folder / "esc\x1b[2J.json", std::ios::binary) << std::string(MaxInputFileBytes + 1, ' ');
  const std::string escShown = (folder / "esc\\x1b[2J.json").string();

  const struct {
    fs::path path;
    std::string error;  // empty: read
    std::size_t size = 0;
  } cases[] = {
      {folder / "small.json", "", 2},
      {folder / "link.json", "", 2},
      {folder / "limit.json", "", MaxInputFileBytes},
      {folder / "folder.json", (folder / "folder.json").string() + ": is a directory, not a regular file"},
      {folder / "fifo.json", (folder / "fifo.json").string() + ": is a FIFO, not a regular file"},
      {"/dev/zero", "/dev/zero: is a character device, not a regular file"},
      {"/dev/null", "/dev/null: is a character device, not a regular file"},
      {folder / "big.json",
       (folder / "big.json").string() +
           ": 2097152 bytes is too large: a rack file holds at most 1 MiB (1048576 bytes)"},
      {folder / "esc\x1b[2J.json",
       escShown + ": 1048577 bytes is too large: a rack file holds at most 1 MiB (1048576 bytes)"},
      {folder / "missing.json",
       (folder / "missing.json").string() + ": cannot be read: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // The second argument names the kind of file in the too-large message.
    const InputFileResult result = ReadInputFile(c.path, "a rack file");
    EXPECT_EQ(result.error, c.error);
    // Bytes are present exactly when there is no error, and their count must match the expected
    // size.
    EXPECT_EQ(result.bytes.has_value(), c.error.empty());
    EXPECT_EQ(result.bytes ? result.bytes->size() : 0u, c.size);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace fieldset
