/*
 * Tests the EEPROM backup file. A sample backup is written under a name from UniqueBackupPath,
 * read back and compared field by field. ParseEepromBackup is given damaged copies of
 * EepromBackupJson's text and must refuse each one with a message naming the JSON path at fault.
 * The file reader must refuse paths that are not regular files or are too large. A last test takes
 * a whole backup from an emulated controller, passes it through a file and restores it into a
 * zeroed emulator.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/EepromBackupFile.h"
#include "link/Connect.h"
#include "link/EepromBackup.h"
#include "link/WordWriter.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

// Builds a backup that reaches the edges the parser checks: an empty slot name, a block 0 list of
// varied words, a block 1 list holding the top bit alone, and a 130-word list that starts in block
// 2.
EepromBackup Sample() {
  EepromBackup backup;
  backup.Created = {2026, 12, 12, 10, 0, 0};
  backup.App = Application::DeviceNet;
  backup.NodeId = 12;
  backup.BaudCode = 2;
  backup.Firmware = "1.02---2007/11/05";
  backup.SlotCount = 4;
  backup.Slots = {"PX05", "SX105", "", "PX01"};
  std::vector<std::uint32_t> block0(39);
  // Unsigned multiplication wraps modulo 2^32, so neighbouring words differ without any table of
  // values.
  for (std::size_t i = 0; i < block0.size(); ++i) block0[i] = static_cast<std::uint32_t>(i * 2654435761u);
  block0[10] = 0x01B40074u;
  // This is the largest 32-bit word. The refusal cases edit this exact text to one past it, to -1,
  // to 1.5 and to a string, and expect words[11] in the message.
  block0[11] = 4294967295u;
  backup.Blocks = {{0, 0, block0}, {1, 0, {0, 1, 2147483648u}}, {2, 0, std::vector<std::uint32_t>(130, 7)}};
  return backup;
}

// Every field is compared, and Created part by part, so a failure names the field that changed in
// the round trip.
void ExpectSame(const EepromBackup& a, const EepromBackup& b) {
  EXPECT_EQ(a.Created.Year, b.Created.Year);
  EXPECT_EQ(a.Created.Month, b.Created.Month);
  EXPECT_EQ(a.Created.Day, b.Created.Day);
  EXPECT_EQ(a.Created.Hour, b.Created.Hour);
  EXPECT_EQ(a.Created.Minute, b.Created.Minute);
  EXPECT_EQ(a.Created.Second, b.Created.Second);
  EXPECT_EQ(a.App, b.App);
  EXPECT_EQ(a.NodeId, b.NodeId);
  EXPECT_EQ(a.BaudCode, b.BaudCode);
  EXPECT_EQ(a.Firmware, b.Firmware);
  EXPECT_EQ(a.SlotCount, b.SlotCount);
  EXPECT_EQ(a.Slots, b.Slots);
  EXPECT_EQ(a.Blocks, b.Blocks);
}

TEST(BackupFile, WrittenAndReadBackWhole) {
  const auto folder = testing::TestFolder("backupfile");
  std::filesystem::create_directories(folder);
  const EepromBackup backup = Sample();
  // The name is built from the creation time, the application and the node ID. Once that file
  // exists, the same call returns a name with a -2 suffix instead of reusing it.
  const auto path = UniqueBackupPath(folder, backup);
  EXPECT_EQ(path.filename(), "eeprom-backup-20261212-100000-devicenet-node12.json");
  const auto written = WriteEepromBackupFile(path, backup);
  ASSERT_TRUE(written.Ok) << written.Error;
  EXPECT_EQ(UniqueBackupPath(folder, backup).filename(), "eeprom-backup-20261212-100000-devicenet-node12-2.json");
  // The JSON text itself is checked for the format tag and for the time written as a string, not
  // only through the reader.
  const std::string text = testing::FileText(path);
  EXPECT_NE(text.find("\"format\": \"fieldset-eeprom-backup\""), std::string::npos);
  EXPECT_NE(text.find("\"created\": \"2026-12-12T10:00:00\""), std::string::npos);
  EXPECT_NE(text.find("\"application\": \"DeviceNet\""), std::string::npos);
  const auto read = ReadEepromBackupFile(path);
  ASSERT_TRUE(read.backup) << read.error;
  ExpectSame(*read.backup, backup);
  std::filesystem::remove_all(folder);
}

// The sample's text with one piece replaced.
std::string Edited(const std::string& from, const std::string& to) {
  // Edits start from the writer's own text, so each case differs from a valid file in one place.
  // When from is absent, a failure is recorded and the text stays valid.
  std::string text = EepromBackupJson(Sample());
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(BackupFile, DamagedOrForeignTextIsRefusedNamingWhatIsWrong) {
  const std::string good = EepromBackupJson(Sample());
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // the start of the message
  };
  // Only the start of each message is compared, so a message may carry more detail after it. The
  // address edits match the writer's line break and indentation between "address" and "block", so
  // they depend on that layout and on that member order.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "$: not a JSON document"},
      {"empty", "", "$: not a JSON document"},
      {"a list", "[1, 2]", "$: not a Fieldset EEPROM backup"},
      {"a rack file", R"({"application": "CANopen", "slotCount": 4, "slots": []})",
       "$.format: missing: not a Fieldset EEPROM backup"},
      {"another format", Edited("fieldset-eeprom-backup", "fieldset-rack"),
       "$.format: \"fieldset-rack\" is not \"fieldset-eeprom-backup\""},
      {"newer version", Edited("\"version\": 1", "\"version\": 2"), "$.version: 2 is not supported"},
      {"no node ID", Edited("\"nodeId\": 12,", ""), "$.nodeId: missing"},
      {"node ID as text", Edited("\"nodeId\": 12", "\"nodeId\": \"12\""), "$.nodeId: must be a whole number"},
      {"node ID too big", Edited("\"nodeId\": 12", "\"nodeId\": 128"),
       "$.nodeId: 128 is out of range 0..127"},
      {"baud code", Edited("\"baudCode\": 2", "\"baudCode\": 16"), "$.baudCode: 16 is out of range"},
      {"application", Edited("\"DeviceNet\"", "\"Profibus\""), "$.application: \"Profibus\" is not"},
      {"bad date", Edited("2026-12-12T10:00:00", "yesterday"), "$.created: \"yesterday\" is not a date"},
      {"slot count", Edited("\"slotCount\": 4", "\"slotCount\": 3"), "$.slotCount: 3 is not 0, 1, 2, 4 or 8"},
      {"slots short", Edited("\"slotCount\": 4", "\"slotCount\": 8"), "$.slots: has 4 entries for 8 slots"},
      {"word above 32 bits", Edited("4294967295", "4294967296"),
       "$.blocks[0].words[11]: 4294967296 is not a 32-bit word"},
      {"negative word", Edited("4294967295", "-1"), "$.blocks[0].words[11]: -1 is not a 32-bit word"},
      {"fraction", Edited("4294967295", "1.5"), "$.blocks[0].words[11]: 1.5 is not a 32-bit word"},
      {"word as text", Edited("4294967295", "\"x\""), "$.blocks[0].words[11]: must be a whole number"},
      {"block 8", Edited("\"block\": 2", "\"block\": 8"), "$.blocks[2].block: 8 is out of range 0..7"},
      {"odd address",
       Edited("\"address\": 0,\n            \"block\": 1", "\"address\": 6,\n            \"block\": 1"),
       "$.blocks[1].address: 6 is not a multiple of 4"},
      {"address 256",
       Edited("\"address\": 0,\n            \"block\": 1", "\"address\": 256,\n            \"block\": 1"),
       "$.blocks[1].address: 256 is out of range 0..252"},
      {"block 0 past its end",
       Edited("\"address\": 0,\n            \"block\": 0", "\"address\": 148,\n            \"block\": 0"),
       "$.blocks[0].words: 39 words from block 0, address 148 run past the end of block 0"},
      {"chain past block 7", Edited("\"block\": 2", "\"block\": 7"),
       "$.blocks[2].words: 130 words from block 7, address 0 run past the end of block 7"},
      {"overlap", Edited("\"block\": 1", "\"block\": 0"),
       "$.blocks[1].words[0]: block 0, address 0 is in $.blocks[0] too"},
      {"no blocks", Edited("\"blocks\": [", "\"blocks\": [], \"x\": ["), "$.blocks: empty"},
  };
  // A block spans addresses 0 to 252, which is 256 bytes. So 39 words from address 148 reach 148 +
  // 156 = 304 and fail. The 130 words (520 bytes) starting in block 2 are valid only by carrying
  // on into later blocks, and block 7 has none after it. In the overlap case both lists start at
  // block 0, address 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = ParseEepromBackup(c.text);
    EXPECT_FALSE(result.backup);
    EXPECT_EQ(result.error.substr(0, std::string(c.error).size()), c.error) << result.error;
  }
}

// The large file is one byte over MaxBackupFileBytes. The folder carries a .json name, so only its
// kind, not its name, can cause the refusal. Each message is compared whole, path first.
TEST(BackupFile, OnlyARegularFileOfBoundedSizeIsRead) {
  const auto folder = testing::TestFolder("backupfile");
  std::filesystem::create_directories(folder / "a folder.json");
  {
    std::ofstream big(folder / "big.json", std::ios::binary);
    big << std::string(MaxBackupFileBytes + 1, ' ');
  }
  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* error;
  };
  const Case cases[] = {
      {"folder", folder / "a folder.json", "is a directory, not a regular file"},
      {"missing", folder / "missing.json", "cannot be read: No such file or directory"},
      {"too large", folder / "big.json",
       "1048577 bytes is too large: a backup file holds at most 1 MiB (1048576 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = ReadEepromBackupFile(c.path);
    EXPECT_FALSE(result.backup);
    EXPECT_EQ(result.error, c.path.string() + ": " + c.error);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace fieldset

namespace fieldset {
namespace {

// Block 0 is filled and checked only from address 40, while blocks 1 to 7 start at 0. Each word is
// block × 100000 + address × 7, so block 3, address 8 holds 300056, and a word restored to the
// wrong place shows up.
TEST(BackupFile, AWholeBackupThroughTheFileRestoresTheEeprom) {
  using testing::EmulatorLink;
  SharedState state;
  testing::ScriptedOperator person;
  EmulatorLink link(testing::FastConfig(4, {"PX05", "SX105", "-", "PX01"}));
  for (int block = 0; block < 8; ++block)
    for (int address = block == 0 ? 40 : 0; address < 256; address += 4)
      link.emulator->WriteLong(block, address, static_cast<std::uint32_t>(block * 100000 + address * 7));
  Console console(state.Link, link);
  link.Open(1);
  EepromBackup backup;
  // BackupWholeEeprom fills backup from the open link, and the fixed creation time also names the
  // file.
  ASSERT_TRUE(BackupWholeEeprom(state, console, person, {2026, 12, 12, 10, 0, 0}, backup));

  const auto folder = testing::TestFolder("backupfile");
  std::filesystem::create_directories(folder);
  const auto path = UniqueBackupPath(folder, backup);
  ASSERT_TRUE(WriteEepromBackupFile(path, backup).Ok);
  const auto read = ReadEepromBackupFile(path);
  ASSERT_TRUE(read.backup) << read.error;

  // The same addresses are zeroed before restoring, so any word the restore misses reads back as 0
  // and fails the check below.
  for (int block = 0; block < 8; ++block)
    for (int address = block == 0 ? 40 : 0; address < 256; address += 4)
      link.emulator->WriteLong(block, address, 0);
  const EepromCheck check = RestoreEepromBackup(console, person, *read.backup);
  ASSERT_TRUE(check.Ok()) << check.Message();
  for (int block = 0; block < 8; ++block)
    for (int address = block == 0 ? 40 : 0; address < 256; address += 4)
      ASSERT_EQ(link.emulator->ReadLong(block, address),
                static_cast<std::uint32_t>(block * 100000 + address * 7))
          << block << "/" << address;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace fieldset
