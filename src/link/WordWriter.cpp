#include "link/WordWriter.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/NumberText.h"
#include "link/Progress.h"

namespace fieldset {

namespace {

constexpr std::string_view kEepromPrompt = "[EEPROM:]";
constexpr int kMarkerBlock = 0;
constexpr int kMarkerAddress = Block0ImageAddress;
constexpr int kLastLong = EepromBlockBytes - 4;
// Read-back rounds that may store a word again before the write fails.
constexpr int kStoreRounds = 2;

struct PlacedWord {
  int Block = 0;
  int Address = 0;
  std::uint32_t Value = 0;
};

std::vector<PlacedWord> Flatten(const std::vector<EepromRun>& runs) {
  std::vector<PlacedWord> words;
  for (const EepromRun& run : runs) {
    for (std::size_t k = 0; k < run.Words.size(); ++k) {
      const long long offset = run.Address + 4LL * static_cast<long long>(k);
      words.push_back({run.Block + static_cast<int>(offset / EepromBlockBytes),
                       static_cast<int>(offset % EepromBlockBytes), run.Words[k]});
    }
  }
  return words;
}

bool IsMarker(const PlacedWord& w) { return w.Block == kMarkerBlock && w.Address == kMarkerAddress; }

std::string Label(int address) { return "Long(" + std::to_string(address) + ")="; }

std::string WordText(std::uint32_t word) { return TrimSpaces(SignedLongText(word)); }

// Types words into the editor from the EEPROM sub-console, counting every
// value line sent: the controller may have stored it even when its answer
// was lost.
class Storer {
 public:
  explicit Storer(Console& console) : console_(console) {}

  // Stores `words` (in place order); consecutive places of one block share
  // one opening of the editor.
  bool Store(const std::vector<PlacedWord>& words) {
    std::size_t i = 0;
    while (i < words.size()) {
      std::size_t end = i + 1;
      while (end < words.size() && words[end].Block == words[i].Block &&
             words[end].Address == words[end - 1].Address + 4)
        ++end;
      if (!StoreStretch(words, i, end)) return false;
      i = end;
    }
    return true;
  }

  bool Select(int block) {
    if (block == selected_) return true;
    if (!console_.SendAndExpect("block " + std::to_string(block), kEepromPrompt)) return false;
    selected_ = block;
    return true;
  }

  // Values sent to the editor so far.
  std::size_t Sent() const { return sent_; }
  // The person asked to stop, and the storer did.
  bool Stopped() const { return stopped_; }
  bool StopNow() {
    stopped_ = stopped_ || console_.StopRequested();
    return stopped_;
  }

 private:
  // Opens the editor at `address` of the selected block; a reply the line
  // damaged is looked at, the editor closed, and the opening tried once more.
  bool Open(int address, std::uint32_t& current) {
    double shown = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (console_.SendAndReadValue("el " + std::to_string(address), Label(address), shown)) {
        current = ToUnsigned32(shown);
        return true;
      }
      if (!Recover()) return false;
    }
    return false;
  }

  bool StoreStretch(const std::vector<PlacedWord>& words, std::size_t from, std::size_t to) {
    std::size_t k = from;
    while (k < to) {
      if (StopNow()) return false;
      std::uint32_t next = 0;
      if (!Select(words[k].Block) || !Open(words[k].Address, next)) return false;
      bool reopen = false;
      for (; k < to && !reopen; ++k) {
        const int address = words[k].Address;
        // Stopped between two words: the editor is closed where it stands.
        if (StopNow()) {
          CloseEditor(console_, address, next);
          return false;
        }
        ++sent_;
        if (address == kLastLong) {
          // What the editor does after the last long of a block is the
          // controller's own; an editor still open is closed.
          bool editorOpen = false;
          if (!StoreLastLongOfBlock(console_, words[k].Value, editorOpen)) {
            if (!Recover()) return false;
          } else if (editorOpen && !console_.SendAndExpect(".", kEepromPrompt)) {
            return false;
          }
          reopen = true;
          continue;
        }
        double shown = 0;
        if (!console_.SendAndReadValue(WordText(words[k].Value), Label(address + 4), shown)) {
          // The value or its answer was damaged on the line: what the
          // controller took, the read-back finds out.
          if (!Recover()) return false;
          reopen = true;
          continue;
        }
        next = ToUnsigned32(shown);
        console_.WordMoved();
      }
      if (!reopen) return CloseEditor(console_, words[to - 1].Address + 4, next);
    }
    return true;
  }

  // After an exchange at the editor that failed: the editor closed, wherever
  // it stands. False when the console cannot be brought there, or the line
  // has failed too often for one write.
  bool Recover() {
    constexpr int kMostRecoveries = 8;
    if (++recoveries_ > kMostRecoveries) return false;
    const std::string reply = console_.Reply();
    // A line that went quiet is not brought back by more lines.
    if (reply.empty()) return false;
    if (const auto at = EditorShows(reply); at && at->Address < EepromBlockBytes)
      return CloseEditor(console_, at->Address, at->Shown);
    if (reply.find(kEepromPrompt) != std::string::npos && reply.find("-->") == std::string::npos) return true;
    return console_.SendAndExpect(".", kEepromPrompt);
  }

  Console& console_;
  int selected_ = -1;
  std::size_t sent_ = 0;
  int recoveries_ = 0;
  bool stopped_ = false;
};

// Reads `words` back; the places whose value two readings agree differs from
// the one expected go to `wrong`. False when an exchange failed.
bool ReadBack(Console& console, Operator& op, Storer& storer, const std::vector<PlacedWord>& words,
              std::vector<PlacedWord>& wrong, std::vector<std::uint32_t>& found) {
  ProgressPhase phase(console, op, PhaseReadBack, words.size());
  wrong.clear();
  found.clear();
  for (const PlacedWord& w : words) {
    if (storer.StopNow() || !storer.Select(w.Block)) return false;
    // A word that reads back as written is proven: the line does not make
    // the one right value out of a wrong one. One that differs is read again
    // before it counts, so a reply damaged on its way fails nothing.
    std::uint32_t read = 0;
    if (!ReadLong(console, w.Address, read)) return false;
    if (read != w.Value && !ReadLongAgreed(console, w.Block, w.Address, read)) return false;
    console.WordMoved();
    if (read != w.Value) {
      wrong.push_back(w);
      found.push_back(read);
    }
  }
  return true;
}

ImageWriteResult Result(ImageWriteResult::Status status, std::size_t stored, EepromCheck check = {}) {
  ImageWriteResult result(status, check);
  result.Stored = stored;
  return result;
}

// Stopped by the person: the editor is closed already; the console goes
// back to its top level.
ImageWriteResult Stop(Console& console, const Storer& storer) {
  console.SendIgnoringResult("exit");
  return Result(ImageWriteResult::Status::Stopped, storer.Sent());
}

}  // namespace

ImageWriteResult WriteWords(Console& console, Operator& op, const std::vector<EepromRun>& runs, const EepromWords& held,
                            const WordWriteOptions& options) {
  using Status = ImageWriteResult::Status;
  const std::vector<PlacedWord> words = Flatten(runs);
  const std::vector<PlacedWord> incidental = Flatten(options.Incidental);
  const auto differs = [&](const PlacedWord& w, std::uint32_t value) {
    const auto now = held.At(w.Block, w.Address);
    return !now || *now != value;
  };
  const auto isIncidental = [&](const PlacedWord& w) {
    return std::any_of(incidental.begin(), incidental.end(),
                       [&](const PlacedWord& i) { return i.Block == w.Block && i.Address == w.Address; });
  };
  if (std::none_of(words.begin(), words.end(),
                   [&](const PlacedWord& w) { return !isIncidental(w) && differs(w, w.Value); }))
    return Result(Status::AlreadyHeld, 0);

  // The marker, when the write sets one, waits at 0 until the rest is proven.
  std::optional<PlacedWord> marker;
  std::vector<PlacedWord> first = words;  // what the EEPROM holds after the first pass
  for (PlacedWord& w : first) {
    if (IsMarker(w) && w.Value != 0) {
      marker = w;
      w.Value = 0;
    }
  }
  std::vector<PlacedWord> toStore;
  for (const PlacedWord& w : first)
    if (differs(w, w.Value)) toStore.push_back(w);

  if (!options.InEeprom && !console.SendAndExpect("use eeprom", kEepromPrompt)) return Result(Status::Timeout, 0);
  Storer storer(console);
  {
    ProgressPhase phase(console, op, options.Phase, toStore.size());
    if (!storer.Store(toStore))
      return storer.Stopped() ? Stop(console, storer) : Result(Status::Timeout, storer.Sent());
  }
  // Proven while the header still reads as erased. A read-back cut short
  // after every word went in, with no marker still to come, leaves the
  // controller holding the whole write, unproven.
  const auto cut = [&] { return Result(marker ? Status::Timeout : Status::Unverified, storer.Sent()); };
  std::vector<PlacedWord> check = first;
  for (int round = 0;; ++round) {
    std::vector<PlacedWord> wrong;
    std::vector<std::uint32_t> found;
    if (!ReadBack(console, op, storer, check, wrong, found)) return storer.Stopped() ? Stop(console, storer) : cut();
    if (wrong.empty()) break;
    if (round + 1 >= kStoreRounds) {
      // The controller keeps a value other than the one stored: the
      // marker stays 0, so the image is not taken as valid.
      if (marker) ClearImageMarker(console);
      console.SendIgnoringResult("exit");
      return Result(Status::Mismatch, storer.Sent(),
                    {EepromCheck::Status::Mismatch, wrong[0].Block, wrong[0].Address, wrong[0].Value, found[0]});
    }
    if (!storer.Store(wrong)) return storer.Stopped() ? Stop(console, storer) : Result(Status::Timeout, storer.Sent());
    check = wrong;
  }
  if (marker) {
    const std::size_t before = storer.Sent();
    for (int round = 0;; ++round) {
      // From the marker's line on the controller may hold the whole image.
      const bool stored = storer.Store({*marker});
      const Status cut = storer.Sent() > before ? Status::Unverified : Status::Timeout;
      if (!stored) return storer.Stopped() ? Stop(console, storer) : Result(cut, storer.Sent());
      double shown = 0;
      if (!storer.Select(kMarkerBlock) ||
          !console.SendAndReadValue("el " + std::to_string(kMarkerAddress), Label(kMarkerAddress), shown))
        return Result(cut, storer.Sent());
      std::uint32_t read = ToUnsigned32(shown);
      if (read == marker->Value) {
        // The marker read back is the proof. A "." lost after it changes
        // nothing; one the line turned into a number is put right.
        if (!CloseEditor(console, kMarkerAddress, read) && !console.Reply().empty())
          return Result(Status::Unverified, storer.Sent());
        break;
      }
      if (!CloseEditor(console, kMarkerAddress, read) || !ReadLongAgreed(console, kMarkerBlock, kMarkerAddress, read))
        return Result(cut, storer.Sent());
      if (read == marker->Value) break;
      if (round + 1 >= kStoreRounds) {
        ClearImageMarker(console);
        console.SendIgnoringResult("exit");
        return Result(Status::Mismatch, storer.Sent(),
                      {EepromCheck::Status::Mismatch, kMarkerBlock, kMarkerAddress, marker->Value, read});
      }
    }
  }
  console.SendIgnoringResult("exit");
  return Result(Status::Written, storer.Sent());
}

ImageWriteResult WriteAndVerifyImages(Console& console, Operator& op, const std::vector<std::uint32_t>& block0,
                                      std::size_t block0Words, const std::vector<std::uint32_t>& block1,
                                      std::size_t block1Words, const std::vector<std::uint32_t>& block2,
                                      std::size_t block2Words) {
  WordWriteOptions options;
  options.InEeprom = true;
  return WriteWords(console, op, ImageRuns(block0, block0Words, block1, block1Words, block2, block2Words), {}, options);
}

EepromCheck RestoreEepromBackup(Console& console, Operator& op, const EepromBackup& backup) {
  if (!EnterEepromConsole(console)) return {EepromCheck::Status::Timeout};
  WordWriteOptions options;
  options.Phase = PhaseRestore;
  options.InEeprom = true;
  const ImageWriteResult written = WriteWords(console, op, RestorableRuns(backup), {}, options);
  switch (written.Result) {
    case ImageWriteResult::Status::Written:
    case ImageWriteResult::Status::AlreadyHeld:
      return {};
    case ImageWriteResult::Status::Mismatch:
      return written.Check;
    case ImageWriteResult::Status::Timeout:
    case ImageWriteResult::Status::Unverified:
    case ImageWriteResult::Status::Stopped:
      break;
  }
  return {EepromCheck::Status::Timeout};
}

}  // namespace fieldset
