// The history of writes: every finished line survives, in order, whatever
// happened to the line after it; a damaged line is skipped with a warning.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "record/WriteHistory.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

// Builds a full entry from a node number. Time differs by the node's last digit (node 12 gives
// ":02"), and odd nodes get "CANopen", even ones "DeviceNet". Changes holds non-ASCII UTF-8 text
// and double quotes, so a round trip also checks how lines encode them.
HistoryEntry Entry(int node, const char* operation, WriteOutcome result, const char* message = "") {
  HistoryEntry e;
  e.Time = "2026-12-12T10:00:0" + std::to_string(node % 10);
  e.ProgramVersion = "2.1";
  e.Port = "COM 1";
  e.Device = "/dev/ttyUSB0";
  e.NodeId = node;
  e.Application = node % 2 ? "CANopen" : "DeviceNet";
  e.Operation = operation;
  e.Result = result;
  e.Message = message;
  e.Changes = {"Slot 1 (SX101) CH 0: Pt100 0~600\xE2\x84\x83 \xE2\x86\x92 Pt100 0~100\xE2\x84\x83",
               "Heartbeat: 0 \xE2\x86\x92 1000 ms, \"quoted\""};
  e.BackupFile = "/data/backups/eeprom-backup-20261212-100000-canopen-node5-ttyUSB0.json";
  return e;
}

class WriteHistory : public ::testing::Test {
 protected:
  // TestFolder is not fresh, so any leftover of an earlier run is removed first. The file sits in
  // a "data" subfolder that is not created here, so the first append of a test meets a folder that
  // does not exist yet.
  void SetUp() override {
    folder = testing::TestFolder("fieldset-history");
    std::filesystem::remove_all(folder);
    file = folder / "data" / "history.jsonl";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Appends bytes exactly as given, with no line end added and no newline translation, to fake a
  // damaged tail.
  void AppendRaw(const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
  }
  std::filesystem::path folder;
  std::filesystem::path file;
};

TEST_F(WriteHistory, ASequenceOfWritesIsReadBackInOrder) {
  const std::vector<HistoryEntry> written = {
      Entry(5, HistoryFinish, WriteOutcome::Done),
      Entry(5, HistoryWriteRack, WriteOutcome::Cancelled, "Cancelled: nothing written"),
      Entry(12, HistoryRestore, WriteOutcome::Failed, "Timeout"),
      Entry(7, HistoryReset, WriteOutcome::Done),
  };
  // An empty string from AppendHistoryEntry means the entry was stored.
  for (const HistoryEntry& e : written) ASSERT_EQ(AppendHistoryEntry(file, e), "");
  const HistoryRead read = ReadHistory(file);
  EXPECT_TRUE(read.Warnings.empty());
  // Whole entries are compared, in order, so every field must survive the round trip.
  EXPECT_EQ(read.Entries, written);
}

// A kill during an append leaves a line without its end: it is skipped with
// a warning, every finished line before it stays, and a later append starts
// on a line of its own instead of being glued to the damaged one.
TEST_F(WriteHistory, ALineCutOffByAKillCostsNoOtherLine) {
  const HistoryEntry first = Entry(5, HistoryFinish, WriteOutcome::Done);
  const HistoryEntry second = Entry(6, HistoryReset, WriteOutcome::Failed, "Timeout");
  ASSERT_EQ(AppendHistoryEntry(file, first), "");
  ASSERT_EQ(AppendHistoryEntry(file, second), "");
  // The text of one full line; the cuts below keep 1 byte of it, half of it, and all but its last
  // byte.
  const std::string whole = HistoryLine(Entry(7, HistoryRestore, WriteOutcome::Done));
  for (const std::size_t cut : {std::size_t{1}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    // Each cut starts from a new file holding the same two finished lines.
    std::filesystem::remove(file);
    ASSERT_EQ(AppendHistoryEntry(file, first), "");
    ASSERT_EQ(AppendHistoryEntry(file, second), "");
    AppendRaw(whole.substr(0, cut));

    HistoryRead read = ReadHistory(file);
    EXPECT_EQ(read.Entries, (std::vector<HistoryEntry>{first, second}));
    ASSERT_EQ(read.Warnings.size(), 1u);
    // The warning names the damaged line by its number: the two finished lines are 1 and 2.
    EXPECT_NE(read.Warnings[0].find("line 3"), std::string::npos) << read.Warnings[0];

    const HistoryEntry after = Entry(8, HistoryWriteRack, WriteOutcome::Done);
    // An append after the damaged tail must start a line of its own: reading gives the three
    // entries and still only one warning.
    ASSERT_EQ(AppendHistoryEntry(file, after), "");
    read = ReadHistory(file);
    EXPECT_EQ(read.Entries, (std::vector<HistoryEntry>{first, second, after}));
    EXPECT_EQ(read.Warnings.size(), 1u);
  }
}

// The file has not been created, and reading it is neither an error nor a warning.
TEST_F(WriteHistory, AMissingFileIsAnEmptyHistory) {
  const HistoryRead read = ReadHistory(file);
  EXPECT_TRUE(read.Entries.empty());
  EXPECT_TRUE(read.Warnings.empty());
}

TEST_F(WriteHistory, RecordWriteStampsTimeVersionAndTheEdsFilesChecksum) {
  // The EDS file is written by hand into the folder, so the folder is created first.
  std::filesystem::create_directories(folder);
  const std::filesystem::path eds = folder / "COPn5.eds";
  {
    std::ofstream out(eds, std::ios::binary);
    out << "abc";
  }
  HistoryEntry e = Entry(5, HistoryFinish, WriteOutcome::Done);
  // Time and ProgramVersion are cleared so that RecordWrite has to stamp them itself.
  e.Time.clear();
  e.ProgramVersion.clear();
  e.EdsFile = eds.string();
  ASSERT_EQ(RecordWrite(file, e), "");
  const HistoryRead read = ReadHistory(file);
  ASSERT_EQ(read.Entries.size(), 1u);
  // SHA-256 of "abc", the standard's own example.
  EXPECT_EQ(read.Entries[0].EdsSha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(read.Entries[0].ProgramVersion, FIELDSET_VERSION);
  // Only the length is checked, since the stamp comes from the clock at the time of the test.
  EXPECT_EQ(read.Entries[0].Time.size(), std::string("2026-12-12T10:00:00").size());
}

TEST_F(WriteHistory, TheTextFiltersByNode) {
  const std::vector<HistoryEntry> entries = {Entry(5, HistoryFinish, WriteOutcome::Done),
                                             Entry(6, HistoryReset, WriteOutcome::Failed, "Timeout")};
  // The arguments are the entries, a node filter and whether to give JSON; nullopt keeps every
  // node.
  const std::string five = HistoryText(entries, 5, false);
  EXPECT_NE(five.find("node 5"), std::string::npos);
  EXPECT_EQ(five.find("node 6"), std::string::npos);
  const std::string six = HistoryText(entries, 6, false);
  // The text line shows the operation, the result with its message, then Port with the device in
  // brackets.
  EXPECT_NE(six.find("reset  failed: Timeout  COM 1 (/dev/ttyUSB0)"), std::string::npos) << six;
  const std::string json = HistoryText(entries, std::nullopt, true);
  EXPECT_NE(json.find("\"nodeId\": 6"), std::string::npos) << json;
  // A filter matching no entry leaves no entry in the JSON.
  EXPECT_EQ(HistoryText(entries, 9, true).find("nodeId"), std::string::npos);
}

}  // namespace
}  // namespace fieldset
