/*
 * Keeps a bounded ring of timed log lines for console traffic: operation begin and end markers,
 * sent bytes, received bytes and notes. Each line's time counts in milliseconds from the current
 * operation's start. Received bytes gather in a pending buffer that is flushed as one line
 * whenever anything else is logged or the buffer fills. Listeners see every line as it is added.
 * Text and Save format the ring oldest first.
 */
#include "link/ConsoleLog.h"

#include <algorithm>
#include <cstdio>

namespace fieldset {

// A capacity of at least 1 keeps the modulo in NextSlot and Line from dividing by zero.
ConsoleLog::ConsoleLog(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
  pending_.reserve(256);
}

// Escapes CR, LF and backslash; other control bytes and bytes from 0x7F up become \x plus two
// uppercase hex digits (0x1B gives "\x1B"). Doubling the backslash keeps real bytes apart from the
// "\{+n ms}" markers FlushReceived inserts.
void AppendVisible(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
}

const char* DirectionText(LogDirection direction) {
  switch (direction) {
    case LogDirection::Begin:
      return "begin";
    case LogDirection::Sent:
      return "sent";
    case LogDirection::Received:
      return "received";
    case LogDirection::Note:
      return "note";
    case LogDirection::End:
      return "end";
  }
  return "";
}

std::string FormatLogLine(const ConsoleLogLine& line) {
  // "%8llu %-9s" right-aligns the time in 8 columns and pads the direction to 9, so 120 and
  // Received give "     120 received ".
  char head[40];
  std::snprintf(head, sizeof head, "%8llu %-9s", static_cast<unsigned long long>(line.Ms),
                DirectionText(line.Direction));
  return head + line.Text;
}

std::uint64_t ConsoleLog::Since(std::uint64_t nowMs) {
  if (!timed_) {
    // Lines before the first operation count from the first line.
    timed_ = true;
    startMs_ = nowMs;
  }
  return nowMs >= startMs_ ? nowMs - startMs_ : 0;
}

// Once the ring is full, first_ advances past the reused slot, so count_ stays at capacity and
// Line(0) is always the oldest line.
ConsoleLogLine& ConsoleLog::NextSlot() {
  if (ring_.size() < capacity_) {
    ring_.emplace_back();
    ++count_;
    return ring_.back();
  }
  // Full: the oldest line's slot takes the new one, keeping its string's
  // buffer, so a long session costs no allocations once the ring is grown.
  ConsoleLogLine& slot = ring_[first_];
  first_ = (first_ + 1) % capacity_;
  return slot;
}

void ConsoleLog::Add(LogDirection direction, std::string_view text, std::uint64_t ms, bool visible) {
  ConsoleLogLine& line = NextSlot();
  line.Ms = ms;
  line.Direction = direction;
  line.Text.clear();
  if (visible)
    AppendVisible(line.Text, text);
  else
    line.Text.assign(text);
  ++total_;
  // Listeners run synchronously and get a reference into the ring, which is only valid until that
  // slot is reused.
  for (auto& [id, listener] : listeners_) listener(line);
}

// pieceTimes_ holds the offset where a later piece began and its delay after the first piece. For
// "abc" at 10 ms and "de" at 35 ms, the line reads "abc\{+25 ms}de", timed 10. The text is already
// escaped, so Add takes it verbatim.
void ConsoleLog::FlushReceived() {
  if (pending_.empty()) return;
  std::string text;
  std::size_t from = 0;
  for (const auto& [at, afterMs] : pieceTimes_) {
    AppendVisible(text, std::string_view(pending_).substr(from, at - from));
    text += "\\{+" + std::to_string(afterMs) + " ms}";
    from = at;
  }
  AppendVisible(text, std::string_view(pending_).substr(from));
  Add(LogDirection::Received, text, pendingMs_, false);
  pending_.clear();
  pieceTimes_.clear();
}

void ConsoleLog::BeginOperation(std::string_view name, std::uint64_t nowMs) {
  FlushReceived();
  timed_ = true;
  startMs_ = nowMs;
  operation_.assign(name);
  // The Begin line is stamped 0 because startMs_ was just set to nowMs.
  Add(LogDirection::Begin, name, 0, true);
}

void ConsoleLog::EndOperation(std::string_view outcome, std::uint64_t nowMs) {
  FlushReceived();
  std::string text;
  AppendVisible(text, operation_);
  // The name is cleared afterwards, so an End without a Begin shows the outcome alone.
  if (!text.empty()) text += ": ";
  AppendVisible(text, outcome);
  Add(LogDirection::End, text, Since(nowMs), false);
  operation_.clear();
}

void ConsoleLog::Sent(std::string_view bytes, std::uint64_t nowMs) {
  FlushReceived();
  Add(LogDirection::Sent, bytes, Since(nowMs), true);
}

void ConsoleLog::Received(std::string_view bytes, std::uint64_t nowMs) {
  const std::uint64_t ms = Since(nowMs);
  while (!bytes.empty()) {
    if (pending_.empty()) {
      pendingMs_ = ms;
    } else if (ms > lastPieceMs_) {
      pieceTimes_.emplace_back(pending_.size(), ms - pendingMs_);
    }
    lastPieceMs_ = ms;
    const std::size_t room = MaxReceivedChars - pending_.size();
    const std::size_t take = std::min(room, bytes.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    // A long reply splits into several lines of at most MaxReceivedChars, each with its own time.
    if (pending_.size() >= MaxReceivedChars) FlushReceived();
  }
}

void ConsoleLog::Note(std::string_view text, std::uint64_t nowMs) {
  FlushReceived();
  Add(LogDirection::Note, text, Since(nowMs), true);
}

const ConsoleLogLine& ConsoleLog::Line(std::size_t index) const {
  return ring_[(first_ + index) % ring_.size()];
}

std::vector<ConsoleLogLine> ConsoleLog::Lines() const {
  std::vector<ConsoleLogLine> lines;
  lines.reserve(count_);
  for (std::size_t i = 0; i < count_; ++i) lines.push_back(Line(i));
  return lines;
}

// total_, the operation timing and the listeners survive Clear.
void ConsoleLog::Clear() {
  ring_.clear();
  first_ = 0;
  count_ = 0;
  pending_.clear();
  pieceTimes_.clear();
}

std::string ConsoleLog::Text() const {
  std::string text;
  for (std::size_t i = 0; i < count_; ++i) {
    text += FormatLogLine(Line(i));
    text += '\n';
  }
  return text;
}

FileWriteResult ConsoleLog::Save(const std::filesystem::path& path) const {
  return WriteFileWhole(path, Text());
}

std::size_t ConsoleLog::AddListener(Listener listener) {
  const std::size_t id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ConsoleLog::RemoveListener(std::size_t id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace fieldset
