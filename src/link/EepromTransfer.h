#pragma once
// Moving 32-bit words through the console's long editor. The editor shows
// "Long(A)=", the stored value and "-->"; a decimal line stores a long and
// shows the next address. A block is 256 bytes. What the editor does after
// storing at address 252 is the controller's own: it may close ("[EEPROM:]"),
// go on to "Long(256)=" or wrap round to "Long(0)=" of the same block.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "link/Console.h"
#include "link/EepromBackup.h"
#include "link/Operator.h"

namespace fieldset {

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
// A "." the line turns into a number would be stored by the editor: when the
// editor shows that it took one (its prompt instead of "[EEPROM:]", or an echo
// that is a number), the long read is typed back at its address, read back,
// and the repair noted on the console (Console::Repairs).
bool ReadLong(Console& console, int address, std::uint32_t& value);

// Tells the person what the program put right on the controller since
// the console's Repairs() held `from` entries (one message, each repair in
// its detail); nothing when there was none.
void TellRepairs(Operator& op, const Console& console, std::size_t from);

// Closes the long editor, which stands at `address` showing `shown`, with
// ".". Where the line turned the "." into a number the controller stored it
// there: `shown` is typed back, read back, and the repair noted.
bool CloseEditor(Console& console, int address, std::uint32_t shown);

// Where the editor stands after a reply that ends in its prompt: the
// address of the last "Long(A)=" label and the long shown after it.
struct EditorPosition {
  int Address = 0;
  std::uint32_t Shown = 0;
};
std::optional<EditorPosition> EditorShows(std::string_view reply);

// ReadLong until two readings agree: a third decides between two that
// differ, and when no two of three agree the read fails ("the line is
// unreliable: block B, address A read as X, Y and Z"). What a write relies on
// or a backup records is read this way. `block` names the selected block in
// that text.
bool ReadLongAgreed(Console& console, int block, int address, std::uint32_t& value);

// Answers the editor's prompt at address 252, the last long of a block, with
// `word`. Controllers differ in what follows: the editor closes with
// "[EEPROM:]", or it shows another long and its prompt (the next block's
// first address, or address 0 of the same block). `editorOpen` tells which;
// at an open prompt the next command must not be a value.
bool StoreLastLongOfBlock(Console& console, std::uint32_t word, bool& editorOpen);

// The failure after every word of a configuration, the marker included, was
// sent but before the controller could confirm the marker by a read-back.
inline constexpr const char* UnverifiedWriteMessage =
    "Timeout after the whole configuration was written; it is not verified. Connect to check it.";

// A write the person stopped between two words (Ctrl-C at fieldset-cli).
inline constexpr const char* InterruptedMessage = "Interrupted";

// How a write of words into the EEPROM ended.
struct ImageWriteResult {
  enum class Status {
    // Every word stored and read back alike, the marker last.
    Written,
    // The controller held every word already (but the incidental ones):
    // nothing was stored.
    AlreadyHeld,
    // An exchange failed before every word was stored and proven: the
    // header reads as erased (or as it was, when nothing had been stored
    // yet; Stored tells). "Timeout".
    Timeout,
    // Every word was sent, the marker last, but the line failed before the
    // write could be read back: the controller may hold all of it.
    Unverified,
    // The person stopped the write between two words (Stored tells whether
    // any went in); the editor and the EEPROM sub-console were left.
    Stopped,
    // A word read back (twice alike) differs from the word written, also
    // after it was stored again (Check says where); the marker was set back
    // to 0 so the image is not taken as valid.
    Mismatch,
  };
  ImageWriteResult() = default;
  ImageWriteResult(Status result, EepromCheck check = {}) : Result(result), Check(check) {}
  Status Result = Status::Written;
  EepromCheck Check;
  // Value lines sent to the editor: 0 means the EEPROM holds what it held.
  std::size_t Stored = 0;
  bool Ok() const { return Result == Status::Written || Result == Status::AlreadyHeld; }
  std::string Message() const;
};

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
