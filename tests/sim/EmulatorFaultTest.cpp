// Timing and faults of the console line: pacing, thinking time, silence, a
// closed line, garbled, split and slow replies.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EmulatorDriver.h"

namespace fieldset::sim {
namespace {

using testing::EmulatorDriver;
using testing::InstantConfig;

// The 11-byte echo of the 10-byte line, where the CR comes back as CR LF, followed by the 17-byte
// reply, 28 bytes in all; the tables below count prefixes of this text.
const std::string kRackRead = "inp 0x1c0\r\ndata=50\r\nTRLCAN> ";

// Strips every space, including those the emulator always prints, such as the one after the
// prompt, so the comparison below cannot tell an inserted blank from a printed one.
std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

TEST(EmulatorTiming, BytesLeaveAtThePaceOfThe8N1Line) {
  struct Case {
    std::uint32_t pace;
    std::uint32_t latencyMs;
    std::uint64_t atMs;
    std::size_t bytesOut;  // of kRackRead by then; the line is handed over at 0
  };
  const std::vector<Case> cases = {
      // 115200 baud: 86.8 us a byte, each way. The 10 bytes of the line are
      // in by 0.87 ms, each echoed as it arrives; the 17-byte reply starts
      // 1 ms after the line end and is out by 3.35 ms.
      {115200, 1, 0, 0},
      {115200, 1, 1, 10},
      {115200, 1, 2, 12},
      {115200, 1, 3, 24},
      {115200, 1, 4, 28},
      // 9600 baud: 1.04 ms a byte; the reply queues behind the echo.
      {9600, 1, 5, 3},
      {9600, 1, 12, 10},
      {9600, 1, 20, 18},
      {9600, 1, 30, 27},
      {9600, 1, 31, 28},
      // No pacing: the echo at once, the reply after the thinking time.
      {0, 0, 0, 28},
      {0, 5, 4, 11},
      {0, 5, 5, 28},
  };
  // Each row builds its own emulator from time 0, so rows share no clock or queue and can be read
  // on their own.
  for (const Case& c : cases) {
    SCOPED_TRACE("pace " + std::to_string(c.pace) + " latency " + std::to_string(c.latencyMs) + " at " +
                 std::to_string(c.atMs) + " ms");
    EmulatorConfig config = InstantConfig();
    config.paceBaud = c.pace;
    config.latencyMs = c.latencyMs;
    ControllerEmulator emulator(config);
    emulator.Receive("inp 0x1c0\r", 0);
    // TakeOutput returns everything due by atMs. At 9600 the echo's last byte leaves at 12.5 ms,
    // after line end plus latency (11.4 ms), so the reply starts there; its 16th byte is out by
    // 29.2 ms and its 17th by 30.2 ms, which gives 27 bytes at 30 ms and 28 at 31 ms.
    EXPECT_EQ(emulator.TakeOutput(c.atMs), kRackRead.substr(0, c.bytesOut));
    // While bytes remain, the next due time must lie after atMs, or TakeOutput would already have
    // returned them; once all 28 bytes are out, nothing is due.
    if (c.bytesOut < kRackRead.size()) {
      ASSERT_TRUE(emulator.NextOutputDueMs());
      EXPECT_GT(*emulator.NextOutputDueMs(), c.atMs);
    } else {
      EXPECT_FALSE(emulator.NextOutputDueMs());
    }
  }
}

TEST(EmulatorTiming, PacingHoldsOverALongConversation) {
  // Each line: its 10 bytes are in after 0.87 ms, the reply starts 1 ms
  // later and is out 1.48 ms after that, so the next line goes at the next
  // whole millisecond, 4 ms on.
  EmulatorConfig config = InstantConfig();
  config.paceBaud = 115200;
  config.latencyMs = 1;
  EmulatorDriver driver(config);
  // Send drains by moving the driver's clock to each due time, so nowMs after a line is the whole
  // millisecond at which its last byte left.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(driver.Send("inp 0x1c0"), kRackRead) << "line " << i + 1;
  // 40 lines at 4 ms each come to 160 ms; any drift in pacing over the run would move this total.
  EXPECT_EQ(driver.nowMs, 160u);
}

TEST(EmulatorFaults, SilentAfterAnswersNothingFromTheNthLine) {
  EmulatorConfig config = InstantConfig();
  // From the third line on, input is counted but produces no echo and no reply.
  config.silentAfter = 3;
  EmulatorDriver driver(config);
  EXPECT_EQ(driver.Send("inp 0x1c0"), kRackRead);
  EXPECT_EQ(driver.Send("exit"), "exit\r\nTRLCAN> ");
  EXPECT_EQ(driver.Send("use eeprom"), "");
  EXPECT_EQ(driver.Send("inp 0x1c0"), "");
  // The two ignored lines still count, but "use eeprom" is not acted on, so the level stays Top;
  // silence is not a hang-up.
  EXPECT_EQ(driver.emulator.CommandsReceived(), 4u);
  EXPECT_EQ(driver.emulator.Level(), ConsoleLevel::Top);  // not acted on either
  EXPECT_FALSE(driver.emulator.HungUp());
}

TEST(EmulatorFaults, HangupAfterClosesTheLineAtTheNthLine) {
  EmulatorConfig config = InstantConfig();
  config.hangupAfter = 2;
  // With a 10 ms latency, a reply to the second line would fall due within the 100 ms window
  // checked below, so the empty output there shows the line is really closed.
  config.latencyMs = 10;
  EmulatorDriver driver(config);
  EXPECT_EQ(driver.Send("inp 0x1c0"), kRackRead);
  EXPECT_FALSE(driver.emulator.HungUp());
  // Both lines arrive in one Receive. "/q" is the second line and closes the link, so the "inp"
  // after it is neither answered nor counted.
  driver.emulator.Receive("/q\rinp 0x1c0\r", driver.nowMs);
  EXPECT_TRUE(driver.emulator.HungUp());
  EXPECT_EQ(driver.emulator.TakeOutput(driver.nowMs + 100), "");
  EXPECT_FALSE(driver.emulator.NextOutputDueMs());
  // Input after the hang-up is dropped; the count stays at the two lines seen before it.
  driver.emulator.Receive("exit\r", driver.nowMs + 200);
  EXPECT_EQ(driver.emulator.CommandsReceived(), 2u);
}

TEST(EmulatorFaults, GarbleAfterChangesReplyCharactersButNotTheEcho) {
  for (std::uint64_t seed : {1u, 2u, 3u, 99u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EmulatorConfig config = InstantConfig();
    config.garbleAfter = 2;
    config.seed = seed;
    EmulatorDriver driver(config);
    EXPECT_EQ(driver.Send("inp 0x1c0"), kRackRead);
    for (int line = 2; line <= 4; ++line) {
      const std::string out = driver.Send("inp 0x1c0");
      ASSERT_EQ(out.size(), kRackRead.size()) << out;
      // The echo, the first 11 bytes, is never garbled; only reply characters change.
      EXPECT_EQ(out.substr(0, 11), kRackRead.substr(0, 11));  // the echo
      EXPECT_NE(out, kRackRead);
      // Garbling keeps the length and never creates or removes a CR or LF, so line breaks stay
      // where the plain reply has them.
      for (std::size_t i = 0; i < out.size(); ++i) {
        const bool lineBreak = kRackRead[i] == '\r' || kRackRead[i] == '\n';
        EXPECT_EQ(out[i] == '\r' || out[i] == '\n', lineBreak) << "at " << i << ": " << out;
      }
    }
  }
  // The same seed garbles the same way.
  EmulatorConfig config = InstantConfig();
  // With garbleAfter 1 the very first reply is garbled. Both drivers get the same config and so
  // the same seed, which must give identical bytes.
  config.garbleAfter = 1;
  EmulatorDriver first(config);
  EmulatorDriver second(config);
  EXPECT_EQ(first.Send("use com0"), second.Send("use com0"));
}

TEST(EmulatorFaults, ChunksArriveApartWithBlanksAtTheirEdges) {
  for (std::uint64_t seed : {1u, 7u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EmulatorConfig config = InstantConfig();
    config.chunks = true;
    config.chunkGapMs = 2;
    config.seed = seed;
    ControllerEmulator emulator(config);
    // Three lines in one Receive give a reply long enough to need many chunks of at most 10 bytes.
    emulator.Receive("use com0\r/slot  1\r$00M\r", 0);

    std::vector<std::string> chunks;
    std::vector<std::uint64_t> times;
    std::uint64_t now = 0;
    while (auto due = emulator.NextOutputDueMs()) {
      // The clock only moves forward, to each chunk's due time, which lets the gap check below
      // measure real spacing.
      now = std::max(now, *due);
      chunks.push_back(emulator.TakeOutput(now));
      times.push_back(now);
    }
    std::string joined;
    bool blankAdded = false;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      const std::string& chunk = chunks[i];
      ASSERT_FALSE(chunk.empty());
      EXPECT_LE(chunk.size(), 10u);
      if (i > 0) {
        EXPECT_GE(times[i], times[i - 1] + 2) << "chunk " << i;
      }
      // Blanks may appear at either edge of a chunk; across the run at least one must, or the
      // chunk mode added nothing to test.
      blankAdded = blankAdded || chunk.front() == ' ' || chunk.back() == ' ';
      joined += chunk;
    }
    EXPECT_GT(chunks.size(), 5u);
    EXPECT_TRUE(blankAdded);
    // Nothing but blanks was added.
    EmulatorConfig plainConfig = InstantConfig();
    ControllerEmulator plain(plainConfig);
    plain.Receive("use com0\r/slot  1\r$00M\r", 0);
    // Removing every space on both sides must leave the plain output, which shows chunking only
    // inserts blanks and never changes or drops other bytes.
    EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks(plain.TakeOutput(0))) << joined;
  }
}

TEST(EmulatorFaults, SplitRepliesArriveInPiecesWithNothingAdded) {
  for (std::uint64_t seed : {1u, 7u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EmulatorConfig config = InstantConfig();
    config.split = true;
    config.seed = seed;
    ControllerEmulator emulator(config);
    const std::string lines = "use eeprom\rblock 0\rel 0\r\r\r\r\r\r.\rexit\ruse com0\r/slot  1\r$00M\r";
    emulator.Receive(lines, 0);

    std::vector<std::string> pieces;
    std::vector<std::uint64_t> times;
    std::uint64_t nowUs = 0;
    // Split mode is timed in microseconds: gaps run from 0.5 ms to 16 ms, finer than the
    // millisecond clock can express.
    while (auto due = emulator.NextOutputDueUs()) {
      nowUs = std::max(nowUs, *due);
      pieces.push_back(emulator.TakeOutputUs(nowUs));
      times.push_back(nowUs);
    }
    std::string joined;
    bool longPiece = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_FALSE(pieces[i].empty());
      EXPECT_LE(pieces[i].size(), 64u);
      longPiece = longPiece || pieces[i].size() > 8;
      if (i > 0) {
        EXPECT_GE(times[i] - times[i - 1], 500u) << "piece " << i;
        EXPECT_LE(times[i] - times[i - 1], 16000u) << "piece " << i;
      }
      joined += pieces[i];
    }
    EXPECT_GT(pieces.size(), 5u);
    // At least one piece is longer than 8 bytes, so pieces are not simply cut to a fixed small
    // size.
    EXPECT_TRUE(longPiece);
    // Exactly the plain text: nothing added, nothing lost.
    ControllerEmulator plain(InstantConfig());
    plain.Receive(lines, 0);
    // Unlike chunks, split pieces join to exactly the plain output, byte for byte.
    EXPECT_EQ(joined, plain.TakeOutput(0));
  }
}

TEST(EmulatorFaults, SlowAfterDelaysRepliesButNotEchoes) {
  EmulatorConfig config = InstantConfig();
  config.slowAfter = 2;
  config.slowMs = 500;
  EmulatorDriver driver(config);
  driver.emulator.Receive("inp 0x1c0\r", 0);
  // The first line is before slowAfter, so the whole reply is there at once.
  EXPECT_EQ(driver.emulator.TakeOutput(0), kRackRead);
  driver.emulator.Receive("inp 0x1c0\r", 10);
  // The second line arrives at 10 ms: its echo leaves at once, while the reply waits until 10 +
  // 500 = 510 ms.
  EXPECT_EQ(driver.emulator.TakeOutput(509), "inp 0x1c0\r\n");
  EXPECT_EQ(driver.emulator.NextOutputDueMs(), 510u);
  EXPECT_EQ(driver.emulator.TakeOutput(510), kRackRead.substr(11));
  // Slowness stays on for later lines: "exit" at 600 ms gets its prompt at 1100 ms.
  driver.emulator.Receive("exit\r", 600);
  EXPECT_EQ(driver.emulator.TakeOutput(1099), "exit\r\n");
  EXPECT_EQ(driver.emulator.TakeOutput(1100), "TRLCAN> ");
}

}  // namespace
}  // namespace fieldset::sim
