/*
 * Tests the console log, which turns raw serial bytes into readable, timed lines. Control bytes
 * and bytes above ASCII are escaped, and received pieces are joined into one line per reply.
 * Pieces that arrive later carry an inline time mark, overlong replies are split, and the oldest
 * lines are dropped once capacity is reached. The last tests route a real Connect through
 * LoggingLink, so every command, reply, note and the outcome lands in the log in order, and the
 * saved file matches Text().
 */
#include <gtest/gtest.h>

#include "link/Connect.h"
#include "link/ConsoleLog.h"
#include "link/LoggingLink.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

using testing::EmulatorLink;
using testing::FastConfig;

// CR and LF get their C escapes, every other control byte and every byte from 0x7F up becomes an
// uppercase \xHH, and a real backslash is doubled, so each shown form maps back to one byte
// sequence.
TEST(ConsoleLogText, ControlCharactersAreShownNotActedOn) {
  const struct {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"use eeprom\r", "use eeprom\\r"},
      {"Long(40)=436\r\n-->", "Long(40)=436\\r\\n-->"},
      {"a\tb", "a\\x09b"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[2J", "\\x1B[2J"},
      {"\x7f", "\\x7F"},
      {"\xb5s", "\\xB5s"},   // never raw bytes above ASCII: the saved log is plain ASCII
      {"C:\\n", "C:\\\\n"},  // a real backslash stays told apart from a shown LF
      {"TRLCAN> ", "TRLCAN> "},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendVisible(out, c.bytes);
    EXPECT_EQ(out, c.shown);
  }
}

// Times are shown relative to BeginOperation at 1000. All pieces after a Sent and before the next
// Sent form one line stamped with the first piece's time (1003 → 3). The empty piece at 1009 adds
// nothing, and the next Sent closes the pending received line.
TEST(ConsoleLogText, ReplyInPiecesIsOneLineTimedByItsFirstPiece) {
  ConsoleLog log;
  log.BeginOperation("Connect", 1000);
  log.Sent("el 40\r", 1001);
  for (const char* piece : {"e", "l 40\r\n", "Long(", "40)=4", "36\r\n", "-", "->"})
    log.Received(piece, 1003);
  log.Received("", 1009);
  log.Sent("436\r", 1010);
  log.Received("436\r\nLong(44)=0\r\n-->", 1012);
  log.EndOperation("Done", 1020);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(FormatLogLine(lines[0]), "       0 begin    Connect");
  EXPECT_EQ(FormatLogLine(lines[1]), "       1 sent     el 40\\r");
  EXPECT_EQ(FormatLogLine(lines[2]), "       3 received el 40\\r\\nLong(40)=436\\r\\n-->");
  EXPECT_EQ(FormatLogLine(lines[3]), "      10 sent     436\\r");
  EXPECT_EQ(FormatLogLine(lines[4]), "      12 received 436\\r\\nLong(44)=0\\r\\n-->");
  EXPECT_EQ(FormatLogLine(lines[5]), "      20 end      Connect: Done");
}

// Marks are measured from the line's first piece at 1002: 1282 → +280 and 1285 → +283. The second
// piece at 1282 gets no mark because the time has not moved since the previous piece.
TEST(ConsoleLogText, LaterPiecesCarryTheirOwnTimeInsideTheLine) {
  // The echo comes at once, the answer 280 ms later, its prompt 3 ms after
  // that: the line shows where the time went.
  ConsoleLog log;
  log.BeginOperation("Connect", 1000);
  log.Sent("el 40\r", 1001);
  log.Received("el 40\r\n", 1002);
  log.Received("Long(40)=", 1282);
  log.Received("436\r\n", 1282);
  log.Received("-->", 1285);
  log.Sent(".\r", 1286);
  log.Received("\\x", 1287);  // a backslash received is told apart from a piece time
  log.Received("{+1 ms}", 1288);
  // With no later Sent to close it, the pending received line only enters Lines() once it is
  // flushed.
  log.FlushReceived();
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(FormatLogLine(lines[2]),
            "       2 received el 40\\r\\n\\{+280 ms}Long(40)=436\\r\\n\\{+283 ms}-->");
  // The received backslash is doubled, so the one real mark (at 1288, +1 from 1287) starts with
  // the undoubled "\{". The literal "{+1 ms}" text that follows stays plain.
  EXPECT_EQ(FormatLogLine(lines[4]), "     287 received \\\\x\\{+1 ms}{+1 ms}");
}

// The note for a silent time-out holds only what was awaited. Nothing was printed, so it has no
// "the console printed" tail.
TEST(ConsoleLogText, ATimedOutExchangeLeavesANote) {
  SharedState state;
  EmulatorLink emulator(FastConfig(4, {}));
  auto config = FastConfig(4, {});
  config.silentAfter = 1;
  // Replaces the link's emulator with one that falls silent after one answer, so the exchange runs
  // out its 300 ms and the note is stamped 300.
  emulator.emulator = std::make_unique<sim::ControllerEmulator>(config);
  ConsoleLog log;
  LoggingLink link(emulator, log);
  link.Open(1);
  Console console(state.Link, link);
  EXPECT_FALSE(console.SendAndExpect("use eeprom", "[EEPROM:]"));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].Direction, LogDirection::Sent);
  EXPECT_EQ(lines[2].Direction, LogDirection::Note);
  EXPECT_EQ(lines[2].Ms, 300u);
  EXPECT_EQ(lines[2].Text, "waited 300 ms for \"[EEPROM:]\", in vain");
}

// Ten 1000-character pieces at one time make 10000 characters, cut at MaxReceivedChars: 4096 +
// 4096 + 1808.
TEST(ConsoleLogText, EndlessReplyIsCutIntoBoundedLines) {
  ConsoleLog log;
  const std::string chunk(1000, 'x');
  for (int i = 0; i < 10; ++i) log.Received(chunk, 5);
  log.FlushReceived();
  ASSERT_EQ(log.Size(), 3u);  // 4096 + 4096 + 1808
  EXPECT_EQ(log.Line(0).Text.size(), ConsoleLog::MaxReceivedChars);
  EXPECT_EQ(log.Line(2).Text.size(), 10000u - 2 * ConsoleLog::MaxReceivedChars);
}

TEST(ConsoleLogText, KeepsTheNewestLinesAndTellsListeners) {
  ConsoleLog log(5);
  std::vector<std::string> heard;
  const auto id = log.AddListener([&](const ConsoleLogLine& line) { heard.push_back(line.Text); });
  for (int i = 0; i < 12; ++i) log.Note("line " + std::to_string(i), static_cast<std::uint64_t>(i));
  log.RemoveListener(id);
  log.Note("unheard", 20);
  ASSERT_EQ(log.Size(), 5u);
  EXPECT_EQ(log.TotalLines(), 13u);
  EXPECT_EQ(log.Line(0).Text, "line 8");
  EXPECT_EQ(log.Line(4).Text, "unheard");
  EXPECT_EQ(heard.size(), 12u);
  EXPECT_EQ(heard.back(), "line 11");
  log.Clear();
  EXPECT_EQ(log.Size(), 0u);
  EXPECT_EQ(log.Text(), "");
}

// Whatever the pieces, the Sent lines must equal the emulator's writes run through AppendVisible,
// and times must never go backwards.
TEST(ConsoleLogConnect, HoldsEveryCommandInOrderAndTheOutcome) {
  // Whole replies, and replies the line delivers in pieces.
  for (const bool chunks : {false, true}) {
    SCOPED_TRACE(chunks ? "in pieces" : "whole");
    auto config = FastConfig(4, {"PX05", "SX105", "-", "PX01"});
    config.chunks = chunks;
    EmulatorLink emulator(config);
    ConsoleLog log;
    LoggingLink link(emulator, log);
    SharedState state;
    testing::ScriptedOperator person;
    Console console(state.Link, link);
    link.BeginOperation("Connect COM1");
    const OperationResult result = Connect(state, console, person, 1);
    link.EndOperation(result == OperationResult::Done ? "Done" : "Failed");
    ASSERT_EQ(result, OperationResult::Done) << log.Text() << person.LastStatus();

    const auto lines = log.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().Direction, LogDirection::Begin);
    EXPECT_EQ(lines.front().Text, "Connect COM1");
    EXPECT_EQ(lines.back().Direction, LogDirection::End);
    EXPECT_EQ(lines.back().Text, "Connect COM1: Done");

    std::vector<std::string> sent;
    std::size_t received = 0;
    std::uint64_t lastMs = 0;
    for (const auto& line : lines) {
      EXPECT_GE(line.Ms, lastMs) << line.Text;
      lastMs = line.Ms;
      if (line.Direction == LogDirection::Sent) sent.push_back(line.Text);
      if (line.Direction == LogDirection::Received) ++received;
    }
    std::vector<std::string> expected;
    for (const auto& bytes : emulator.writes) {
      std::string shown;
      AppendVisible(shown, bytes);
      expected.push_back(shown);
    }
    EXPECT_EQ(sent, expected);
    ASSERT_GE(sent.size(), 7u);
    const std::vector<std::string> opening(sent.begin(), sent.begin() + 7);
    // The switches are read twice each: two readings must agree.
    EXPECT_EQ(opening, (std::vector<std::string>{"/q\\r", "exit\\r", ".\\r", "exit\\r", "inp 0x3a0\\r", "inp 0x3a0\\r",
                                                 "inp 0x3c0\\r"}));
    // One line per reply, however many pieces it came in; no exchange ran
    // out its time-out, so no note beyond the port's.
    EXPECT_LE(received, sent.size());
    // Allows one command whose reply produced no received line, while still requiring one received
    // line per reply otherwise.
    EXPECT_GE(received, sent.size() - 1);
    // Exactly two Note lines: any timed-out exchange would add another.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const ConsoleLogLine& l) { return l.Direction == LogDirection::Note; }),
              2);

    const auto folder = testing::TestFolder("consolelog");
    std::filesystem::create_directories(folder);
    const auto saved = log.Save(folder / "console.log");
    ASSERT_TRUE(saved.Ok) << saved.Error;
    EXPECT_EQ(testing::FileText(folder / "console.log"), log.Text());
    const std::string text = log.Text();
    // One newline per line shows that escaping kept every raw LF out of the line texts.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(lines.size()));
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace fieldset
