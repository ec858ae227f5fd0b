// The EEPROM as the configuration program moves it: word by word through the
// long editor, across block edges, and kept in a file between runs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EmulatorDriver.h"
#include "EmulatorEeprom.h"

namespace fieldset::sim {
namespace {

using testing::EmulatorDriver;
using testing::InstantConfig;

// The word as the editor prints it, read as a signed 32-bit number: 0xFFFFFFFE gives "-2" and
// 0x80000000 gives "-2147483648".
std::string SignedText(std::uint32_t word) {
  return std::to_string(static_cast<std::int32_t>(word));
}
// The text the editor prints before a long's value, for example "Long(40)="; it is passed to
// ReadValue as the label to look for.
std::string Label(int address) {
  return "Long(" + std::to_string(address) + ")=";
}

// Supplies the parameter names close, next and wrap for the suite instances and for the traces.
const char* EndName(EditorEnd end) {
  return end == EditorEnd::Close ? "close" : end == EditorEnd::Next ? "next" : "wrap";
}

EmulatorConfig EndingWith(EditorEnd end) {
  EmulatorConfig config = InstantConfig();
  config.editorEnd = end;
  return config;
}

// Writes `words` from block 2 on the way the program's chain transfer does:
// the 64th word of a block goes to address 252 (after which the editor
// closes or shows another long), then "block N" and "el 0" open the next
// block.
bool ChainWrite(EmulatorDriver& driver, const std::vector<std::uint32_t>& words) {
  // After the i-th value the editor shows address 4 * i - 256 * (block - 2). In block 2 the first
  // value leads to Long(4). After the switch to block 3 at i = 64, i = 65 leads to Long(260 - 256)
  // = Long(4).
  int block = 2;
  if (!driver.Expect("block 2", "[EEPROM:]") || !driver.ReadValue("el 0", Label(0))) return false;
  for (std::size_t i = 1; i <= words.size(); ++i) {
    const std::string text = SignedText(words[i - 1]);
    // The 64th value of a block goes to address 252. Whatever the editor does next is accepted: it
    // either returns to the EEPROM prompt or shows another long for next and wrap. The block
    // command that follows leaves a long still on show without storing to it.
    if (i % 64 == 0) {
      const std::string after = driver.Send(text);
      if (after.find("[EEPROM:]") == std::string::npos && after.find("-->") == std::string::npos)
        return false;
      ++block;
      if (!driver.Expect("block  " + std::to_string(block), "[EEPROM:]")) return false;
      if (!driver.ReadValue("el 0", Label(0))) return false;
    } else if (!driver.ReadValue(text, Label(static_cast<int>(4 * i) - 256 * (block - 2)))) {
      return false;
    }
  }
  return driver.Expect(".", "[EEPROM:]").has_value();
}

// Reads `count` words from block 2 on, answering every long with the value
// just read (as the unsigned number the program holds) and switching blocks
// at the editor prompt.
std::vector<std::uint32_t> ChainRead(EmulatorDriver& driver, std::size_t count) {
  std::vector<std::uint32_t> words;
  int block = 2;
  if (!driver.Expect("block 2", "[EEPROM:]")) return {};
  auto value = driver.ReadValue("el 0", Label(0));
  if (!value) return {};
  words.push_back(static_cast<std::uint32_t>(*value));
  for (std::size_t i = 1; i < count; ++i) {
    if (i % 64 == 0) {
      ++block;
      if (!driver.Expect("block  " + std::to_string(block), "[EEPROM:]")) return {};
      value = driver.ReadValue("el 0", Label(0));
    } else {
      value =
          driver.ReadValue(std::to_string(words.back()), Label(static_cast<int>(4 * i) - 256 * (block - 2)));
    }
    if (!value) return {};
    words.push_back(static_cast<std::uint32_t>(*value));
  }
  if (!driver.Expect(".", "[EEPROM:]")) return {};
  return words;
}

std::vector<std::uint32_t> Pattern(std::size_t count) {
  std::vector<std::uint32_t> words;
  // The first seven words are zero, one, the two signed limits, all ones, the value just below all
  // ones, and one more fixed word. The rest are i * 2654435761 computed in size_t and cut to 32
  // bits by the cast.
  const std::vector<std::uint32_t> edges = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 436u << 16};
  for (std::size_t i = 0; i < count; ++i) {
    words.push_back(i < edges.size() ? edges[i] : static_cast<std::uint32_t>(i * 2654435761u));
  }
  return words;
}

class EveryEditorEnd : public ::testing::TestWithParam<EditorEnd> {};

INSTANTIATE_TEST_SUITE_P(EditorEnds, EveryEditorEnd,
                         ::testing::Values(EditorEnd::Close, EditorEnd::Next, EditorEnd::Wrap),
                         [](const auto& info) { return std::string(EndName(info.param)); });

TEST_P(EveryEditorEnd, ChainWriteAndReadBackAcrossBlocks) {
  // 250 words fill blocks 2 to 4 and part of 5; 256 end exactly on a block
  // edge; 327 is the longest image there is.
  for (std::size_t count : {250u, 256u, 327u}) {
    SCOPED_TRACE(std::to_string(count) + " words");
    // A fresh driver for each count, so each image is written over an erased EEPROM.
    EmulatorDriver driver(EndingWith(GetParam()));
    ASSERT_TRUE(driver.Expect("use eeprom", "[EEPROM:]"));
    const std::vector<std::uint32_t> words = Pattern(count);
    ASSERT_TRUE(ChainWrite(driver, words));
    // Word k sits in block 2 + k / 64 at address 4 * (k % 64); word 65, for example, is block 3,
    // address 4.
    for (std::size_t k = 0; k < count; ++k) {
      ASSERT_EQ(driver.emulator.ReadLong(2 + static_cast<int>(k / 64), static_cast<int>(4 * (k % 64))),
                words[k])
          << "word " << k;
    }
    // The long after the last word must still be erased. 250 words leave 58 in block 5, so block 5
    // address 232 is checked, and 327 leaves 7 in block 7, address 28. 256 ends on a block edge
    // and has nothing to check.
    const int firstUntouched = static_cast<int>(count % 64);
    if (firstUntouched != 0) {
      EXPECT_EQ(driver.emulator.ReadLong(2 + static_cast<int>(count / 64), 4 * firstUntouched), 0xFFFFFFFFu);
    }
    // Reading back answers every long with its own value; the loop after it checks that this
    // stored nothing different.
    EXPECT_EQ(ChainRead(driver, count), words);
    for (std::size_t k = 0; k < count; ++k) {
      ASSERT_EQ(driver.emulator.ReadLong(2 + static_cast<int>(k / 64), static_cast<int>(4 * (k % 64))),
                words[k])
          << "word " << k << " changed by reading";
    }
    // Expect gives back what came before the marker, here only the echo; exit from the EEPROM
    // prompt returns to the top level.
    EXPECT_EQ(driver.Expect("exit", "TRLCAN"), "exit\r\n");
  }
}

// A block command typed while a long is shown leaves the editor for the EEPROM prompt and selects
// the new block, without storing at the long that was on show.
TEST(EepromTransfer, BlockCommandAtTheEditorLeavesWithoutStoring) {
  EmulatorDriver driver(InstantConfig());
  driver.emulator.WriteLong(1, 8, 77);
  ASSERT_TRUE(driver.Expect("use eeprom", "[EEPROM:]"));
  ASSERT_TRUE(driver.Expect("block 1", "[EEPROM:]"));
  EXPECT_EQ(driver.ReadValue("el 8", Label(8)), 77);
  EXPECT_EQ(driver.Send("block  4"), "block  4\r\n[EEPROM:]");
  EXPECT_EQ(driver.emulator.Level(), ConsoleLevel::Eeprom);
  EXPECT_EQ(driver.emulator.ReadLong(1, 8), 77u);
  driver.emulator.WriteLong(4, 0, 5);
  EXPECT_EQ(driver.ReadValue("el 0", Label(0)), 5);  // block 4 is now selected
}

// Block 6 address 0 holds 5 and block 7 address 0 holds 7, so the prompt after storing at 252
// shows which long comes next. With close there is none, so 99 is an unknown command and block -1
// means there is nothing to check. Next shows block 7's first long as Long(256), and wrap shows
// block 6's first long again.
TEST(EepromTransfer, AfterTheLastLongOfABlockTheEditorEndsAsConfigured) {
  struct Case {
    EditorEnd end;
    std::string afterStore;  // what storing at 252 prints after the echo
    ConsoleLevel level;
    std::string afterNext;  // what storing 99 at the prompt shown then prints
    int block, address;     // where that 99 went
  };
  const std::vector<Case> cases = {
      {EditorEnd::Close, "[EEPROM:]", ConsoleLevel::Eeprom, "Error: unknown command\r\n[EEPROM:]", -1, 0},
      {EditorEnd::Next, "Long(256)=7\r\n-->", ConsoleLevel::Editor, "Long(260)=-1\r\n-->", 7, 0},
      {EditorEnd::Wrap, "Long(0)=5\r\n-->", ConsoleLevel::Editor, "Long(4)=-1\r\n-->", 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EndName(c.end));
    EmulatorDriver driver(EndingWith(c.end));
    driver.emulator.WriteLong(6, 0, 5);
    driver.emulator.WriteLong(7, 0, 7);
    ASSERT_TRUE(driver.Expect("use eeprom", "[EEPROM:]"));
    ASSERT_TRUE(driver.Expect("block 6", "[EEPROM:]"));
    EXPECT_EQ(driver.ReadValue("el 248", Label(248)), -1);
    EXPECT_EQ(driver.ReadValue("11", Label(252)), -1);
    EXPECT_EQ(driver.Send("-12"), "-12\r\n" + c.afterStore);
    EXPECT_EQ(driver.emulator.Level(), c.level);
    EXPECT_EQ(driver.emulator.ReadLong(6, 248), 11u);
    EXPECT_EQ(driver.emulator.ReadLong(6, 252), static_cast<std::uint32_t>(-12));
    EXPECT_EQ(driver.emulator.ReadLong(6, 0), 5u);  // nothing spilled over
    EXPECT_EQ(driver.emulator.ReadLong(7, 0), 7u);
    EXPECT_EQ(driver.Send("99"), "99\r\n" + c.afterNext);
    if (c.block >= 0) {
      EXPECT_EQ(driver.emulator.ReadLong(c.block, c.address), 99u);
    }
    // A block command at whatever prompt is shown leaves without storing.
    EXPECT_EQ(driver.Send("block  8"), "block  8\r\n[EEPROM:]");
    EXPECT_EQ(driver.emulator.Level(), ConsoleLevel::Eeprom);
  }
}

// With next, storing at address 252 of block 15 closes the editor, because no block follows the
// last one.
TEST(EepromTransfer, EditorGoingOnStopsAtTheEndOfTheLastBlock) {
  EmulatorDriver driver(EndingWith(EditorEnd::Next));
  ASSERT_TRUE(driver.Expect("use eeprom", "[EEPROM:]"));
  ASSERT_TRUE(driver.Expect("block 15", "[EEPROM:]"));
  EXPECT_EQ(driver.ReadValue("el 252", Label(252)), -1);
  EXPECT_EQ(driver.Send("3"), "3\r\n[EEPROM:]");
  EXPECT_EQ(driver.emulator.ReadLong(15, 252), 3u);
}

// A fresh EEPROM is all 0xFF except the two firmware longs in block 0. {2, 15, ...} packs 2 << 8 |
// 15 = 0x020F at address 0. Address 4 holds the third field in the upper 16 bits, the fourth in
// bits 8 to 15 and the fifth in the low byte.
TEST(EepromTransfer, FreshEepromIsErasedButTheFirmwareWords) {
  EmulatorConfig config = InstantConfig();
  config.firmware = {2, 15, 2024, 2, 29};
  ControllerEmulator emulator(config);
  EXPECT_EQ(emulator.ReadLong(0, 0), 0x020Fu);
  EXPECT_EQ(emulator.ReadLong(0, 4), (2024u << 16) | (2u << 8) | 29u);
  for (int block = 0; block < EmulatorEeprom::kBlocks; ++block) {
    for (int address = block == 0 ? 8 : 0; address < EmulatorEeprom::kBlockBytes; address += 4) {
      ASSERT_EQ(emulator.ReadLong(block, address), 0xFFFFFFFFu)
          << "block " << block << " address " << address;
    }
  }
}

// Each test gets a folder, named with the process id, that SetUp makes and TearDown removes with
// all its contents. path_ inside it is not created, so each test decides whether the file exists.
class EepromFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("trellis-sim-eeprom-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "eeprom.bin").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  EmulatorConfig WithFile() {
    EmulatorConfig config = InstantConfig();
    config.eepromFile = path_;
    return config;
  }
  // Returns the file's whole content; a file that cannot be opened gives an empty vector.
  std::vector<unsigned char> FileBytes() {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path folder_;
  std::string path_;
};

// When path_ does not exist yet, constructing the emulator creates it with 4096 bytes, the 16
// blocks of 256 bytes the console accepts. The default firmware longs are stored little-endian in
// the first 8 bytes, and every byte after them is 0xFF.
TEST_F(EepromFileTest, NewFileStartsErasedWithFirmwareWords) {
  ControllerEmulator emulator(WithFile());
  ASSERT_EQ(emulator.StartError(), "");
  const std::vector<unsigned char> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(bytes[0], 0x02);  // minor, then major: little-endian longs
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[4], 5);     // day
  EXPECT_EQ(bytes[5], 11);    // month
  EXPECT_EQ(bytes[6], 0xD7);  // 2007
  EXPECT_EQ(bytes[7], 0x07);
  for (std::size_t i = 8; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xFF) << "offset " << i;
}

// --eeprom LINK keeps the image in the file the link names; the link stays
// a link (a rename over it would make it a plain file), also when the file
// is not made yet.
TEST_F(EepromFileTest, ALinkIsWrittenThroughAndStaysALink) {
  const std::filesystem::path link = folder_ / "eeprom-link.bin";
  std::filesystem::create_symlink("eeprom.bin", link);
  EmulatorConfig config = InstantConfig();
  config.eepromFile = link.string();
  {
    ControllerEmulator emulator(config);
    ASSERT_EQ(emulator.StartError(), "");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
  EXPECT_EQ(FileBytes().size(), 4096u) << "the image is in the file the link names";
  ControllerEmulator again(config);
  EXPECT_EQ(again.StartError(), "");
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
}

TEST_F(EepromFileTest, EveryStoredLongIsSavedAndReadByTheNextRun) {
  {
    EmulatorDriver driver(WithFile());
    ASSERT_TRUE(driver.Expect("use eeprom", "[EEPROM:]"));
    ASSERT_TRUE(driver.Expect("block 3", "[EEPROM:]"));
    ASSERT_TRUE(driver.ReadValue("el 40", Label(40)));
    ASSERT_TRUE(driver.ReadValue("-2", Label(44)));
    // Saved at once, before the editor is closed.
    const std::vector<unsigned char> bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 4096u);
    // Offset 3 * 256 + 40 = 808 is the low byte of the -2 stored at block 3 address 40, so it
    // holds 0xFE; the top byte, at 811, holds 0xFF.
    EXPECT_EQ(bytes[3 * 256 + 40], 0xFE);
    EXPECT_EQ(bytes[3 * 256 + 43], 0xFF);
    ASSERT_TRUE(driver.ReadValue("436", Label(48)));
  }
  EmulatorConfig config = WithFile();
  // A different firmware for the next run: the stored longs come back, while block 0 address 0
  // becomes 3 << 8 | 0 = 0x0300.
  config.firmware = {3, 0, 2010, 1, 1};
  ControllerEmulator next(config);
  ASSERT_EQ(next.StartError(), "");
  EXPECT_EQ(next.ReadLong(3, 40), 0xFFFFFFFEu);
  EXPECT_EQ(next.ReadLong(3, 44), 436u);
  EXPECT_EQ(next.ReadLong(0, 0), 0x0300u);  // the running firmware names itself
  // Only eeprom.bin may remain in the folder, so saving must leave no other file behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "eeprom.bin") << "left behind: " << entry.path();
  }
}

TEST_F(EepromFileTest, FileOfTheWrongSizeIsRefusedAndLeftAlone) {
  // An existing file of any size other than 4096, the empty file included, gives a start error,
  // and a later WriteLong must not change its size.
  for (std::size_t size : {0u, 100u, 4097u}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out << std::string(size, 'x');
    }
    ControllerEmulator emulator(WithFile());
    EXPECT_NE(emulator.StartError(), "");
    emulator.WriteLong(2, 0, 1);
    EXPECT_EQ(FileBytes().size(), size);
  }
}

TEST_F(EepromFileTest, OnlyARegularFileOrANewPathIsTaken) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    const char* messagePart;
  };
  // Each case puts something other than a regular file at path_: a FIFO, a directory, or a link to
  // /dev/null. The error must name both the kind of file and the path.
  const Case cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "FIFO"},
      {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }, "directory"},
      {"device", [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all does not follow links, so removing the /dev/null link from the previous round
    // leaves the device itself alone.
    std::filesystem::remove_all(path_);
    c.make(path_);
    ControllerEmulator emulator(WithFile());  // returns at once: nothing is opened
    EXPECT_NE(emulator.StartError().find(c.messagePart), std::string::npos) << emulator.StartError();
    EXPECT_NE(emulator.StartError().find(path_), std::string::npos) << emulator.StartError();
  }
  std::filesystem::remove_all(path_);
}

TEST_F(EepromFileTest, ReadOnlyFileIsServedButNeverWritten) {
  {
    ControllerEmulator first(WithFile());
    first.WriteLong(2, 0, 436);
  }
  // Only read permission is left, for owner, group and others; the bytes and the write time are
  // saved for comparison afterwards.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  const std::vector<unsigned char> before = FileBytes();
  const auto modified = std::filesystem::last_write_time(path_);
  EmulatorConfig config = WithFile();
  config.firmware = {3, 0, 2010, 1, 1};  // would change block 0 at start
  EmulatorDriver driver(config);
  ASSERT_EQ(driver.emulator.StartError(), "");
  EXPECT_TRUE(driver.emulator.EepromReadOnly());
  ASSERT_TRUE(driver.Expect("use eeprom", "[EEPROM:]"));
  ASSERT_TRUE(driver.Expect("block 2", "[EEPROM:]"));
  EXPECT_EQ(driver.ReadValue("el 0", Label(0)), 436);
  // Storing 5 at block 2 address 0 succeeds and shows the next long, but only in memory: the
  // file's bytes, write time and permissions stay as they were, and no diagnostics appear.
  EXPECT_EQ(driver.ReadValue("5", Label(4)), -1);
  EXPECT_EQ(driver.emulator.ReadLong(2, 0), 5u);  // the console works from memory
  EXPECT_EQ(driver.emulator.TakeDiagnostics(), "");
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(std::filesystem::last_write_time(path_), modified);
  EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
  // Once the owner may write again, a new emulator no longer reports the file as read-only.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  ControllerEmulator writable(WithFile());
  EXPECT_FALSE(writable.EepromReadOnly());
}

TEST_F(EepromFileTest, UnwritableFolderIsReported) {
  EmulatorConfig config = WithFile();
  // The parent folder does not exist, and constructing the emulator reports a start error.
  config.eepromFile = (folder_ / "missing" / "eeprom.bin").string();
  ControllerEmulator emulator(config);
  EXPECT_NE(emulator.StartError(), "");
}

}  // namespace
}  // namespace fieldset::sim
