/*
 * Counts a phase's progress by taking over the console's word observer for as long as the phase
 * lives, and puts the previous observer back when it ends.
 */
#include "link/Progress.h"

#include <utility>

namespace fieldset {

ProgressPhase::ProgressPhase(Console& console, Operator& op, std::string phase, std::size_t total)
    : console_(console), op_(op), phase_(std::move(phase)), total_(total) {
  previous_ = console_.SetWordObserver([this] { Advance(); });
  op_.ReportProgress(phase_, 0, total_);
}

ProgressPhase::~ProgressPhase() {
  console_.SetWordObserver(std::move(previous_));
}

void ProgressPhase::Advance(std::size_t steps) {
  if (steps == 0 || done_ >= total_) return;
  // This clamps to the total without overflowing: with done 8, total 10 and steps 5, the result is
  // 10.
  done_ = steps >= total_ - done_ ? total_ : done_ + steps;
  op_.ReportProgress(phase_, done_, total_);
}

}  // namespace fieldset
