#pragma once
// The exchanges every conversation with the controller is built from: send a
// line and wait for a marker, or send a line and read the number the long
// editor prints between its label and its "-->" prompt.
//
// The console ends every reply with the prompt of the level it is at:
// "TRLCAN" (top level), "[EEPROM:]", "[COM0:]" or "-->" (the long editor).
// Once a prompt is in, nothing more is coming, so no exchange waits out its
// time-out after one: an exchange whose result counts fails at once on a
// prompt other than its marker, and one whose result is ignored ends at the
// first prompt, whichever it is.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/SharedState.h"
#include "link/SerialLink.h"

namespace fieldset {

class Console {
 public:
  // The time-out is read from `settings` at every exchange: a change made
  // while the console is in use counts from the next line sent. The console
  // keeps no other state of the program.
  Console(const LinkSettings& settings, SerialLink& link) : settings_(settings), link_(link) {}

  // Sends `command` (spaces trimmed, one carriage return appended) and waits
  // until `expected` is in the reply and nothing more is waiting. On success
  // Reply() holds the text printed before the marker. Another prompt
  // fails the exchange at once; Reply() then holds the text seen.
  bool SendAndExpect(std::string_view command, std::string_view expected);

  // Sends `command` where its answer does not matter (leaving a level the
  // console may not be at): the exchange ends at the first prompt the
  // console prints after the line, whichever it is, or at the time-out.
  // Reply() holds the text printed before that prompt.
  void SendIgnoringResult(std::string_view command);

  // SendAndExpect for a reply that may end in either of two markers: the
  // index (0 or 1) of the one found first in the reply, or -1 on failure.
  int SendAndExpectEither(std::string_view command, std::string_view first, std::string_view second);

  // Sends `command` and waits for the editor's "-->" prompt, then reads the
  // number between `label` and the prompt. A prompt without the label fails
  // at once. `valueText`, when given, gets the text the number was read from.
  // On failure Reply() holds what the console printed.
  bool SendAndReadValue(std::string_view command, std::string_view label, double& value,
                        std::string* valueText = nullptr);

  // What the last exchange that failed met, in the person's words: "no
  // answer from the controller within 300 ms to “inp 0x3a0”", "the
  // controller answered “use eeprom” with its prompt “TRLCAN” instead of
  // “[EEPROM:]”". Empty while none has failed.
  const std::string& FailureDetail() const { return failure_; }

  // Asked between words by the transfers: true when the person wants the
  // operation stopped (Ctrl-C at fieldset-cli). The transfers then leave the
  // editor and the EEPROM sub-console as a finished transfer would.
  void SetStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }
  bool StopRequested() const { return stopCheck_ && stopCheck_(); }

  // An exchange that went through but whose answer cannot be trusted (two
  // readings that disagree): what FailureDetail says from now on.
  void FailWith(const std::string& detail) {
    failure_ = detail;
    link_.LogNote(detail);
  }

  // Lets the user interface run for `ms` milliseconds.
  void WaitMilliseconds(std::uint32_t ms);

  // Exchanges made since construction, and those that ran out their
  // time-out (for the benchmark and the fault sweeps).
  std::size_t ExchangeCount() const { return exchanges_; }
  std::size_t TimedOutCount() const { return timedOut_; }

  // The EEPROM transfers call WordMoved for every word they store or read; a
  // progress phase listens here. Returns the observer it replaces.
  std::function<void()> SetWordObserver(std::function<void()> observer) {
    return std::exchange(wordObserver_, std::move(observer));
  }
  void WordMoved() {
    if (wordObserver_) wordObserver_();
  }

  // The text printed before the marker of the last exchange (or all of it
  // when the exchange failed).
  const std::string& Reply() const { return reply_; }

  SerialLink& link() { return link_; }

  // Where the console echoes what it is sent, the echo is what it took: an
  // echo that differs from the line sent is a line damaged on its way, and
  // the exchange fails. Learnt from the replies (a console that echoes never
  // stops). Empty while the last exchange's echo agreed (or none came).
  const std::string& DamagedEcho() const { return damagedEcho_; }
  bool Echoes() const { return echoes_; }

  // What the program put right on the controller after the line damaged it
  // (a long stored by a damaged "." and typed back), in the person's words,
  // since the console was made.
  const std::vector<std::string>& Repairs() const { return repairs_; }
  void NoteRepair(const std::string& text) {
    repairs_.push_back(text);
    link_.LogNote(text);
  }

 private:
  // What the reply collected so far tells.
  enum class Verdict { Waiting, Done, Failed };
  bool SendLine(std::string_view command);
  void AppendWaiting(std::string& reply);
  // Collects the reply to `command` into `reply` until `judge` decides or the
  // time-out passes (false, with a note in the log naming `awaited`).
  template <typename Judge>
  bool Collect(std::string_view command, std::string& reply, std::string_view awaited, Judge judge);
  // A prompt other than the one awaited ended the reply: noted in the log.
  void NoteOtherPrompt(std::string_view command, std::string_view awaited, std::string_view prompt,
                       std::string_view reply);
  // Learns whether the console echoes, and fails a reply whose echo is not
  // the line sent (true: the echo agrees, or there is none to compare).
  bool EchoAgrees(std::string_view line, std::string_view reply);

  const LinkSettings& settings_;
  SerialLink& link_;
  std::size_t exchanges_ = 0;
  std::size_t timedOut_ = 0;
  std::string failure_;
  std::string reply_;
  std::function<void()> wordObserver_;
  std::function<bool()> stopCheck_;
  bool echoes_ = false;
  std::string damagedEcho_;
  std::vector<std::string> repairs_;
};

}  // namespace fieldset
