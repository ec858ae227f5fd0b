/*
 * Keeps the EEPROM words one operation has read, each under one integer key (block times 64 plus
 * address over 4). In that key the map's order is place order, and consecutive places have
 * consecutive keys. Apply and Stretch step through keys by plain addition, which carries a run
 * over a block end. Runs groups the map back into runs but breaks at the start of blocks 1 and 2.
 * ReadMissingWords reads only the stretches the map lacks, through ReadEepromRun, and stores them
 * with Apply.
 */
#include "link/ControllerReads.h"

namespace fieldset {

std::optional<std::uint32_t> EepromWords::At(int block, int address) const {
  const auto found = words_.find(Key(block, address));
  if (found == words_.end()) return std::nullopt;
  return found->second;
}

void EepromWords::Set(int block, int address, std::uint32_t word) {
  words_[Key(block, address)] = word;
}

void EepromWords::Apply(const std::vector<EepromRun>& runs) {
  for (const EepromRun& run : runs) {
    // Key arithmetic carries a run into the next block: block 0 address 252 is key 63, so the
    // run's next word lands at key 64, block 1 address 0.
    const int first = Key(run.Block, run.Address);
    for (std::size_t k = 0; k < run.Words.size(); ++k) words_[first + static_cast<int>(k)] = run.Words[k];
  }
}

std::optional<std::vector<std::uint32_t>> EepromWords::Stretch(int block, int address,
                                                               std::size_t count) const {
  std::vector<std::uint32_t> words;
  const int first = Key(block, address);
  for (std::size_t k = 0; k < count; ++k) {
    const auto found = words_.find(first + static_cast<int>(k));
    if (found == words_.end()) return std::nullopt;
    words.push_back(found->second);
  }
  return words;
}

std::vector<EepromRun> EepromWords::Runs() const {
  std::vector<EepromRun> runs;
  int next = -1;
  for (const auto& [key, word] : words_) {
    // Block 0 and block 1 hold one image each: a run never goes on from
    // one into the next. The chain from block 2 does.
    const bool continues = key == next && !(key == EepromBlockWords || key == 2 * EepromBlockWords);
    // The place comes back from the key: key 70 gives block 70 / 64 = 1, address (70 % 64) * 4 =
    // 24.
    if (!continues) runs.push_back({key / EepromBlockWords, (key % EepromBlockWords) * 4, {}});
    runs.back().Words.push_back(word);
    next = key + 1;
  }
  return runs;
}

bool ReadMissingWords(Console& console, EepromWords& words, int block, int address, std::size_t count) {
  // Stretches of places not held yet, each read in one run.
  std::size_t k = 0;
  // Places are walked by byte offset from `address`: address 248 with count 3 gives offsets 248,
  // 252 and 256, the last being block + 1, address 0.
  while (k < count) {
    const long long offset = address + 4LL * static_cast<long long>(k);
    const int b = block + static_cast<int>(offset / EepromBlockBytes);
    const int a = static_cast<int>(offset % EepromBlockBytes);
    if (words.Has(b, a)) {
      ++k;
      continue;
    }
    std::size_t missing = 1;
    while (k + missing < count) {
      const long long o = address + 4LL * static_cast<long long>(k + missing);
      if (words.Has(block + static_cast<int>(o / EepromBlockBytes), static_cast<int>(o % EepromBlockBytes)))
        break;
      ++missing;
    }
    std::vector<std::uint32_t> read;
    // `read` starts empty, so a short result means the run failed; that stretch is not stored, but
    // stretches stored before stay in `words`.
    if (!ReadEepromRun(console, b, a, missing, read) || read.size() < missing) return false;
    words.Apply({EepromRun{b, a, {read.begin(), read.begin() + static_cast<std::ptrdiff_t>(missing)}}});
    k += missing;
  }
  return true;
}

}  // namespace fieldset
