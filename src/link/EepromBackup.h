#pragma once
// A way back from a write: the EEPROM words an operation is about to
// overwrite, read before it does, with the rack they belonged to; and the
// way to put them back and make sure they arrived.
//
// A run is a stretch of words from one byte address of one block. Word k of
// a run lies at byte offset Address + 4k from the start of Block; a run that
// reaches the end of its block goes on at address 0 of the next, as the
// block-2 chain does. Blocks 0 and 1 hold one image each; the chain from
// block 2 ends with block 7.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/SharedState.h"
#include "link/Console.h"
#include "link/Operator.h"

namespace fieldset {

inline constexpr int EepromBlockBytes = 256;
inline constexpr int EepromBlockWords = EepromBlockBytes / 4;
// Blocks 0 and 1, and the chain from block 2 up to and including block 7.
inline constexpr int BackupBlockCount = 8;
// Block 0 below this address holds the firmware identification: it is kept
// in a backup for the record but never written back.
inline constexpr int Block0ImageAddress = 40;

struct EepromRun {
  int Block = 0;
  int Address = 0;
  std::vector<std::uint32_t> Words;
  friend bool operator==(const EepromRun&, const EepromRun&) = default;
};

struct EepromBackup {
  LocalDateTime Created;
  // The application selected when the rack was read (it decides how the
  // node-ID switches read).
  Application App = Application::CANopen;
  int NodeId = 0;
  int BaudCode = 0;
  std::string Firmware;  // FirmwareText: "1.02---2007/11/05"
  int SlotCount = 0;
  std::vector<std::string> Slots;  // model name per slot, "" for none
  std::vector<EepromRun> Blocks;
};

// What the front end reports after saving a backup it was handed.
struct BackupSaveResult {
  bool Ok = false;
  // Where the backup went (or was to go).
  std::filesystem::path Path;
  // Empty on success; otherwise names the path and the reason, ready to show.
  std::string Error;
};

// Saves a backup before a write (the front end's file and folder). Null: no
// backup is taken, as offline and in tests.
using SaveBackupFunction = std::function<BackupSaveResult(const EepromBackup&)>;

// How many words an operation writes: block 0 from address 40, block 1 from
// address 0, the chain from block 2.
struct ImageWordCounts {
  std::size_t Block0 = 0;
  std::size_t Block1 = 0;
  std::size_t Block2 = 0;
};

// The sizes the stored header (words 0 and 1 of the block-0 image) gives for
// the three images, cut to what the blocks can hold.
ImageWordCounts StoredImageWords(std::uint32_t word0, std::uint32_t word1);

// A finish, once it has built its images into the state.
ImageWordCounts StateImageWordCounts(const SharedState& state);
// Reset EEPROM with the slot count it knows.
ImageWordCounts ResetEepromWordCounts(std::uint8_t slotCount);

// The rack the state holds (Connect's result), dated `now`, no words yet.
EepromBackup BackupHeader(const SharedState& state, const LocalDateTime& now);

// Before a write of `incoming` words: reads block 0 from address 0, block 1
// and the chain, each as long as the larger of the stored image (its sizes
// from the stored header) and the incoming one, into `backup` (header from
// the state). The port is open; the console may be anywhere and is left at
// the top level. Progress phase "Backup". False when an exchange failed
// ("Timeout"): nothing was written.
bool BackupBeforeWrite(const SharedState& state, Console& console, Operator& op, const ImageWordCounts& incoming,
                       const LocalDateTime& now, EepromBackup& backup);

// Blocks 0 to 7 whole (fieldset-cli backup). As BackupBeforeWrite otherwise.
// `reads`, when given, holds what this operation read before (Connect's
// words): those are not read again, and what is read is added.
struct ControllerReads;
bool BackupWholeEeprom(const SharedState& state, Console& console, Operator& op, const LocalDateTime& now,
                       EepromBackup& backup, ControllerReads* reads = nullptr);

// The first slot where the rack found (`state`, after Connect) differs from
// the backup's. Slots past a rack's slot count count as "no slot".
struct RackDifference {
  int Slot = 0;
  std::string InBackup;  // model name, "" for an empty slot
  std::string Found;
  bool BackupHasSlot = true;
  bool FoundHasSlot = true;
  std::string Message() const;
};
std::optional<RackDifference> FirstRackDifference(const EepromBackup& backup, const SharedState& state);

// The result of writing or checking words.
struct EepromCheck {
  enum class Status {
    Ok,
    Timeout,   // an exchange failed: "Timeout"
    Mismatch,  // a word read back differs from the word written
  };
  Status Result = Status::Ok;
  int Block = 0;
  int Address = 0;
  std::uint32_t Wrote = 0;
  std::uint32_t Read = 0;
  bool Ok() const { return Result == Status::Ok; }
  // "Timeout", or "EEPROM verify failed at block B, address A: wrote X, read Y".
  std::string Message() const;
};

// Reads every word of `runs` back and compares it with what the run holds.
// The console is at the EEPROM sub-console and stays there. Progress phase
// "Read-back". Every long is read with "el A" and ".", so a check stores
// nothing.
EepromCheck VerifyEepromRuns(Console& console, Operator& op, const std::vector<EepromRun>& runs);

// The runs a write of these images covers: what WriteAndVerifyImages reads
// back with VerifyEepromRuns.
std::vector<EepromRun> ImageRuns(const std::vector<std::uint32_t>& block0, std::size_t block0Words,
                                 const std::vector<std::uint32_t>& block1, std::size_t block1Words,
                                 const std::vector<std::uint32_t>& block2, std::size_t block2Words);

// The runs RestoreEepromBackup writes: the backup's, block 0 cut to start at
// address 40.
std::vector<EepromRun> RestorableRuns(const EepromBackup& backup);

// Reads `count` words from `address` of `block` on, across block ends, into
// `words` (appended): "block N" at "[EEPROM:]" for each block, then every
// long with ReadLong ("el A", "."), so a read stores nothing. The console is
// at the EEPROM sub-console and stays there.
bool ReadEepromRun(Console& console, int block, int address, std::size_t count, std::vector<std::uint32_t>& words);

}  // namespace fieldset
