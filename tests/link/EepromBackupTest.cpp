/*
 * Tests EEPROM backup, restore and reset against an emulated controller reached through an
 * EmulatorLink, with a ScriptedOperator recording answers, messages and progress. The fixture
 * builds a rack, runs Connect to fill SharedState, stores a configuration and then backs up or
 * restores. Each operation opens the link before it and closes it after. The Snapshot, Pattern,
 * Place and CheckedPhases helpers compare whole EEPROM images, make distinct word sequences, map a
 * run's word to its block and address, and check that progress phases run to completion.
 * AlteringLink changes or pins single words so the tests can show that read-back catches them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include <map>

#include "link/Block0Image.h"
#include "link/Connect.h"
#include "link/EepromBackup.h"
#include "link/EepromTransfer.h"
#include "link/Progress.h"
#include "link/WordWriter.h"
#include "modules/ChannelRanges.h"
#include "support/EmulatorLink.h"
#include "support/FaultSweep.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

// Three distinct timestamps: the one the old configuration's block 0 is built with, the one for
// the replacing configuration, and the one the backups are stamped with.
const LocalDateTime kOld{2026, 5, 4, 8, 15, 0};
const LocalDateTime kNew{2026, 12, 11, 14, 35, 7};
const LocalDateTime kBackupTime{2026, 12, 11, 14, 35, 0};

using Eeprom = std::map<std::pair<int, int>, std::uint32_t>;  // (block, address) -> long

// Reads every long of 16 blocks of 256 bytes, which is 64 per block and 1024 entries, so that
// whole EEPROM contents can be compared with one equality.
Eeprom Snapshot(const sim::ControllerEmulator& emulator) {
  Eeprom all;
  for (int block = 0; block < 16; ++block)
    for (int address = 0; address < 256; address += 4)
      all[{block, address}] = emulator.ReadLong(block, address);
  return all;
}

// Gives deterministic words from seed and index, with unsigned arithmetic wrapping. Word 0 of seed
// 11 is 11000033, so seeds 11 and 12 give block 1 and the chain different contents.
std::vector<std::uint32_t> Pattern(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint32_t> words(n);
  for (std::size_t i = 0; i < n; ++i) words[i] = seed * 1000003u + static_cast<std::uint32_t>(i) * 7919u;
  return words;
}

// Where word k of a run lies.
std::pair<int, int> Place(const EepromRun& run, std::size_t k) {
  // The byte offset from the run's start address spills into the following blocks every 256 bytes.
  // For block 2, address 248 and k 3, the offset is 260, which gives block 3, address 4.
  const std::size_t offset = static_cast<std::size_t>(run.Address) + 4 * k;
  return {run.Block + static_cast<int>(offset / 256), static_cast<int>(offset % 256)};
}

// Every phase run of the reports: starts at 0, steps one word at a time with
// its total unchanged, and reaches the total exactly once, at its end.
std::vector<std::string> CheckedPhases(const std::vector<ScriptedOperator::Progress>& reports) {
  // Phase names in the order they ran, one entry per run, so a phase reported twice appears twice.
  std::vector<std::string> phases;
  std::size_t i = 0;
  while (i < reports.size()) {
    const auto& first = reports[i];
    EXPECT_EQ(first.done, 0u) << first.phase;
    std::size_t j = i + 1;
    // A report with done 0 ends the current run even when its phase name is the same, so a
    // repeated phase is counted as a new run.
    while (j < reports.size() && reports[j].phase == first.phase && reports[j].done != 0) {
      EXPECT_EQ(reports[j].total, first.total) << first.phase;
      EXPECT_EQ(reports[j].done, reports[j - 1].done + 1) << first.phase;
      ++j;
    }
    // The run's last report must equal its total, so a phase that stopped early fails here; a
    // phase with total 0 passes with its single report.
    EXPECT_EQ(reports[j - 1].done, first.total) << first.phase << " did not complete";
    phases.push_back(first.phase);
    i = j;
  }
  return phases;
}

// State carries what Connect read into later backup and restore calls; person collects every
// progress report and message; link owns the emulator that the tests inspect and replace.
struct BackupFixture : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;

  // In the rack list, "-" becomes an empty slot name in the backup. Node id 5 is what the backup
  // is expected to carry.
  void Rack(const std::vector<std::string>& rack) {
    auto config = FastConfig(4, rack);
    config.nodeId = 5;
    link = std::make_unique<EmulatorLink>(config);
  }

  // Starts from a fresh SharedState so nothing from an earlier Connect or store survives, and then
  // reads the controller into state.
  void RunConnect() {
    SharedState fresh;
    LoadBaudRateText(fresh, Application::CANopen);
    fresh.Session.SelectedApplication = Application::CANopen;
    state = fresh;
    Console console(state.Link, *link);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done) << person.LastStatus();
  }

  // Stores a configuration as a finish does: ranges chosen, block 1 and the
  // chain of the given lengths, block 0 with the header that names them.
  void StoreConfiguration(int range, std::size_t block1Words, std::size_t block2Words, std::uint32_t seed,
                          const LocalDateTime& when) {
    // All eight channels get the same range index; the tests check only channel 0 of slot 1 to
    // tell configurations apart.
    const int chosen[] = {range, range, range, range, range, range, range, range};
    SetChannelRanges(state, 1, chosen);
    // Sizes are kept in bytes, 4 per word, and are set before BuildBlock0Image so that the header
    // names these lengths.
    state.Eeprom.Block1Size = static_cast<std::int32_t>(4 * block1Words);
    state.Eeprom.Block2Size = static_cast<std::int32_t>(4 * block2Words);
    const auto block0 = BuildBlock0Image(state, Application::CANopen, when);
    Console console(state.Link, *link);
    link->Open(1);
    ASSERT_TRUE(EnterEepromConsole(console));
    // A separate operator keeps the store's write and read-back progress out of person.progress,
    // which the tests check afterwards.
    testing::ScriptedOperator writer;
    ASSERT_TRUE(WriteAndVerifyImages(console, writer, block0, block0.size(), Pattern(block1Words, seed),
                                     block1Words, Pattern(block2Words, seed + 1), block2Words)
                    .Ok());
    link->Close();
  }

  // Also checks that the emulator's console is back at its top level, so the next operation starts
  // from there.
  EepromBackup Backup(const ImageWordCounts& incoming) {
    Console console(state.Link, *link);
    link->Open(1);
    EepromBackup backup;
    EXPECT_TRUE(BackupBeforeWrite(state, console, person, incoming, kBackupTime, backup));
    EXPECT_EQ(link->emulator->Level(), sim::ConsoleLevel::Top);
    link->Close();
    return backup;
  }

  // Returns the check without asserting, so the tests can examine failures and timeouts.
  EepromCheck Restore(const EepromBackup& backup) {
    Console console(state.Link, *link);
    link->Open(1);
    const EepromCheck check = RestoreEepromBackup(console, person, backup);
    link->Close();
    return check;
  }
};

TEST_F(BackupFixture, HoldsExactlyTheWordsAboutToBeOverwritten) {
  // Block 0 of a 4-slot CANopen image is 29 words from address 40.
  struct Case {
    const char* name;
    bool stored;  // a configuration in the EEPROM, or an erased one
    std::size_t oldBlock1, oldBlock2;
    ImageWordCounts incoming;
    std::size_t block0, block1, block2;  // words expected in the backup from 40, 0, 0
  };
  // Each block is backed up to the larger of its old and incoming length: old 20 and 130 beat new
  // 7 and 3, new 28 and 200 beat old 7 and 3, and an erased EEPROM gives the incoming lengths.
  // Reset counts give 14 words of block 0 on an erased EEPROM but the old 29 on a stored one.
  const Case cases[] = {
      {"old images longer", true, 20, 130, {29, 7, 3}, 29, 20, 130},
      {"new images longer", true, 7, 3, {29, 28, 200}, 29, 28, 200},
      {"new block 0 longer", true, 7, 3, {53, 7, 3}, 53, 7, 3},
      {"erased EEPROM: the new lengths", false, 0, 0, {29, 7, 3}, 29, 7, 3},
      {"reset of 4 slots", true, 7, 70, ResetEepromWordCounts(4), 29, 7, 70},
      {"reset on an erased EEPROM", false, 0, 0, ResetEepromWordCounts(4), 14, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rack({"PX05", "SX105", "-", "PX01"});
    RunConnect();
    if (c.stored) {
      StoreConfiguration(2, c.oldBlock1, c.oldBlock2, 11, kOld);
      RunConnect();
    }
    // Taken before the backup, so every backed-up word can be compared with the EEPROM and reading
    // can be shown to write nothing.
    const Eeprom before = Snapshot(*link->emulator);
    // Drops the progress of Connect and the store, so only the backup's reports are checked.
    person.progress.clear();
    const EepromBackup backup = Backup(c.incoming);

    EXPECT_EQ(backup.NodeId, 5);
    EXPECT_EQ(backup.SlotCount, 4);
    EXPECT_EQ(backup.Slots, (std::vector<std::string>{"PX05", "SX105", "", "PX01"}));
    EXPECT_EQ(backup.Firmware, "1.02---2007/11/05");
    std::vector<std::pair<int, std::size_t>> shape;
    for (const auto& run : backup.Blocks) {
      shape.push_back({run.Block, run.Words.size()});
      EXPECT_EQ(run.Address, 0);
      for (std::size_t k = 0; k < run.Words.size(); ++k)
        ASSERT_EQ(run.Words[k], before.at(Place(run, k))) << "block " << run.Block << " word " << k;
    }
    // The block 0 run starts at address 0, so it holds the 10 longs below address 40 plus the
    // header; 29 gives 39 words. A block with 0 expected words must have no run.
    std::vector<std::pair<int, std::size_t>> expected{{0, 10 + c.block0}};
    if (c.block1) expected.push_back({1, c.block1});
    if (c.block2) expected.push_back({2, c.block2});
    EXPECT_EQ(shape, expected);
    EXPECT_EQ(Snapshot(*link->emulator), before);  // reading changed nothing
    EXPECT_EQ(CheckedPhases(person.progress), std::vector<std::string>{PhaseBackup});
  }
}

TEST_F(BackupFixture, RestoreBringsTheOldConfigurationBackWordForWord) {
  Rack({"PX05", "SX105", "-", "PX01"});
  RunConnect();
  // 70 words from block 2, address 0 fill its 64 longs and 6 of block 3.
  StoreConfiguration(2, 7, 70, 11, kOld);  // the chain crosses into block 3
  RunConnect();
  ASSERT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
  ASSERT_EQ(state.Rack.SlotTable[1].RangeIndex[0], 2);
  const Eeprom old = Snapshot(*link->emulator);

  // A finish of another configuration: a longer chain, other ranges.
  state.Eeprom.Block0Size = 4 * 29;
  state.Eeprom.Block1Size = 4 * 7;
  state.Eeprom.Block2Size = 4 * 140;
  const EepromBackup backup = Backup(StateImageWordCounts(state));
  // Range 3 and seed 99 overwrite the old configuration with visibly different ranges and words.
  StoreConfiguration(3, 7, 140, 99, kNew);
  RunConnect();
  ASSERT_EQ(state.Rack.SlotTable[1].RangeIndex[0], 3);
  ASSERT_NE(Snapshot(*link->emulator), old);

  person.progress.clear();
  const EepromCheck check = Restore(backup);
  ASSERT_TRUE(check.Ok()) << check.Message();
  EXPECT_EQ(Snapshot(*link->emulator), old);
  EXPECT_EQ(link->emulator->Level(), sim::ConsoleLevel::Top);
  // A restore reports two phases: writing the words and reading them back.
  EXPECT_EQ(CheckedPhases(person.progress), (std::vector<std::string>{PhaseRestore, PhaseReadBack}));

  RunConnect();
  EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_EQ(state.Rack.SlotTable[1].RangeIndex[0], 2);
  EXPECT_EQ(state.Eeprom.Block2Size, 4 * 70);
  ASSERT_GE(state.Eeprom.Block2Image.size(), 70u);
  // The chain was written with seed + 1, which is 12, by StoreConfiguration.
  EXPECT_EQ(std::vector<std::uint32_t>(state.Eeprom.Block2Image.begin(), state.Eeprom.Block2Image.begin() + 70),
            Pattern(70, 12));
}

TEST_F(BackupFixture, RestoreKeepsTheFirmwareWordsAndSetsTheMarkerLast) {
  // A whole backup from another controller: its firmware words differ.
  Rack({"PX05", "SX105", "-", "PX01"});
  RunConnect();
  StoreConfiguration(3, 7, 70, 11, kOld);
  Console console(state.Link, *link);
  link->Open(1);
  EepromBackup whole;
  person.progress.clear();
  // Reads blocks 0 to 7 whole, each as one run of 64 words from address 0.
  ASSERT_TRUE(BackupWholeEeprom(state, console, person, kBackupTime, whole));
  link->Close();
  EXPECT_EQ(CheckedPhases(person.progress), std::vector<std::string>{PhaseBackup});
  ASSERT_EQ(whole.Blocks.size(), 8u);
  const Eeprom taken = Snapshot(*link->emulator);
  for (const auto& run : whole.Blocks) {
    ASSERT_EQ(run.Words.size(), 64u);
    for (std::size_t k = 0; k < 64; ++k) ASSERT_EQ(run.Words[k], taken.at(Place(run, k)));
  }
  // Changing word 0 of block 0 in the backup means that any write of it back to the EEPROM would
  // show in the comparison with taken.
  whole.Blocks[0].Words[0] = 0x0305;  // firmware 3.05 elsewhere

  // Cut the restore at every line: until the last word the marker reads 0
  // (or still the old one, before block 0 is reached), never the restored
  // marker over a half-restored image.
  link->emulator->WriteLong(0, 40, 0x01B40000u | 120);  // not the backup's marker
  for (std::size_t k = 0; k < 29; ++k) link->emulator->WriteLong(0, 44 + 4 * static_cast<int>(k), 0);
  const Eeprom scrambled = Snapshot(*link->emulator);
  std::size_t lines = 0;
  {
    Restore(whole);
    lines = link->emulator->CommandsReceived();
    EXPECT_EQ(link->emulator->ReadLong(0, 0), taken.at({0, 0}));  // never written back
    EXPECT_EQ(Snapshot(*link->emulator), taken);
  }
  // Every third line from 1: each round uses a fresh emulator that stops answering from line cut,
  // loaded with the scrambled image.
  for (std::size_t cut = 1; cut < lines; cut += 3) {
    SCOPED_TRACE("silent from line " + std::to_string(cut));
    auto config =
        testing::WithFault(FastConfig(4, {"PX05", "SX105", "-", "PX01"}), testing::FaultKind::Silent, cut);
    link->emulator = std::make_unique<sim::ControllerEmulator>(config);
    for (const auto& [place, value] : scrambled) link->emulator->WriteLong(place.first, place.second, value);
    const EepromCheck check = Restore(whole);
    const std::uint32_t marker = link->emulator->ReadLong(0, 40);
    if (check.Ok()) {
      EXPECT_EQ(Snapshot(*link->emulator), taken);
    } else {
      EXPECT_EQ(check.Message(), "Timeout");
      // True when every long of blocks 0 to 7 matches the backup, skipping addresses below 40 of
      // block 0, which the restore leaves as they are.
      const bool complete = [&] {
        for (const auto& [place, value] : taken)
          if (place.first < 8 && !(place.first == 0 && place.second < 40) &&
              link->emulator->ReadLong(place.first, place.second) != value)
            return false;
        return true;
      }();
      // After a timeout the marker may be 0 or still the scrambled one; the restored marker is
      // accepted only over a complete image.
      EXPECT_TRUE(marker == 0 || marker == scrambled.at({0, 40}) || complete) << marker;
    }
  }
}

TEST(RackComparison, NamesTheFirstSlotThatDiffers) {
  EepromBackup backup;
  backup.SlotCount = 4;
  backup.Slots = {"PX05", "SX105", "", "PX01"};
  struct Case {
    const char* name;
    int slotCount;
    std::vector<std::string> found;
    const char* message;  // nullptr: the same rack
  };
  // The first differing slot is named even when a later slot differs too; an empty name reads as
  // no module, and a slot past the backup's count reads as no slot.
  const Case cases[] = {
      {"same rack", 4, {"PX05", "SX105", "", "PX01"}, nullptr},
      {"other module",
       4,
       {"PX05", "SX106", "", "PX02"},
       "The rack differs from the backup's in slot 1: the backup has SX105, the controller has SX106"},
      {"module added",
       4,
       {"PX05", "SX105", "PX02", "PX01"},
       "The rack differs from the backup's in slot 2: the backup has no module, the controller has PX02"},
      {"bigger rack",
       8,
       {"PX05", "SX105", "", "PX01", "", "", "", ""},
       "The rack differs from the backup's in slot 4: the backup has no slot, the controller has no module"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedState state;
    state.Rack.SlotCount = static_cast<std::uint8_t>(c.slotCount);
    // Entries past the found list keep their default names, so slot count and names are set
    // separately.
    for (std::size_t s = 0; s < c.found.size(); ++s) state.Rack.SlotTable[s].ModelName = c.found[s];
    const auto difference = FirstRackDifference(backup, state);
    if (!c.message) {
      EXPECT_FALSE(difference);
    } else {
      ASSERT_TRUE(difference);
      EXPECT_EQ(difference->Message(), c.message);
    }
  }
  // With only 2 slots on the controller, slot 2 is the first difference, even though the backup
  // has no module there.
  SharedState smaller;
  smaller.Rack.SlotCount = 2;
  smaller.Rack.SlotTable[0].ModelName = "PX05";
  smaller.Rack.SlotTable[1].ModelName = "SX105";
  ASSERT_TRUE(FirstRackDifference(backup, smaller));
  EXPECT_EQ(
      FirstRackDifference(backup, smaller)->Message(),
      "The rack differs from the backup's in slot 2: the backup has no module, the controller has no slot");
}

// A line that changes one word on its way to the controller: the
// `occurrence`-th time `from` is sent.
class AlteringLink : public EmulatorLink {
 public:
  // An occurrence of 0 never alters a line, because left_ must be positive before a match counts
  // down.
  AlteringLink(sim::EmulatorConfig config, std::string from, std::string to, int occurrence = 1)
      : EmulatorLink(std::move(config)), from_(std::move(from)), to_(std::move(to)), left_(occurrence) {}
  // Stores each line that ends in a carriage return, without it, in lines, whether or not it is
  // altered.
  void Write(const std::string& bytes) override {
    if (bytes.ends_with('\r')) lines.push_back(bytes.substr(0, bytes.size() - 1));
    // Only exact matches of from_ count down, and only while left_ is positive, so a single line
    // is altered and later matches pass unchanged.
    if (left_ > 0 && bytes == from_ && --left_ == 0) {
      EmulatorLink::Write(to_);
    } else {
      EmulatorLink::Write(bytes);
    }
    // Runs after every write, reads included, so the pinned cell shows value to any read whatever
    // was stored.
    if (stuck_) emulator->WriteLong(stuck_->block, stuck_->address, stuck_->value);
  }
  // Counts the occurrences from now on.
  void AlterAt(int occurrence) { left_ = occurrence; }
  // A cell of the EEPROM that keeps `value` whatever is stored there.
  void Stick(int block, int address, std::uint32_t value) { stuck_ = {block, address, value}; }
  std::vector<std::string> lines;

 private:
  struct Cell {
    int block, address;
    std::uint32_t value;
  };
  // Empty unless Stick is called; then one cell is rewritten after each line.
  std::optional<Cell> stuck_;
  std::string from_, to_;
  // Matching writes left until the one that is altered; 0 disables altering.
  int left_;
};

// A word the line changes on its way in is found by the read-back and
// stored again; a controller that keeps a wrong value fails the restore with
// the word's place, and the marker stays 0.
TEST(RestoreReadBack, AWordChangedOnTheLineIsStoredAgainOrReportedWithItsPlace) {
  struct Case {
    int block, address;
  };
  // Covers the marker at address 40, a middle long, each block's last long at 252, block starts,
  // and blocks 3 and 7, which are reached through the block 2 run.
  const Case cases[] = {{0, 40}, {0, 100}, {0, 252}, {1, 0}, {1, 252}, {2, 252}, {3, 0}, {3, 24}, {7, 252}};
  for (const bool stuck : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("block " + std::to_string(c.block) + ", address " + std::to_string(c.address) +
                   (stuck ? ", a cell that keeps its value" : ", the line"));
      EepromBackup backup;
      backup.SlotCount = 4;
      // Block 2's run has 6 × 64 words, so it covers blocks 2 to 7.
      backup.Blocks = {{0, 0, Pattern(64, 1)}, {1, 0, Pattern(64, 2)}, {2, 0, Pattern(6 * 64, 3)}};
      // Index within its run. For block 3, address 24, this gives 64 + 6 = 70; for block 7,
      // address 252, it gives 5 × 64 + 63 = 383, the run's last word.
      const int flat = c.block >= 2 ? (c.block - 2) * 64 + c.address / 4 : c.address / 4;
      backup.Blocks[std::min(c.block, 2)].Words[static_cast<std::size_t>(flat)] = 123456789;
      // In line mode occurrence 1 alters the first send of the value; in pinned mode altering is
      // off and Stick makes the cell hold the other value.
      AlteringLink link(FastConfig(4, {}), "123456789\r", "987654321\r", stuck ? 0 : 1);
      if (stuck) link.Stick(c.block, c.address, 987654321);
      SharedState state;
      ScriptedOperator person;
      Console console(state.Link, link);
      link.Open(1);
      const EepromCheck check = RestoreEepromBackup(console, person, backup);
      if (!stuck) {
        EXPECT_TRUE(check.Ok()) << check.Message();
        EXPECT_EQ(link.emulator->ReadLong(c.block, c.address), 123456789u);
        // The marker is word 10 (40 / 4) of the block 0 run, and it must end up as the backup's
        // value.
        EXPECT_EQ(link.emulator->ReadLong(0, 40), backup.Blocks[0].Words[10]);
        continue;
      }
      // The marker is stored as 0 until every other word is proven.
      const bool marker = c.block == 0 && c.address == 40;
      EXPECT_EQ(check.Result, EepromCheck::Status::Mismatch);
      EXPECT_EQ(check.Message(), "EEPROM verify failed at block " + std::to_string(c.block) + ", address " +
                                     std::to_string(c.address) + ": wrote " + (marker ? "0" : "123456789") +
                                     ", read 987654321");
      if (c.block != 0 || c.address != 40) {
        EXPECT_EQ(link.emulator->ReadLong(0, 40), 0u);
      }
    }
  }
}

TEST(TransferCounting, EveryWordMovedIsCountedOnce) {
  // Runs that end inside a block, on its last long, and cross into the next.
  struct Case {
    int block, address;
    std::size_t count;
  };
  // Runs that end inside a block (x29, x63), on its last long (0/40 x54 reaches 252, 2/0 x64), or
  // cross into the next (x65, 2/248 x3 ending at block 3, address 0), and one that spans blocks 2
  // to 7.
  const Case cases[] = {{0, 40, 1}, {0, 40, 29}, {0, 40, 54}, {0, 252, 1}, {1, 0, 64},
                        {2, 0, 63}, {2, 0, 64},  {2, 0, 65},  {2, 248, 3}, {2, 0, 384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.block) + "/" + std::to_string(c.address) + " x" + std::to_string(c.count));
    SharedState state;
    EmulatorLink link(FastConfig(8, {}));
    Console console(state.Link, link);
    link.Open(1);
    ASSERT_TRUE(EnterEepromConsole(console));
    std::size_t moved = 0;
    // Counts each word the console moves; reset below so that only the read is checked.
    console.SetWordObserver([&] { ++moved; });
    const auto words = Pattern(c.count, 5);
    WordWriteOptions options;
    options.InEeprom = true;
    ScriptedOperator person;
    ASSERT_TRUE(WriteWords(console, person, {EepromRun{c.block, c.address, words}}, {}, options).Ok());
    // Each word stored once and read back once, each phase complete.
    for (const char* phase : {PhaseWrite, PhaseReadBack}) {
      std::size_t done = 0;
      for (const auto& report : person.progress)
        if (report.phase == phase) done = report.done;
      EXPECT_EQ(done, c.count) << phase;
    }
    ASSERT_TRUE(EnterEepromConsole(console));
    EepromRun run{c.block, c.address, words};
    for (std::size_t k = 0; k < c.count; ++k) {
      const auto [block, address] = Place(run, k);
      ASSERT_EQ(link.emulator->ReadLong(block, address), words[k]) << k;
    }
    moved = 0;
    std::vector<std::uint32_t> read;
    ASSERT_TRUE(ReadEepromRun(console, c.block, c.address, c.count, read));
    EXPECT_EQ(moved, c.count);
    EXPECT_EQ(read, words);
  }
}

TEST_F(BackupFixture, ConnectAndResetReportEveryPhaseComplete) {
  Rack({"PX05", "SX105", "-", "PX01"});
  RunConnect();
  EXPECT_EQ(CheckedPhases(person.progress), std::vector<std::string>{PhaseConnect});
  StoreConfiguration(2, 7, 70, 11, kOld);
  person.progress.clear();
  RunConnect();
  // A stored configuration makes Connect add the phase that reads it.
  EXPECT_EQ(CheckedPhases(person.progress), (std::vector<std::string>{PhaseConnect, PhaseReadConfiguration}));
  person.progress.clear();
  person.answers = {true};
  Console console(state.Link, *link);
  ASSERT_EQ(ResetEeprom(state, console, person, 1), OperationResult::Done);
  // The reset names the controller and reads what it zeroes before it writes.
  EXPECT_EQ(CheckedPhases(person.progress),
            (std::vector<std::string>{PhaseConnect, PhaseBackup, PhaseResetEeprom, PhaseReadBack}));
  // The read-back covers the 14 block-0 words that a reset of 4 slots zeroes.
  EXPECT_EQ(person.progress.back().total, 14u);
}

// Reset EEPROM reads its zeros back: a word the line changed on its way in
// is zeroed again; a word the EEPROM does not take fails the reset with its
// place, and the marker is zeroed once more so the next Connect still finds
// no configuration.
TEST_F(BackupFixture, ResetReadsItsZerosBackUnderEveryEditorEnd) {
  struct Case {
    int occurrence;  // of the "0" lines that zero the image
    int address;
  };
  // Occurrence 0: the line is clean, and the cell at address 40 keeps 7.
  const Case cases[] = {{1, 40}, {4, 52}, {14, 92}, {0, 40}};
  for (const sim::EditorEnd end : {sim::EditorEnd::Close, sim::EditorEnd::Next, sim::EditorEnd::Wrap}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("address " + std::to_string(c.address) + ", editor end " + std::to_string(int(end)));
      auto config = FastConfig(4, {"PX05", "SX105", "-", "PX01"});
      config.nodeId = 5;
      config.editorEnd = end;
      // Altering starts disabled so that Connect and the store pass unchanged; AlterAt arms it
      // just before the reset.
      auto altering = std::make_unique<AlteringLink>(config, "0\r", "7\r", 0);
      AlteringLink& line = *altering;
      // The fixture's helpers use link, and line keeps a handle for arming the AlteringLink.
      link = std::move(altering);
      RunConnect();
      StoreConfiguration(2, 7, 70, 11, kOld);
      RunConnect();
      line.AlterAt(c.occurrence);
      if (c.occurrence == 0) line.Stick(0, 40, 7);
      // Reset so that the messages and progress come only from the reset.
      person = {};
      person.answers = {true};
      Console console(state.Link, *link);
      if (c.occurrence != 0) {
        ASSERT_EQ(ResetEeprom(state, console, person, 1), OperationResult::Done) << person.LastStatus();
        // The 14 zeroed longs, 40 through 92, all read 0 after the read-back has stored the
        // altered word again.
        for (int address = 40; address < 96; address += 4) EXPECT_EQ(link->emulator->ReadLong(0, address), 0u);
        continue;
      }
      // A pinned cell cannot be corrected, so the reset fails with one error message, the link
      // closed and the operation no longer busy.
      ASSERT_EQ(ResetEeprom(state, console, person, 1), OperationResult::Failed);
      const std::string text =
          "EEPROM verify failed at block 0, address " + std::to_string(c.address) + ": wrote 0, read 7";
      ASSERT_EQ(person.messages.size(), 1u);
      EXPECT_EQ(person.messages[0].text, text);
      EXPECT_EQ(person.messages[0].title, "Error");
      EXPECT_EQ(person.LastStatus(), text);
      EXPECT_FALSE(link->IsOpen());
      EXPECT_FALSE(state.Operation.Busy);
      // A following Connect must not find a usable configuration.
      RunConnect();
      EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
    }
  }
}

// With a backup asked for, Reset EEPROM first reads what it will zero and
// what names the controller (its firmware words, its switches and rack),
// nothing more; a backup that cannot be kept stops it before the first zero.
TEST_F(BackupFixture, ResetBacksUpWhatItZeroesOrStopsBeforeIt) {
  Rack({"PX05", "SX105", "-", "PX01"});
  RunConnect();
  StoreConfiguration(2, 7, 70, 11, kOld);
  const Eeprom before = Snapshot(*link->emulator);
  // Each round reloads the stored image into a fresh emulator, so both rounds start from the same
  // EEPROM.
  for (const bool saves : {false, true}) {
    SCOPED_TRACE(saves ? "saved" : "not saved");
    link->emulator = [&] {
      auto config = FastConfig(4, {"PX05", "SX105", "-", "PX01"});
      config.nodeId = 5;
      auto fresh = std::make_unique<sim::ControllerEmulator>(config);
      for (const auto& [place, word] : before) fresh->WriteLong(place.first, place.second, word);
      return fresh;
    }();
    person = {};
    person.answers = {true};
    std::vector<EepromBackup> handed;
    // Records each backup handed over and reports success, or failure with a message; the reset
    // must call it exactly once.
    const SaveBackupFunction save = [&](const EepromBackup& backup) {
      handed.push_back(backup);
      if (saves) return BackupSaveResult{true, "/data/backups/b.json", {}};
      return BackupSaveResult{false, "/data/backups/b.json", "/data/backups/b.json: Permission denied"};
    };
    Console console(state.Link, *link);
    const OperationResult result = ResetEeprom(state, console, person, 1, save, kBackupTime);
    ASSERT_EQ(handed.size(), 1u);
    const EepromBackup& backup = handed[0];
    EXPECT_EQ(backup.NodeId, state.Rack.NodeId);
    EXPECT_EQ(backup.App, state.Session.SelectedApplication);
    EXPECT_EQ(backup.Slots, (std::vector<std::string>{"PX05", "SX105", "", "PX01"}));
    EXPECT_EQ(backup.Firmware, FirmwareText(state));
    std::set<std::pair<int, int>> places;
    for (const EepromRun& run : backup.Blocks) {
      for (std::size_t k = 0; k < run.Words.size(); ++k) {
        places.insert(Place(run, k));
        EXPECT_EQ(run.Words[k], before.at(Place(run, k))) << k;
      }
    }
    // Only the first two longs of block 0 and the reset's block-0 words from address 40; no words
    // of block 1 or the chain.
    std::set<std::pair<int, int>> expected{{0, 0}, {0, 4}};
    for (std::size_t k = 0; k < ResetEepromWordCounts(4).Block0; ++k) expected.insert({0, 40 + 4 * static_cast<int>(k)});
    EXPECT_EQ(places, expected);
    if (saves) {
      EXPECT_EQ(result, OperationResult::Done);
      EXPECT_EQ(link->emulator->ReadLong(0, 40), 0u);
      EXPECT_EQ(CheckedPhases(person.progress),
                (std::vector<std::string>{PhaseConnect, PhaseBackup, PhaseResetEeprom, PhaseReadBack}));
    } else {
      EXPECT_EQ(result, OperationResult::Failed);
      ASSERT_EQ(person.messages.size(), 1u);
      EXPECT_NE(person.messages[0].text.find("/data/backups/b.json: Permission denied"), std::string::npos);
      // A backup that could not be saved stops the reset before any write, so the EEPROM is
      // unchanged.
      EXPECT_EQ(Snapshot(*link->emulator), before);
      EXPECT_FALSE(link->IsOpen());
      EXPECT_FALSE(state.Operation.Busy);
    }
  }
}

}  // namespace
}  // namespace fieldset
