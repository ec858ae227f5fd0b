/*
 * Runs the one write path that every write operation shares. RunWriteSequence opens the port,
 * names the controller unless the caller's reads already do, and lets the steps judge the rack. It
 * then reads what will be replaced through FreshReader, which enters the EEPROM sub-console only
 * when a word is missing. Next it asks the person with the change list, saves that same read as
 * the backup, and hands the differing words to WriteWords. result.Reads gathers the read and is
 * shared by the checks, the change list, the backup and the write. Once OperationStarts has run,
 * every exit goes through `end`, which gathers repairs, closes the port and calls OperationEnds.
 */
#include "link/WriteSequence.h"

#include <algorithm>

#include "link/Block0Decode.h"
#include "link/Block0Image.h"
#include "link/Connect.h"
#include "link/OperationLog.h"
#include "link/OperationState.h"
#include "link/Progress.h"
#include "link/WordWriter.h"

namespace fieldset {

namespace {

// The prompt the console shows at its top level; Leave waits for it after "exit".
constexpr std::string_view kTop = "TRLCAN";
// The prompt the EEPROM sub-console shows; Need waits for it after "use eeprom" before its first
// read.
constexpr std::string_view kEeprom = "[EEPROM:]";
constexpr const char* kArrow = " \xE2\x86\x92 ";  // →

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  // The separator goes only between parts, so an empty list gives "" and one part gives just that
  // part.
  for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// True when every word `fresh` holds from `address` of `block` on agrees
// with `known` (words it does not hold are not compared).
bool Agrees(const EepromWords& fresh, int block, int address, const std::vector<std::uint32_t>& known,
            std::size_t count) {
  // An image vector shorter than its stated size is compared only as far as it goes, so the loop
  // never indexes past `known`.
  count = std::min(count, known.size());
  for (std::size_t k = 0; k < count; ++k) {
    // Byte offset from the start of `block`; a word whose offset reaches EepromBlockBytes lands in
    // the next block, at offset % EepromBlockBytes.
    const long long offset = address + 4LL * static_cast<long long>(k);
    const auto word = fresh.At(block + static_cast<int>(offset / EepromBlockBytes),
                               static_cast<int>(offset % EepromBlockBytes));
    // A place the read does not hold is skipped, so only a held word that differs makes the result
    // false.
    if (word && *word != known[k]) return false;
  }
  return true;
}

std::size_t WordsOf(std::int32_t bytes) {
  // A zero or negative size gives no words; a size that is not a multiple of 4 rounds down, e.g.
  // 10 bytes gives 2 words.
  return bytes > 0 ? static_cast<std::size_t>(bytes / 4) : 0;
}

// The firmware text the fresh read's words 0 and 4 of block 0 give.
std::string FreshFirmware(const EepromWords& words) {
  // A scratch state keeps the decode away from the caller's state; a word the read lacks decodes
  // as 0.
  SharedState scratch;
  DecodeFirmwareWords(scratch, words.At(0, 0).value_or(0), words.At(0, 4).value_or(0));
  return FirmwareText(scratch);
}

// Reads through the EEPROM sub-console, entered from the top level on first
// need and left again at the end.
class FreshReader {
 public:
  FreshReader(Console& console, EepromWords& words) : console_(console), words_(words) {}
  bool Need(int block, int address, std::size_t count) {
    // Nothing is sent when count is zero or Stretch reports the stretch as already held, so words
    // read earlier are never read twice.
    if (count == 0 || words_.Stretch(block, address, count)) return true;
    // The sub-console is entered once; later calls read from it directly, and a failed entry ends
    // the read with false.
    if (!entered_) {
      if (!console_.SendAndExpect("use eeprom", kEeprom)) return false;
      entered_ = true;
    }
    return ReadMissingWords(console_, words_, block, address, count);
  }
  // True without sending when the sub-console was never entered, so the console is always left at
  // its top level on success.
  bool Leave() { return !entered_ || console_.SendAndExpect("exit", kTop); }

 private:
  Console& console_;
  EepromWords& words_;
  bool entered_ = false;
};

// Places among `runs` and the stored images that `words` does not hold yet.
std::size_t MissingCount(const EepromWords& words, int block, int address, std::size_t count) {
  // Counts only the words still to be read, so the progress total matches the reads that will
  // actually be sent.
  std::size_t missing = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const long long offset = address + 4LL * static_cast<long long>(k);
    if (!words.Has(block + static_cast<int>(offset / EepromBlockBytes),
                   static_cast<int>(offset % EepromBlockBytes)))
      ++missing;
  }
  return missing;
}

// What the write will replace: the firmware's identification (it names the
// controller in the backup), the stored header, every place the write
// stores, and (for the change list) the stored images at their own sizes.
bool ReadWhatIsReplaced(Console& console, Operator& op, const WriteSteps& steps, ControllerReads& reads) {
  // Words are added into reads.Words in place, so the caller's ControllerReads ends up holding
  // everything read.
  EepromWords& words = reads.Words;
  FreshReader reader(console, words);
  const ControllerIdentity& who = *reads.Identity;
  // The header's own two words first: their sizes say how long the stored
  // images are, so the phase knows its total before its first word.
  {
    // No observer watches these first reads; the outer one is put back right after, before the
    // phase below exists.
    auto outer = console.SetWordObserver({});
    // Words 0 and 4 of block 0 give the firmware text, and the two words at Block0ImageAddress are
    // the header sizes; if the first read fails, the second is never tried.
    const bool read = reader.Need(0, 0, 2) && reader.Need(0, Block0ImageAddress, 2);
    console.SetWordObserver(std::move(outer));
    if (!read) return false;
  }
  struct Place {
    int Block;
    int Address;
    std::size_t Count;
  };
  std::vector<Place> places;
  // Three extra places are reserved for the stored block-0, block-1 and block-2 images.
  places.reserve(steps.Incoming.size() + 3);
  for (const EepromRun& run : steps.Incoming) places.push_back({run.Block, run.Address, run.Words.size()});
  if (steps.ReadStoredImages) {
    // Both header words were read just above, so they are held whenever control reaches this
    // point.
    const ImageWordCounts stored =
        StoredImageWords(*words.At(0, Block0ImageAddress), *words.At(0, Block0ImageAddress + 4));
    // Block 0 is read at the larger of its stored size and the size the application's slot count
    // needs, so the change list sees every word the new image covers.
    const auto block0 = std::max<std::size_t>(
        stored.Block0, static_cast<std::size_t>(Block0WordCount(who.SlotCount, steps.App)));
    // Capped at the words from byte 40 to the end of block 0, so this read never runs into block
    // 1.
    places.push_back({0, Block0ImageAddress, std::min<std::size_t>(block0, (EepromBlockBytes - 40) / 4)});
    places.push_back({1, 0, stored.Block1});
    places.push_back({2, 0, stored.Block2});
  }
  std::size_t total = 0;
  for (const Place& p : places) total += MissingCount(words, p.Block, p.Address, p.Count);
  // The phase is created with its total before the first read and lasts until return, so it covers
  // every read below.
  ProgressPhase phase(console, op, PhaseBackup, total);
  for (const Place& p : places)
    if (!reader.Need(p.Block, p.Address, p.Count)) return false;
  return reader.Leave();
}

// Blocks takes every run the read holds, so the backup keeps everything read, not only the words
// the write replaces.
EepromBackup BackupOfRead(const ControllerReads& reads, const LocalDateTime& now) {
  const ControllerIdentity& who = *reads.Identity;
  EepromBackup backup;
  backup.Created = now;
  backup.App = who.App;
  backup.NodeId = who.NodeId;
  backup.BaudCode = who.BaudCode;
  backup.Firmware = FreshFirmware(reads.Words);
  backup.SlotCount = who.SlotCount;
  backup.Slots = who.Models;
  backup.Blocks = reads.Words.Runs();
  return backup;
}

}  // namespace

std::string ChangedSinceConnect(const SharedState& state, const ControllerReads& fresh) {
  // Empty when there is no Connect rack to compare with, when working offline, or when the fresh
  // read named no controller.
  if (!state.Rack.RackKnown || state.Session.OfflineMode || !fresh.Identity) return {};
  const ControllerIdentity& who = *fresh.Identity;
  std::vector<std::string> what;
  // The node switches read alike only under the same application.
  if (who.App == state.Session.SelectedApplication) {
    if (who.NodeId != state.Rack.NodeId)
      what.push_back("node " + std::to_string(state.Rack.NodeId) + kArrow + std::to_string(who.NodeId));
    if (who.BaudCode != state.Rack.BaudCode)
      what.push_back("baud switch " + std::to_string(state.Rack.BaudCode) + kArrow + std::to_string(who.BaudCode));
  }
  std::vector<std::string> models;
  // Connect's names are taken for at most MaxSlots slots and compared as a whole list, so a
  // different slot count alone makes the rack differ.
  for (int s = 0; s < std::min<int>(state.Rack.SlotCount, MaxSlots); ++s)
    models.push_back(state.Rack.SlotTable[s].ModelName);
  if (who.SlotCount != state.Rack.SlotCount || who.Models != models) what.push_back("the rack");
  // The firmware is compared only when the read holds both of its words; otherwise a missing word
  // would decode as 0 and look like a change.
  if (fresh.Words.Has(0, 0) && fresh.Words.Has(0, 4) && FreshFirmware(fresh.Words) != FirmwareText(state))
    what.push_back("the firmware");
  // Block 0 is always compared; blocks 1 and 2 only when Connect found the stored images usable.
  bool image = !Agrees(fresh.Words, 0, Block0ImageAddress, state.Eeprom.Block0Image, state.Eeprom.Block0Image.size());
  if (state.Eeprom.Validity == ImageValidity::Usable) {
    image = image || !Agrees(fresh.Words, 1, 0, state.Eeprom.Block1Image, WordsOf(state.Eeprom.Block1Size)) ||
            !Agrees(fresh.Words, 2, 0, state.Eeprom.Block2ImageCopy, WordsOf(state.Eeprom.Block2Size));
  }
  if (image) what.push_back("the stored configuration");
  if (what.empty()) return {};
  // e.g. node 5 read as 7 plus a changed image gives the start text followed by "node 5 → 7, the
  // stored configuration".
  return ChangedSinceConnectStart + Join(what);
}

std::string PartWrittenDetail(const std::optional<std::filesystem::path>& backup) {
  std::string text =
      "The write stopped part-way: the controller may now start without its stored configuration.";
  if (!backup) return text + " No backup was taken before the write.";
  const std::string path = backup->string();
  return text + "\nThe EEPROM backup taken before the write: " + path +
         "\nTo put it back: Hardware > Restore EEPROM… (it opens with that file chosen), or\n"
         "fieldset-cli restore " +
         path + " --port DEVICE";
}

RackVerdict SameRackAsConnect(const SharedState& state, const ControllerIdentity& found) {
  if (!state.Rack.RackKnown) return RackVerdict::Accept();
  // Slots are walked up to the larger of the two counts: Connect read 4 and the controller has 6 →
  // slot 4 has no Connect slot and is refused as "no slot" against its module.
  const int slots = std::max<int>(std::min<int>(state.Rack.SlotCount, MaxSlots), found.SlotCount);
  for (int s = 0; s < slots; ++s) {
    const bool wasSlot = s < state.Rack.SlotCount;
    const bool isSlot = s < found.SlotCount;
    const std::string before = wasSlot ? state.Rack.SlotTable[s].ModelName : std::string{};
    // A model list shorter than the slot count leaves the name empty, which the message shows as
    // "no module".
    const std::string now = isSlot && static_cast<std::size_t>(s) < found.Models.size()
                                ? found.Models[static_cast<std::size_t>(s)]
                                : std::string{};
    // Only the first slot that differs is reported; the check refuses there and reads no further
    // slots.
    if (wasSlot == isSlot && before == now) continue;
    const auto text = [](bool hasSlot, const std::string& model) {
      return !hasSlot ? std::string("no slot") : model.empty() ? std::string("no module") : model;
    };
    RackVerdict verdict;
    verdict.Result = RackVerdict::Kind::Refuse;
    verdict.Message = "The rack differs from the one Connect read in slot " + std::to_string(s) +
                      ": Connect read " + text(wasSlot, before) + ", the controller has " + text(isSlot, now) +
                      ". Nothing was written; Connect again.";
    return verdict;
  }
  return RackVerdict::Accept();
}

WriteSteps ImageWriteSteps(const SharedState& built, Application application) {
  const std::size_t words0 = WordsOf(built.Eeprom.Block0Size);
  const std::size_t words1 = WordsOf(built.Eeprom.Block1Size);
  const std::size_t words2 = WordsOf(built.Eeprom.Block2Size);
  // A CANopen write takes Block2Image; any other application takes Block2ImageCopy.
  const std::vector<std::uint32_t>& block2 =
      application == Application::CANopen ? built.Eeprom.Block2Image : built.Eeprom.Block2ImageCopy;
  WriteSteps steps;
  steps.App = application;
  steps.Incoming = ImageRuns(built.Eeprom.Block0Image, words0, built.Eeprom.Block1Image, words1, block2, words2);
  // Words 3 and 4 of the block-0 image: the date and time it was built.
  steps.Incidental = {EepromRun{0, Block0ImageAddress + 12, {0, 0}}};
  return steps;
}

FinishResult FinishResultOf(WriteOutcome outcome) {
  switch (outcome) {
    case WriteOutcome::NotStarted:
      return FinishResult::NotStarted;
    case WriteOutcome::Cancelled:
      return FinishResult::Cancelled;
    case WriteOutcome::Written:
      return FinishResult::Done;
    case WriteOutcome::Failed:
    // A declined rack reports as a failed finish, the same as a failed write.
    case WriteOutcome::Declined:
      return FinishResult::Failed;
  }
  // Reached only by a value outside the listed enumerators.
  return FinishResult::Failed;
}

WriteSequenceResult RunWriteSequence(SharedState& state, Console& console, Operator& op, const WriteSteps& steps,
                                     const WriteContext& context) {
  SerialLink& link = console.link();
  WriteSequenceResult result;
  // A busy operation returns NotStarted without touching the port.
  if (state.Operation.Busy) return result;
  // Reads the caller supplies are copied in, so KnowsController below can skip naming the
  // controller again.
  if (context.Reads) result.Reads = *context.Reads;
  switch (OpenControllerPort(link, op, context.PortNumber)) {
    case OperationResult::Done:
      break;
    case OperationResult::Failed:
      result.Outcome = WriteOutcome::Failed;
      return result;
    case OperationResult::NotStarted:
    case OperationResult::Cancelled:
      // NotStarted and Cancelled leave Outcome at its default, NotStarted.
      return result;
  }
  OperationStarts(state);
  // Repairs made before this operation are left out; `end` reports only those from this index on.
  const std::size_t repairsBefore = console.Repairs().size();
  // Every exit after OperationStarts must go through here, or Busy stays set and the port stays
  // open.
  const auto end = [&](WriteOutcome outcome) {
    result.Repairs.assign(console.Repairs().begin() + static_cast<std::ptrdiff_t>(repairsBefore),
                          console.Repairs().end());
    TellRepairs(op, console, repairsBefore);
    if (link.IsOpen()) link.Close();
    OperationEnds(state);
    result.Outcome = outcome;
    return result;
  };
  const auto timeout = [&] {
    // Stopped by the person while reading: nothing was written either way.
    const std::string text = console.StopRequested() ? InterruptedMessage : "Timeout";
    op.SetStatus(text);
    op.ShowMessageWithDetail(text, ExchangeFailureDetail(console, context.PortNumber), {}, Operator::Icon::Error);
    return end(WriteOutcome::Failed);
  };

  // Who is there: the controller is named afresh unless this operation has
  // named it already.
  if (!result.Reads.KnowsController(steps.App)) {
    // A fresh scratch state with only the baud text for steps.App is given to the identification,
    // so the caller's state is not changed by it.
    SharedState scratch;
    ResetAtStartup(scratch);
    LoadBaudRateText(scratch, steps.App);
    const auto failure = IdentifyController(scratch, console, op, result.Reads);
    if (failure) {
      op.SetStatus(failure->Status);
      // When status and message are the same text, the failure is shown as an exchange error with
      // the line's detail; otherwise it is shown as a warning.
      if (failure->Status == failure->Message)
        op.ShowMessageWithDetail(failure->Message, ExchangeFailureDetail(console, context.PortNumber), {},
                                 Operator::Icon::Error);
      else
        op.ShowMessage(failure->Message, {}, Operator::Icon::Warning);
      return end(WriteOutcome::Failed);
    }
  }
  // A refused or declined rack ends the operation before anything is written.
  const auto judged = [&](const RackVerdict& verdict) -> std::optional<WriteOutcome> {
    if (verdict.Result == RackVerdict::Kind::Declined) return WriteOutcome::Declined;
    if (verdict.Result == RackVerdict::Kind::Refuse) {
      op.SetStatus("Nothing written: the rack differs");
      op.ShowMessage(verdict.Message, {}, Operator::Icon::Warning);
      return WriteOutcome::Failed;
    }
    return std::nullopt;
  };
  if (steps.CheckRack)
    if (const auto outcome = judged(steps.CheckRack(*result.Reads.Identity))) return end(*outcome);

  // A read that fails, or that the person stopped, ends with nothing written.
  if (!ReadWhatIsReplaced(console, op, steps, result.Reads)) return timeout();
  if (steps.CheckStored)
    if (const auto outcome = judged(steps.CheckStored(result.Reads))) return end(*outcome);

  if (context.DescribeChanges) {
    std::vector<std::string> lines = context.DescribeChanges(state, result.Reads);
    // Compared with an earlier Connect only: an operation that connected
    // itself read everything just now.
    if (!(context.Reads && context.Reads->KnowsController(steps.App))) {
      if (std::string changed = ChangedSinceConnect(state, result.Reads); !changed.empty())
        lines.insert(lines.begin(), std::move(changed));
    }
    // An erasing write asks with ConfirmErase; any other write asks with ConfirmChanges.
    if (!(steps.Erases ? op.ConfirmErase(lines) : op.ConfirmChanges(lines))) {
      op.SetStatus(WriteCancelledStatus);
      return end(WriteOutcome::Cancelled);
    }
  }

  if (context.SaveBackup) {
    // The backup is saved before any word is stored; if it cannot be saved, nothing is written.
    const BackupSaveResult saved = context.SaveBackup(BackupOfRead(result.Reads, context.Now));
    if (!saved.Ok) {
      std::string reason = saved.Error;
      // When the save gives no reason, the path is named instead.
      if (reason.empty()) reason = saved.Path.string() + ": the backup could not be written";
      const std::string text =
          "The EEPROM backup could not be saved, so nothing was written to the controller: " + reason;
      op.SetStatus(text);
      op.ShowMessage(text, "Error", Operator::Icon::Error);
      return end(WriteOutcome::Failed);
    }
    result.Backup = saved.Path;
    op.SetStatus("EEPROM backup saved: " + saved.Path.string());
  }

  // The windows stay as they were until the person has said "Write": a
  // Cancel leaves them untouched.
  if (steps.Announce) op.OperationStarted();
  if (!steps.WritingStatus.empty()) op.SetStatus(steps.WritingStatus);
  WordWriteOptions options;
  options.Phase = steps.Phase;
  options.Incidental = steps.Incidental;
  // The fresh read is the "held" side, so only the words that differ from it are sent.
  const ImageWriteResult written = WriteWords(console, op, steps.Incoming, result.Reads.Words, options);
  if (!written.Ok()) {
    using Status = ImageWriteResult::Status;
    const bool mismatch = written.Result == Status::Mismatch;
    // Unverified means every word went in but was not proven, so it is not counted as partly
    // written.
    result.PartlyWritten = written.Stored > 0 && written.Result != Status::Unverified;
    result.Unverified = written.Result == Status::Unverified;
    const std::string text = result.Unverified ? steps.UnverifiedText : written.Message();
    // The detail is built in two parts: first what was left behind, then what the line met is put
    // in front of it. A stop gets its own sentence; a mismatch gets no line detail.
    std::string detail;
    if (result.PartlyWritten)
      detail = PartWrittenDetail(result.Backup);
    else if (written.Stored == 0)
      detail = "Nothing was written: the controller holds what it held before.";
    // What the line met, before what it left behind.
    if (written.Result == Status::Stopped)
      detail = "The write was stopped between two words. " + detail;
    else if (!mismatch)
      detail = ExchangeFailureDetail(console, context.PortNumber) + (detail.empty() ? "" : ".\n" + detail);
    LogNote(link, text + ": " + detail);
    op.SetStatus(text);
    // The "Error" title is used only for a mismatch.
    op.ShowMessageWithDetail(text, detail, mismatch ? "Error" : "", Operator::Icon::Error);
    return end(WriteOutcome::Failed);
  }
  // Nothing stored still counts as Written.
  if (written.Result == ImageWriteResult::Status::AlreadyHeld) {
    result.AlreadyHeld = true;
    LogNote(link, steps.AlreadyHeldText + ": nothing was stored");
    op.SetStatus(steps.AlreadyHeldText);
    op.ShowMessage(steps.AlreadyHeldText, {}, Operator::Icon::Information);
  }
  // The write's words are laid over the read, so Reads gives what the write left.
  result.Reads.Words.Apply(steps.Incoming);
  return end(WriteOutcome::Written);
}

}  // namespace fieldset
