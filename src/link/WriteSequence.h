#pragma once
// The one road every write to the controller takes (both finishes, Write
// Rack, Restore and Reset EEPROM): open the port, read what the write will
// replace, put the change list from that read to the person, keep the read
// as the backup, write, read every word back. The read is taken once and
// serves three jobs: the backup, the "before" side of the change list, and
// the check that this is still the controller the last Connect read.
//
// What differs between the operations is in their WriteSteps: the words
// they leave, how they store them, and which rack they accept.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "link/ChangeQuestion.h"
#include "link/ControllerReads.h"
#include "link/EepromBackup.h"
#include "link/EepromTransfer.h"
#include "link/FinishRequest.h"
#include "link/Operator.h"

namespace fieldset {

// What a rack check decides about the controller found.
struct RackVerdict {
  enum class Kind { Accept, Refuse, Declined };
  Kind Result = Kind::Accept;
  // Refuse: the message (shown, status "The rack is not written" or the
  // operation's own).
  std::string Message;
  static RackVerdict Accept() { return {}; }
};

struct WriteSteps {
  // The application the controller's switches are read for.
  Application App = Application::CANopen;
  // Every word the write leaves in the EEPROM, at its place, with the value
  // it will have at the end (the image marker included).
  std::vector<EepromRun> Incoming;
  // Read the stored images at the sizes their header gives as well (the
  // change list needs what is stored beyond what is written).
  bool ReadStoredImages = true;
  // The controller found (the fresh read's identity, on the operation's
  // scratch state): accept, refuse with a message, or declined by the person.
  std::function<RackVerdict(const ControllerIdentity&)> CheckRack;
  // The same once what the write replaces has been read, for a check that
  // needs the stored configuration too (Restore: the application a backup
  // was made under against the one the controller holds).
  std::function<RackVerdict(const ControllerReads&)> CheckStored;
  // Places of `Incoming` whose difference alone is no reason to write (the
  // date a finish stamps into its image).
  std::vector<EepromRun> Incidental;
  // The progress phase of the stores.
  std::string Phase = "Write";
  // What the person is told when every word went in but the line failed
  // before the write was proven.
  std::string UnverifiedText = UnverifiedWriteMessage;
  // What the person is told when the controller held every word already.
  std::string AlreadyHeldText = "The controller already holds this configuration";
  // Status line while the words go in ("Restoring EEPROM"); empty: unchanged.
  std::string WritingStatus;
  // Once the person has said "Write", the front end is told the controller is
  // taken (Operator::OperationStarted: the main window clears the rack it
  // shows): Reset and Restore, whose Connect shows it again. A finish leaves
  // the windows as they are.
  // The write erases the stored configuration (Reset EEPROM): the person is
  // asked with ConfirmErase.
  bool Erases = false;
  bool Announce = false;
};

struct WriteContext {
  std::uint8_t PortNumber = 0;
  LocalDateTime Now;
  // Saves the read as the backup; null: no backup.
  SaveBackupFunction SaveBackup;
  // The change list for the person; null: no question.
  DescribeChangesFunction DescribeChanges;
  // What this operation has read already (fieldset-cli's write and Write
  // Rack connect first): never read again. Null: everything is read afresh.
  ControllerReads* Reads = nullptr;
};

enum class WriteOutcome {
  NotStarted,  // busy, or the port could not be opened: nothing sent
  Failed,      // reported to the person; the EEPROM may be partly written
  Declined,    // the person declined the rack found: nothing written
  Cancelled,   // the person cancelled at the change list: nothing written
  Written,     // every word stored and read back alike
};

struct WriteSequenceResult {
  WriteOutcome Outcome = WriteOutcome::NotStarted;
  // What the operation read, then what it wrote over it: what the
  // controller now holds, word for word, where the operation went.
  ControllerReads Reads;
  // The backup saved before the first word was written, when one was.
  std::optional<std::filesystem::path> Backup;
  // Failed after a word was stored, before the whole write was: the EEPROM
  // may be partly written (Failed only).
  bool PartlyWritten = false;
  // Failed after every word was stored, before they were proven (Failed only).
  bool Unverified = false;
  // Written with nothing stored: the controller held every word already.
  bool AlreadyHeld = false;
  // What the program put right on the controller after the line damaged
  // it (Console::Repairs), told to the person with the outcome.
  std::vector<std::string> Repairs;
};

// How the note on a controller changed since Connect starts; it heads the
// change list and is no change itself.
inline constexpr const char* ChangedSinceConnectStart = "The controller changed since Connect: ";

// "The controller changed since Connect: node 5 → 7, the stored
// configuration", or "" when the fresh read agrees with what the state's
// Connect read (or there was no Connect to compare with).
std::string ChangedSinceConnect(const SharedState& state, const ControllerReads& fresh);

// The finishes' rack check: the controller must hold the modules the last
// Connect found, since the configuration was made for them.
RackVerdict SameRackAsConnect(const SharedState& state, const ControllerIdentity& found);

// A finish's steps for images built into `built` (a copy of the state): the
// three images at their sizes, written and proven from the EEPROM
// sub-console, the marker last.
WriteSteps ImageWriteSteps(const SharedState& built, Application application);

// The finish's outcome for the sequence's.
FinishResult FinishResultOf(WriteOutcome outcome);

// Opens the port, reads, asks, backs up, writes and reads back, as above.
// The state's Busy is set while it runs; the port is closed at its end. A
// failure is reported to the person; a write cut short says what it left
// behind and how to put the backup back.
WriteSequenceResult RunWriteSequence(SharedState& state, Console& console, Operator& op, const WriteSteps& steps,
                                     const WriteContext& context);

// The text that tells the person what a write cut short left behind: the
// controller may start without its stored configuration; the backup by
// path, and how to put it back.
std::string PartWrittenDetail(const std::optional<std::filesystem::path>& backup);

}  // namespace fieldset
