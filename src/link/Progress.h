#pragma once
// One phase of a long transfer as the person sees it: a name and words done
// out of a total. While the phase lives, every word the EEPROM transfers move
// through its console counts; other steps (a slot read by Connect) count
// through Advance.

#include <cstddef>
#include <functional>
#include <string>

#include "link/Console.h"
#include "link/Operator.h"

namespace fieldset {

inline constexpr const char* PhaseConnect = "Connect";
inline constexpr const char* PhaseReadConfiguration = "Read configuration";
inline constexpr const char* PhaseBackup = "Backup";
inline constexpr const char* PhaseWrite = "Write";
inline constexpr const char* PhaseReadBack = "Read-back";
inline constexpr const char* PhaseResetEeprom = "Reset EEPROM";
inline constexpr const char* PhaseRestore = "Restore";

class ProgressPhase {
 public:
  // Reports 0 of `total` at once, so the front end shows the phase before its
  // first word.
  ProgressPhase(Console& console, Operator& op, std::string phase, std::size_t total);
  ~ProgressPhase();
  ProgressPhase(const ProgressPhase&) = delete;
  ProgressPhase& operator=(const ProgressPhase&) = delete;

  // Counts `steps` more, up to the total: a count past it is not reported,
  // so the total is reported once however many words a transfer moves.
  void Advance(std::size_t steps = 1);

  std::size_t Done() const { return done_; }
  std::size_t Total() const { return total_; }

 private:
  Console& console_;
  Operator& op_;
  std::string phase_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::function<void()> previous_;
};

}  // namespace fieldset
