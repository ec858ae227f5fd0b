#pragma once
// The two exchanges every conversation with the controller is built from:
// send a line and wait for a marker, or send a line and read the number the
// long editor prints between its label and its "-->" prompt.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/SharedState.h"
#include "link/SerialLink.h"

namespace fieldset {

class Console {
 public:
  Console(SharedState& state, SerialLink& link) : state_(state), link_(link) {}

  // Sends `command` (spaces trimmed, one carriage return appended) and waits
  // until `expected` is in the reply and nothing more is waiting. On success
  // ConsoleReply holds the text printed before the marker.
  bool SendAndExpect(std::string_view command, std::string_view expected);

  // SendAndExpect for a reply that may end in either of two markers: the
  // index (0 or 1) of the one found first in the reply, or -1 on failure.
  int SendAndExpectEither(std::string_view command, std::string_view first, std::string_view second);

  // Sends `command` and waits for the editor's "-->" prompt, then reads the
  // number between `label` and the prompt. A prompt without the label fails
  // at once. `valueText`, when given, gets the text the number was read from.
  bool SendAndReadValue(std::string_view command, std::string_view label, double& value,
                        std::string* valueText = nullptr);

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

  SharedState& state() { return state_; }
  SerialLink& link() { return link_; }

 private:
  bool SendLine(std::string_view command);
  void AppendWaiting(std::string& reply);

  SharedState& state_;
  SerialLink& link_;
  std::size_t exchanges_ = 0;
  std::size_t timedOut_ = 0;
  std::function<void()> wordObserver_;
};

}  // namespace fieldset
