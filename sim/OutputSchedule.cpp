/*
 * Paces queued texts onto the transmit line. Enqueue gives each segment a start time no earlier
 * than the last byte of the previous one plus the gap, DepartureUs derives each byte's leaving
 * time from that start, and Take hands out due bytes from the front segment on. tailEndUs_ carries
 * the last departure from one Enqueue to the next.
 */
#include "OutputSchedule.h"

#include <algorithm>

namespace fieldset::sim {

// At 115200 baud byte 0 leaves 1 * 10'000'000 / 115200 = 86 us after startUs; multiplying before
// dividing keeps the rounding from adding up over a long text.
std::uint64_t OutputSchedule::DepartureUs(const Segment& segment, std::size_t index) const {
  if (paceBaud_ == 0) return segment.startUs;
  // A byte has left when its stop bit is out: 10 bit times after it began.
  return segment.startUs + (static_cast<std::uint64_t>(index) + 1) * 10'000'000ull / paceBaud_;
}

void OutputSchedule::Enqueue(std::string bytes, std::uint64_t readyUs, bool separate, std::uint64_t gapUs) {
  // An empty text would make size() - 1 wrap around.
  if (bytes.empty()) return;
  Segment segment;
  segment.startUs = std::max(readyUs, tailEndUs_ + gapUs);
  segment.separate = separate;
  segment.bytes = std::move(bytes);
  tailEndUs_ = DepartureUs(segment, segment.bytes.size() - 1);
  segments_.push_back(std::move(segment));
}

std::string OutputSchedule::Take(std::uint64_t nowUs) {
  std::string out;
  while (!segments_.empty()) {
    Segment& segment = segments_.front();
    // A separate segment not yet begun ends this chunk.
    if (segment.taken == 0 && segment.separate && !out.empty()) break;
    while (segment.taken < segment.bytes.size() && DepartureUs(segment, segment.taken) <= nowUs) {
      out.push_back(segment.bytes[segment.taken++]);
    }
    // Later segments wait behind a partly sent one.
    if (segment.taken < segment.bytes.size()) break;
    segments_.pop_front();
  }
  return out;
}

std::optional<std::uint64_t> OutputSchedule::NextDueUs() const {
  if (segments_.empty()) return std::nullopt;
  const Segment& segment = segments_.front();
  return DepartureUs(segment, segment.taken);
}

std::optional<std::uint64_t> OutputSchedule::LastDueUs() const {
  if (segments_.empty()) return std::nullopt;
  return tailEndUs_;
}

}  // namespace fieldset::sim
