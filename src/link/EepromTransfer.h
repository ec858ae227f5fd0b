#pragma once
// Moving 32-bit words through the console's long editor. The editor shows
// "Long(A)=", the stored value and "-->"; a decimal line stores a long and
// shows the next address. A block is 256 bytes. What the editor does after
// storing at address 252 is the controller's own: it may close ("[EEPROM:]"),
// go on to "Long(256)=" or wrap round to "Long(0)=" of the same block.

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "link/Console.h"
#include "link/EepromBackup.h"
#include "link/Operator.h"

namespace fieldset {

enum class TransferDirection { Read, Write };

// "exit", ".", "exit", "use eeprom": from wherever the console was, into the
// EEPROM sub-console. The answers to the first two are ignored (they only
// leave a level the console may be at); the last two must succeed.
bool EnterEepromConsole(Console& console);

// Reads the long at `address` of the selected block and stores nothing:
// "el A", the value the editor shows between "Long(A)=" and "-->", then "."
// to close the editor ("[EEPROM:]"). Reading by answering the editor would
// store every value typed back, so a digit changed on the line in either
// direction would be written. A value that is not signed decimal digits (a
// reply damaged on the line) fails the read.
bool ReadLong(Console& console, int address, std::uint32_t& value);

// Writing: opens the editor at `startAddress` of the selected block, answers
// it with `count` words, then closes it with ".". Reading: `count` longs of
// the selected block from `startAddress` on, each with ReadLong, into
// `words` (replaced). WordMoved for every word stored or read.
bool TransferEditorRun(Console& console, int startAddress, std::size_t count,
                       std::vector<std::uint32_t>& words, TransferDirection direction);

// "block N", then TransferEditorRun.
bool TransferWords(Console& console, int block, int startAddress, std::size_t count,
                   std::vector<std::uint32_t>& words, TransferDirection direction);

// Answers the editor's prompt at address 252, the last long of a block, with
// `word`. Controllers differ in what follows: the editor closes with
// "[EEPROM:]", or it shows another long and its prompt (the next block's
// first address, or address 0 of the same block). `editorOpen` tells which;
// at an open prompt the next command must not be a value.
bool StoreLastLongOfBlock(Console& console, std::uint32_t word, bool& editorOpen);

// `count` words from block 2 (address 0) on, across as many blocks as they
// need (64 longs each), block 2, 3 and on. Reading
// selects each block with "block N" at "[EEPROM:]" and reads every long
// with ReadLong.
bool TransferBlockChain(Console& console, std::size_t count, std::vector<std::uint32_t>& words,
                        TransferDirection direction);

// The failure after every word of a configuration, the marker included, was
// sent but before the controller could confirm the marker by a read-back.
inline constexpr const char* UnverifiedWriteMessage =
    "Timeout after the whole configuration was written; it is not verified. Connect to check it.";

// How a verified write of the configuration images ended.
struct ImageWriteResult {
  enum class Status {
    // Every word stored and read back alike, the marker last.
    Written,
    // An exchange failed before the marker was sent: the header reads as
    // erased (or as it was, when nothing had been stored yet). "Timeout".
    Timeout,
    // The marker was sent, but the line failed before it could be read
    // back: the controller may hold the whole new configuration.
    Unverified,
    // A word read back differs from the word written (Check says where);
    // the marker was set back to 0 so the image is not taken as valid.
    Mismatch,
  };
  ImageWriteResult() = default;
  ImageWriteResult(Status result, EepromCheck check = {}) : Result(result), Check(check) {}
  Status Result = Status::Written;
  EepromCheck Check;
  bool Ok() const { return Result == Status::Written; }
  std::string Message() const;
};

// Stores a whole configuration from the EEPROM sub-console: `block0` from
// address 40 of block 0, `block1` from address 0 of block 1, and `block2` as a
// chain from block 2. The first word of block 0 (the image marker) goes in as
// 0 and gets its value last, so until every other word is stored the header
// reads as erased: a write cut short leaves an image Connect refuses as a
// whole, never one whose header vouches for half-old contents. Then it proves
// the write: with the marker still 0 every word written is
// read back and compared; only then is the marker stored, and it is read
// back in turn. Leaves with "exit" to the top level. Once the marker has
// read back, a line lost on the last lines no longer matters: the
// controller holds the configuration. Progress phases "Write" and
// "Read-back".
ImageWriteResult WriteAndVerifyImages(Console& console, Operator& op, std::vector<std::uint32_t> block0,
                                      std::size_t block0Words, std::vector<std::uint32_t> block1,
                                      std::size_t block1Words, std::vector<std::uint32_t> block2,
                                      std::size_t block2Words);

// WriteAndVerifyImages for the shared state's images at their sizes.
ImageWriteResult WriteAndVerifyStateImages(const SharedState& state, Console& console, Operator& op,
                                           const std::vector<std::uint32_t>& block2);

// Tells the person why a write failed: "Timeout", the unverified text, or
// the verify failure (title "Error"); the status line says the same.
void ReportImageWriteFailure(Operator& op, const ImageWriteResult& result);

// Stores 0 at the image marker (block 0, address 40), from the EEPROM
// sub-console with no editor open. Best effort: the line may be gone.
bool ClearImageMarker(Console& console);

// After a successful write the EEPROM holds the images just written: they
// are the stored configuration from now on, dated `now`.
void RecordStoredConfiguration(SharedState& state, const LocalDateTime& now);

}  // namespace fieldset
