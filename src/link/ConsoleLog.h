#pragma once
// What was said to the controller in this session: every line sent, every
// reply received and one line at the start and end of each operation, the
// newest MaxLines kept. Times count from the start of the operation the line
// belongs to. Control characters are shown, never acted on: CR as \r, LF as
// \n, a backslash as \\, and every other byte outside printable ASCII as
// \xNN, so the log is plain ASCII whatever the controller sent.
//
// A reply is one log line: the text received between one line sent and the
// next (or the end of the operation). The port hands a reply over in as many
// pieces as the line happened to deliver; logged per piece, a slow line
// would turn every reply into a column of one-character lines. A reply
// longer than MaxReceivedChars is cut into lines of that size. A received
// line carries the time its first piece was read, and every later piece
// that came in a later millisecond carries its own time inside the line, as
// "\{+280 ms}" (milliseconds after the line's time) before its text: a
// controller that answers late shows where the time went. A backslash in
// the text itself is shown doubled, so a piece time is never mistaken for
// received text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileOutput.h"

namespace fieldset {

enum class LogDirection { Begin, Sent, Received, Note, End };

struct ConsoleLogLine {
  std::uint64_t Ms = 0;  // since the operation began
  LogDirection Direction = LogDirection::Note;
  std::string Text;  // control characters already made visible
};

class ConsoleLog {
 public:
  static constexpr std::size_t MaxLines = 20000;
  static constexpr std::size_t MaxReceivedChars = 4096;

  using Listener = std::function<void(const ConsoleLogLine&)>;

  explicit ConsoleLog(std::size_t capacity = MaxLines);

  // `nowMs` is the link's clock.
  void BeginOperation(std::string_view name, std::uint64_t nowMs);
  void EndOperation(std::string_view outcome, std::uint64_t nowMs);
  void Sent(std::string_view bytes, std::uint64_t nowMs);
  void Received(std::string_view bytes, std::uint64_t nowMs);
  void Note(std::string_view text, std::uint64_t nowMs);
  // Ends the reply being collected, so its line is in the log.
  void FlushReceived();

  // Oldest first.
  std::size_t Size() const { return count_; }
  const ConsoleLogLine& Line(std::size_t index) const;
  std::vector<ConsoleLogLine> Lines() const;
  // Lines ever added, including those the limit has dropped since.
  std::uint64_t TotalLines() const { return total_; }
  void Clear();

  // Every line as FormatLogLine gives it, one per text line.
  std::string Text() const;
  FileWriteResult Save(const std::filesystem::path& path) const;

  // Called for every line once it is in the log; the id removes it again.
  std::size_t AddListener(Listener listener);
  void RemoveListener(std::size_t id);

 private:
  ConsoleLogLine& NextSlot();
  void Add(LogDirection direction, std::string_view text, std::uint64_t ms, bool visible);
  std::uint64_t Since(std::uint64_t nowMs);

  std::size_t capacity_;
  std::vector<ConsoleLogLine> ring_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::uint64_t total_ = 0;
  bool timed_ = false;
  std::uint64_t startMs_ = 0;
  std::string operation_;
  std::string pending_;
  std::uint64_t pendingMs_ = 0;
  std::uint64_t lastPieceMs_ = 0;
  // Where a later piece starts in pending_, and its time after pendingMs_.
  std::vector<std::pair<std::size_t, std::uint64_t>> pieceTimes_;
  std::vector<std::pair<std::size_t, Listener>> listeners_;
  std::size_t nextListener_ = 1;
};

// "      12 sent     use eeprom\r": milliseconds right-aligned in 8
// columns, the direction in 9, then the text.
std::string FormatLogLine(const ConsoleLogLine& line);
const char* DirectionText(LogDirection direction);

// Appends `bytes` to `out` with control characters made visible.
void AppendVisible(std::string& out, std::string_view bytes);

}  // namespace fieldset
