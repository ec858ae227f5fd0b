/*
 * Reads EEPROM words before a write and reads written words back after one. Backup reads go word
 * by word through ReadEepromRun, which selects each block with "block N" and reads each long with
 * ReadLongAgreed. BackupBeforeWrite first reads the two stored header words. From them and the
 * incoming counts, via StoredImageWords, it sizes and reads the three images. BackupWholeEeprom
 * reads blocks 0 to 7 through ReadMissingWords, skipping words already held. VerifyEepromRuns
 * checks written runs. ImageRuns and RestorableRuns build the run lists a write or restore covers.
 */
#include "link/EepromBackup.h"

#include <algorithm>
#include <string_view>

#include "base/EchoText.h"
#include "base/NumberText.h"
#include "link/Connect.h"
#include "link/ControllerReads.h"
#include "link/EepromTransfer.h"
#include "link/Progress.h"

namespace fieldset {

namespace {

constexpr std::string_view kTop = "TRLCAN";
constexpr std::string_view kEepromPrompt = "[EEPROM:]";
// The value the high half of a stored word 0 must hold for its header to be believed.
constexpr std::uint32_t kMarker = 436;
// Longest images a stored header is believed about: block 0 up to the end of
// its block, block 1 one block, the chain up to block 7.
constexpr std::size_t kMaxBlock0Words = (EepromBlockBytes - Block0ImageAddress) / 4;
// With 256-byte blocks these caps come to (256 - 40) / 4 = 54 words for block 0, 64 for block 1
// and 6 * 64 = 384 for the chain in blocks 2 to 7.
constexpr std::size_t kMaxBlock1Words = EepromBlockWords;
constexpr std::size_t kMaxChainWords = EepromBlockWords * (BackupBlockCount - 2);

// Zero or negative byte sizes give no words; a size that is not a multiple of 4 drops its
// remainder, so 10 bytes give 2 words.
std::size_t WordsOf(std::int32_t bytes) {
  return bytes > 0 ? static_cast<std::size_t>(bytes / 4) : 0;
}

// Where word `index` of a run lies.
struct WordPlace {
  int Block;
  int Address;
};
WordPlace PlaceOf(const EepromRun& run, std::size_t index) {
  // Word 2 of a run at block 0, address 252 has offset 260, so it lies in block 1 at address 4.
  const long long offset = run.Address + 4LL * static_cast<long long>(index);
  return {run.Block + static_cast<int>(offset / EepromBlockBytes),
          static_cast<int>(offset % EepromBlockBytes)};
}

std::size_t TotalWords(const std::vector<EepromRun>& runs) {
  std::size_t total = 0;
  for (const auto& run : runs) total += run.Words.size();
  return total;
}

// A backup's slot name comes from a file anyone may have edited: it is
// shown escaped and cut, never as raw bytes on the terminal.
std::string SlotText(bool hasSlot, const std::string& model) {
  if (!hasSlot) return "no slot";
  return model.empty() ? "no module" : EchoText(model);
}

}  // namespace

// Believed when the marker is there, or when word 0 is 0: a write cut short
// (the marker goes in last) or a reset leaves that, and then word 1 still
// tells what was stored. An erased or foreign header gives nothing.
ImageWordCounts StoredImageWords(std::uint32_t word0, std::uint32_t word1) {
  // A foreign or erased header yields all-zero counts. Otherwise the halves are byte sizes: word1
  // 0x01000200 gives block 1 256 / 4 = 64 words and the chain 512 / 4 = 128, each then capped.
  if (word0 != 0 && word0 >> 16 != kMarker) return {};
  ImageWordCounts stored;
  stored.Block0 = std::min<std::size_t>((word0 & 0xFFFF) / 4, kMaxBlock0Words);
  stored.Block1 = std::min<std::size_t>((word1 >> 16) / 4, kMaxBlock1Words);
  stored.Block2 = std::min<std::size_t>((word1 & 0xFFFF) / 4, kMaxChainWords);
  return stored;
}

ImageWordCounts StateImageWordCounts(const SharedState& state) {
  return {WordsOf(state.Eeprom.Block0Size), WordsOf(state.Eeprom.Block1Size), WordsOf(state.Eeprom.Block2Size)};
}

ImageWordCounts ResetEepromWordCounts(std::uint8_t slotCount) {
  const int limit = ResetEepromWordLimit(slotCount);
  // Only block 0 is counted, ten words below the limit and never below zero.
  return {static_cast<std::size_t>(std::max(limit - 10, 0)), 0, 0};
}

EepromBackup BackupHeader(const SharedState& state, const LocalDateTime& now) {
  EepromBackup backup;
  backup.Created = now;
  backup.App = state.Session.SelectedApplication;
  backup.NodeId = state.Rack.NodeId;
  backup.BaudCode = state.Rack.BaudCode;
  backup.Firmware = FirmwareText(state);
  // The cap keeps SlotTable indexed within MaxSlots, and Slots gets one name per counted slot.
  backup.SlotCount = std::min<int>(state.Rack.SlotCount, MaxSlots);
  for (int s = 0; s < backup.SlotCount; ++s) backup.Slots.push_back(state.Rack.SlotTable[s].ModelName);
  return backup;
}

bool ReadEepromRun(Console& console, int block, int address, std::size_t count,
                   std::vector<std::uint32_t>& words) {
  while (count > 0) {
    // Each pass reads at most to the end of the current block: address 240 with count 10 reads 4
    // words there, then 6 from address 0 of the next block, after a fresh "block N".
    const std::size_t room = static_cast<std::size_t>((EepromBlockBytes - address) / 4);
    const std::size_t take = std::min(count, room);
    if (!console.SendAndExpect("block " + std::to_string(block), kEepromPrompt)) return false;
    for (std::size_t k = 0; k < take; ++k) {
      if (console.StopRequested()) {
        console.FailWith("stopped by the person before the write: nothing was written");
        return false;
      }
      std::uint32_t word = 0;
      if (!ReadLongAgreed(console, block, address + 4 * static_cast<int>(k), word)) return false;
      words.push_back(word);
      console.WordMoved();
    }
    count -= take;
    ++block;
    address = 0;
  }
  return true;
}

bool BackupBeforeWrite(const SharedState& state, Console& console, Operator& op, const ImageWordCounts& incoming,
                       const LocalDateTime& now, EepromBackup& backup) {
  backup = BackupHeader(state, now);
  constexpr std::size_t kBelowImage = Block0ImageAddress / 4;
  if (!EnterEepromConsole(console)) return false;

  // The stored header first: its sizes say how long the stored images are,
  // so the phase knows its total before its first word.
  std::vector<std::uint32_t> header;
  {
    // The observer is cleared so the two header words do not count as progress before the phase
    // exists; the previous one is put back whether or not the read worked.
    auto outer = console.SetWordObserver({});
    const bool read = ReadEepromRun(console, 0, Block0ImageAddress, 2, header);
    console.SetWordObserver(std::move(outer));
    if (!read) return false;
  }
  const ImageWordCounts stored = StoredImageWords(header[0], header[1]);
  // Each image is backed up as far as the longer of stored and incoming, then capped: stored 20
  // words and incoming 30 give 30.
  const std::size_t words0 = std::min(std::max(incoming.Block0, stored.Block0), kMaxBlock0Words);
  const std::size_t words1 = std::min(std::max(incoming.Block1, stored.Block1), kMaxBlock1Words);
  const std::size_t words2 = std::min(std::max(incoming.Block2, stored.Block2), kMaxChainWords);

  // The total is known before the first counted word: 10 words below address 40 plus the three
  // image sizes.
  ProgressPhase phase(console, op, PhaseBackup, kBelowImage + words0 + words1 + words2);
  EepromRun run0{0, 0, {}};
  // Block 0 is always read from address 0, so the firmware identification is in the backup even
  // when words0 is 0.
  if (!ReadEepromRun(console, 0, 0, kBelowImage + words0, run0.Words)) return false;
  backup.Blocks.push_back(std::move(run0));
  if (words1 > 0) {
    EepromRun run{1, 0, {}};
    if (!ReadEepromRun(console, 1, 0, words1, run.Words)) return false;
    backup.Blocks.push_back(std::move(run));
  }
  if (words2 > 0) {
    EepromRun run{2, 0, {}};
    if (!ReadEepromRun(console, 2, 0, words2, run.Words)) return false;
    backup.Blocks.push_back(std::move(run));
  }
  return console.SendAndExpect("exit", kTop);
}

bool BackupWholeEeprom(const SharedState& state, Console& console, Operator& op, const LocalDateTime& now,
                       EepromBackup& backup, ControllerReads* reads) {
  backup = BackupHeader(state, now);
  ControllerReads own;
  // Without `reads` the words go into a local store that ends with the call; with it, every word
  // read stays for the rest of the operation.
  EepromWords& words = (reads ? *reads : own).Words;
  if (!EnterEepromConsole(console)) return false;
  constexpr auto kWords = static_cast<std::size_t>(BackupBlockCount * EepromBlockWords);
  ProgressPhase phase(console, op, PhaseBackup, kWords);
  // Words already held count as done up front, capped at the 8 * 64 = 512-word total.
  phase.Advance(std::min(words.Size(), kWords));
  // Connect's words are not read again.
  for (int block = 0; block < BackupBlockCount; ++block)
    if (!ReadMissingWords(console, words, block, 0, EepromBlockWords)) return false;
  for (int block = 0; block < BackupBlockCount; ++block)
    backup.Blocks.push_back({block, 0, *words.Stretch(block, 0, EepromBlockWords)});
  return console.SendAndExpect("exit", kTop);
}

std::string RackDifference::Message() const {
  return "The rack differs from the backup's in slot " + std::to_string(Slot) + ": the backup has " +
         SlotText(BackupHasSlot, InBackup) + ", the controller has " + SlotText(FoundHasSlot, Found);
}

std::optional<RackDifference> FirstRackDifference(const EepromBackup& backup, const SharedState& state) {
  const int found = std::min<int>(state.Rack.SlotCount, MaxSlots);
  // A backup may list fewer names than its slot count; slots past the list compare as "".
  const int backupSlots = std::min<int>(backup.SlotCount, static_cast<int>(backup.Slots.size()));
  // Walks up to the larger slot count: a backup of 3 slots and a rack of 2 that agree on slots 0
  // and 1 stop at slot 2, with BackupHasSlot true and FoundHasSlot false.
  for (int s = 0; s < std::max(found, backup.SlotCount); ++s) {
    RackDifference difference;
    difference.Slot = s;
    difference.BackupHasSlot = s < backup.SlotCount;
    difference.FoundHasSlot = s < found;
    if (s < backupSlots) difference.InBackup = backup.Slots[static_cast<std::size_t>(s)];
    if (difference.FoundHasSlot) difference.Found = state.Rack.SlotTable[s].ModelName;
    if (difference.BackupHasSlot != difference.FoundHasSlot || difference.InBackup != difference.Found)
      return difference;
  }
  return std::nullopt;
}

std::string EepromCheck::Message() const {
  switch (Result) {
    case Status::Ok:
      return {};
    case Status::Timeout:
      return "Timeout";
    case Status::Mismatch:
      return "EEPROM verify failed at block " + std::to_string(Block) + ", address " +
             std::to_string(Address) + ": wrote " + std::to_string(Wrote) + ", read " + std::to_string(Read);
  }
  return {};
}

EepromCheck VerifyEepromRuns(Console& console, Operator& op, const std::vector<EepromRun>& runs) {
  ProgressPhase phase(console, op, PhaseReadBack, TotalWords(runs));
  // -1 matches no block, so the first word selects its block; after that, "block N" is sent only
  // when a word's place moves to another block, within a run or between runs.
  int selected = -1;
  for (const auto& run : runs) {
    for (std::size_t i = 0; i < run.Words.size(); ++i) {
      const WordPlace place = PlaceOf(run, i);
      if (place.Block != selected) {
        if (!console.SendAndExpect("block " + std::to_string(place.Block), kEepromPrompt))
          return {EepromCheck::Status::Timeout};
        selected = place.Block;
      }
      // A word that reads back as written is proven: the line does not make
      // the one right value out of a wrong one. One that differs is read
      // again before it counts, so a reply damaged on its way fails nothing.
      std::uint32_t read = 0;
      if (!ReadLong(console, place.Address, read)) return {EepromCheck::Status::Timeout};
      if (read != run.Words[i] && !ReadLongAgreed(console, place.Block, place.Address, read))
        return {EepromCheck::Status::Timeout};
      console.WordMoved();
      if (read != run.Words[i]) return {EepromCheck::Status::Mismatch, place.Block, place.Address, run.Words[i], read};
    }
  }
  return {};
}

std::vector<EepromRun> ImageRuns(const std::vector<std::uint32_t>& block0, std::size_t block0Words,
                                 const std::vector<std::uint32_t>& block1, std::size_t block1Words,
                                 const std::vector<std::uint32_t>& block2, std::size_t block2Words) {
  const auto run = [](int block, int address, const std::vector<std::uint32_t>& image, std::size_t words) {
    EepromRun r{block, address, image};
    // resize pads a shorter image with zeros and cuts a longer one: an image of 3 words with a
    // count of 5 gives those 3 words, then 2 zeros.
    r.Words.resize(words, 0);  // the writer pads a short image with zeros
    return r;
  };
  std::vector<EepromRun> runs;
  if (block0Words > 0) runs.push_back(run(0, Block0ImageAddress, block0, block0Words));
  if (block1Words > 0) runs.push_back(run(1, 0, block1, block1Words));
  if (block2Words > 0) runs.push_back(run(2, 0, block2, block2Words));
  return runs;
}

std::vector<EepromRun> RestorableRuns(const EepromBackup& backup) {
  std::vector<EepromRun> runs;
  for (const auto& run : backup.Blocks) {
    if (run.Block == 0 && run.Address < Block0ImageAddress) {
      // A run from address 0 skips (40 - 0) / 4 = 10 words; one with no more words than that has
      // nothing from address 40 on and is dropped.
      const auto skip = static_cast<std::size_t>((Block0ImageAddress - run.Address) / 4);
      if (run.Words.size() <= skip) continue;
      runs.push_back(
          {0, Block0ImageAddress, {run.Words.begin() + static_cast<std::ptrdiff_t>(skip), run.Words.end()}});
      continue;
    }
    if (!run.Words.empty()) runs.push_back(run);
  }
  return runs;
}

}  // namespace fieldset
