#pragma once
// The one way words go into the EEPROM: every write (both finishes, Write
// Rack, Restore, Reset EEPROM) hands its words, each at its place, to
// WriteWords with what the controller was read to hold there.
//
// Only the words that differ are stored: the editor is opened with "el A" at
// the first of each stretch of them and closed with "." after it, and the
// last long of a block is stored on its own, whatever the editor does there.
// The image marker (block 0, address 40) goes in as 0 first and gets its
// value last, after every other word has read back as written: a write cut
// short leaves a header that reads as erased, never one that vouches for
// half-old contents. A word that reads back wrong is read again before it
// counts; one the controller truly holds wrong is stored once more.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/Console.h"
#include "link/ControllerReads.h"
#include "link/EepromBackup.h"
#include "link/EepromTransfer.h"
#include "link/Operator.h"

namespace fieldset {

struct WordWriteOptions {
  // The progress phase of the stores ("Write", "Restore", "Reset EEPROM").
  std::string Phase = "Write";
  // Places whose difference alone is no reason to write: the date and time a
  // finish stamps into its image. Written with the rest when anything else
  // differs.
  std::vector<EepromRun> Incidental;
  // The console is at the EEPROM sub-console already (not at its top level).
  bool InEeprom = false;
};

// Stores `runs` over what `held` says the controller holds (a place `held`
// does not hold counts as different), from the console's top level, and
// leaves it there. AlreadyHeld, with nothing sent, when no word differs but
// the incidental ones.
ImageWriteResult WriteWords(Console& console, Operator& op, const std::vector<EepromRun>& runs, const EepromWords& held,
                            const WordWriteOptions& options = {});

// Every word of the three images, as a finish writes them: block 0 from
// address 40, block 1 from 0, the chain from block 2, each at its word count
// (a short image padded with zeros). From the EEPROM sub-console.
ImageWriteResult WriteAndVerifyImages(Console& console, Operator& op, const std::vector<std::uint32_t>& block0,
                                      std::size_t block0Words, const std::vector<std::uint32_t>& block1,
                                      std::size_t block1Words, const std::vector<std::uint32_t>& block2,
                                      std::size_t block2Words);

// Every word of the backup's runs (RestorableRuns) written back as WriteWords
// does, the marker last; the console may be anywhere and is left at the top
// level. Progress phases "Restore" and "Read-back".
EepromCheck RestoreEepromBackup(Console& console, Operator& op, const EepromBackup& backup);

}  // namespace fieldset
