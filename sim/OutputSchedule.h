#pragma once
// The console's transmit line: texts queue up in order, each not before its
// ready time, and their bytes leave one by one at the pace of an 8N1 line
// (10 bit times per byte). Times are in microseconds so a 115200-baud line
// (86.8 us per byte) keeps its pace over a long reply.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace fieldset::sim {

class OutputSchedule {
 public:
  // paceBaud 0: every byte leaves the moment its text is ready.
  explicit OutputSchedule(std::uint32_t paceBaud) : paceBaud_(paceBaud) {}

  // Queues `bytes`, to start no earlier than `readyUs` and no earlier than
  // `gapUs` after the previous text has left. A `separate` text is never
  // handed out together with what precedes it (a chunk of its own).
  void Enqueue(std::string bytes, std::uint64_t readyUs, bool separate = false, std::uint64_t gapUs = 0);

  // The bytes that have left by `nowUs`, stopping at the edge of a separate
  // text when something was already taken.
  std::string Take(std::uint64_t nowUs);

  // When the next byte leaves, if any is queued.
  std::optional<std::uint64_t> NextDueUs() const;
  // When the last queued byte will have left, if any is queued.
  std::optional<std::uint64_t> LastDueUs() const;

  void Clear() { segments_.clear(); }
  bool Empty() const { return segments_.empty(); }

 private:
  struct Segment {
    std::string bytes;
    std::uint64_t startUs = 0;
    std::size_t taken = 0;
    bool separate = false;
  };
  std::uint64_t DepartureUs(const Segment& segment, std::size_t index) const;

  std::uint32_t paceBaud_;
  std::deque<Segment> segments_;
  std::uint64_t tailEndUs_ = 0;
};

}  // namespace fieldset::sim
