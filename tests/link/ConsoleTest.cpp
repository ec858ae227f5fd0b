/*
 * Tests Console, which sends a trimmed command over a link and waits for a marker, a label
 * followed by a value, or any known prompt. A ScriptedLink answers each write with timed chunks on
 * a simulated clock, so elapsed time shows whether an exchange ended at a prompt or at the
 * time-out. The time-out is read from SharedState's link settings on every exchange. Input left
 * over from an earlier exchange is dropped, failed exchanges leave a note through the link's
 * LogNote, and TimedOutCount counts only waits that reached the time-out.
 */
#include <gtest/gtest.h>

#include "base/NumberText.h"
#include "link/Console.h"
#include "support/ScriptedLink.h"

namespace fieldset {
namespace {

using testing::Chunk;
using testing::ScriptedLink;

// Each test builds its Console over the fixture's state.Link, which gives it the time-out setting.
struct ConsoleFixture : ::testing::Test {
  SharedState state;
};

// The chunks arrive after 2, 3 and 1 ms, and the marker is split as "TRL" | "CAN> ". Reply() keeps
// everything before the marker, including the echo.
TEST_F(ConsoleFixture, ExpectMatchesAcrossChunksAndKeepsTheTextBeforeTheMarker) {
  ScriptedLink link([](const std::string&) {
    return std::vector<Chunk>{{2, "inp 0x3a0\r\ndata=E"}, {3, "F\r\nTRL"}, {1, "CAN> "}};
  });
  Console console(state.Link, link);
  ASSERT_TRUE(console.SendAndExpect("  inp 0x3a0 ", "TRLCAN"));
  EXPECT_EQ(console.Reply(), "inp 0x3a0\r\ndata=EF\r\n");
  EXPECT_EQ(link.written.back(), "inp 0x3a0");  // trimmed, carriage return added by the console
}

// failsAfterMs traced: a split or empty marker fails at the prompt after the 1 ms chunks (2 and
// 1). Silence, a lowercase prompt that is not recognised, and a reply with no prompt all wait the
// full 300. Output that cannot drain fails at once, at 0.
TEST_F(ConsoleFixture, ExpectFailures) {
  struct Case {
    const char* name;
    std::vector<Chunk> reply;
    const char* expected;
    bool stuckOutput;
    std::uint64_t failsAfterMs;  // at the prompt that ends the reply, or at the time-out
  };
  const Case cases[] = {
      // The blanks at the chunk edges are lost, so a marker split by a blank
      // is never seen; the prompt the console did print ends the wait.
      {"marker split by a blank", {{1, "TRL "}, {1, " CAN"}}, "TRL CAN", false, 2},
      {"empty expected text never matches", {{1, "TRLCAN> "}}, "", false, 1},
      {"silence", {}, "TRLCAN", false, 300},
      {"output that does not drain", {{1, "TRLCAN> "}}, "TRLCAN", true, 0},
      {"marker in the wrong case", {{1, "trlcan> "}}, "TRLCAN", false, 300},
      {"no prompt at all", {{1, "exit\r\nError: unknown command\r\n"}}, "TRLCAN", false, 300},
  };
  for (const auto& c : cases) {
    ScriptedLink link([&](const std::string&) { return c.reply; });
    link.stuckOutput = c.stuckOutput;
    Console console(state.Link, link);
    const auto before = link.NowMs();
    EXPECT_FALSE(console.SendAndExpect("exit", c.expected)) << c.name;
    EXPECT_EQ(link.NowMs() - before, c.failsAfterMs) << c.name;
  }
}

// The counter gives the first exchange an extra late chunk. The second exchange must discard that
// late text before sending, so its Reply() is empty.
TEST_F(ConsoleFixture, InputLeftFromAnEarlierExchangeIsDropped) {
  int calls = 0;
  ScriptedLink link([&](const std::string&) {
    ++calls;
    if (calls == 1) return std::vector<Chunk>{{1, "TRLCAN> "}, {5, "late TRLCAN"}};
    return std::vector<Chunk>{{1, "[EEPROM:]"}};
  });
  Console console(state.Link, link);
  ASSERT_TRUE(console.SendAndExpect("exit", "TRLCAN"));
  link.WaitForInput(link.NowMs() + 10);  // the late text arrives while nobody listens
  ASSERT_TRUE(console.SendAndExpect("use eeprom", "[EEPROM:]"));
  EXPECT_EQ(console.Reply(), "");
}

// The value may follow blanks or carry a minus sign, and the prompt may be split. A missing label,
// an empty label, or no "-->" prompt all make the read fail.
TEST_F(ConsoleFixture, ReadValueFromTheLongEditor) {
  struct Case {
    const char* name;
    std::vector<Chunk> reply;
    const char* label;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"value after blanks", {{1, "el 40\r\nLong(40)=   436\r\n-->"}}, "Long(40)=", true, 436},
      {"negative value", {{1, "Long(44)=-1-->"}}, "Long(44)=", true, -1},
      {"prompt split over chunks", {{1, "Long(40)=12"}, {2, "3\r\n--"}, {2, ">"}}, "Long(40)=", true, 123},
      {"prompt without the label", {{1, "Long(48)=5\r\n-->"}}, "Long(44)=", false, 0},
      {"empty label", {{1, "Long(48)=5\r\n-->"}}, "", false, 0},
      {"no prompt", {{1, "Long(40)=5\r\n"}}, "Long(40)=", false, 0},
  };
  for (const auto& c : cases) {
    ScriptedLink link([&](const std::string&) { return c.reply; });
    Console console(state.Link, link);
    double value = 0;
    const auto before = link.NowMs();
    EXPECT_EQ(console.SendAndReadValue("el 40", c.label, value), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.name;
    }
    // Only cases whose reply ends in "-->" can fail early. "no prompt" has to wait out the
    // time-out.
    if (!c.ok && c.reply.back().bytes.find("-->") != std::string::npos) {
      EXPECT_LT(link.NowMs() - before, 300u) << c.name << ": must fail at the prompt, not at the time-out";
    }
  }
}

// The prompts the console prints at each level, each ending a reply.
const char* const kPromptReplies[] = {
    "TRLCAN> ",
    "[EEPROM:]",
    "[COM0:]",
    "Long(40)=436\r\n-->",
};

// 3 commands × 4 prompts × 2 = 24 runs. Each one sees its two 1 ms chunks and stops, so 2 ms pass
// with no time-out counted.
TEST_F(ConsoleFixture, IgnoredExchangesEndAtTheFirstPromptWhicheverItIs) {
  // Lines sent only to leave a level the console may be at: whatever prompt
  // answers, the console has finished, so none waits out its time-out.
  const char* const commands[] = {"/q", "exit", "."};
  for (const char* command : commands) {
    for (const char* prompt : kPromptReplies) {
      for (const bool withError : {false, true}) {
        SCOPED_TRACE(std::string(command) + " answered by " + prompt + (withError ? " after an error" : ""));
        ScriptedLink link([&](const std::string& line) {
          std::string reply = line + "\r\n";
          if (withError) reply += "Error: unknown command\r\n";
          return std::vector<Chunk>{{1, reply}, {1, prompt}};
        });
        Console console(state.Link, link);
        const auto before = link.NowMs();
        console.SendIgnoringResult(command);
        EXPECT_EQ(link.NowMs() - before, 2u);
        EXPECT_EQ(console.TimedOutCount(), 0u);
      }
    }
  }
}

// Only the echo arrives, so the wait reaches 300 ms and TimedOutCount rises to 1.
TEST_F(ConsoleFixture, IgnoredExchangeWithNoPromptEndsAtTheTimeOut) {
  ScriptedLink link([](const std::string&) { return std::vector<Chunk>{{1, "exit\r\n"}}; });
  Console console(state.Link, link);
  const auto before = link.NowMs();
  console.SendIgnoringResult("exit");
  EXPECT_EQ(link.NowMs() - before, 300u);
  EXPECT_EQ(console.TimedOutCount(), 1u);
}

// A link that keeps the notes the console leaves for the log.
struct NotingLink : ScriptedLink {
  using ScriptedLink::ScriptedLink;
  // Keeps every note the console sends so the tests can inspect its text.
  void LogNote(std::string_view text) override { notes.emplace_back(text); }
  std::vector<std::string> notes;
};

// The echo comes at 1 ms and an unrelated prompt at 3. Any other prompt ends the exchange as a
// failure right there, with one note and no time-out counted. An empty expected value means the
// editor value read is used.
TEST_F(ConsoleFixture, ACountedExchangeFailsAtOnceOnAnotherPrompt) {
  struct Case {
    const char* command;
    const char* expected;  // "" : a value read at the editor
    const char* reply;
  };
  const Case cases[] = {
      // Connect's "." at the top level: the console does not know the line.
      {".", "[EEPROM:]", "Error: unknown command\r\nTRLCAN> "},
      {"use eeprom", "[EEPROM:]", "[COM0:]"},
      {"exit", "TRLCAN", "Error: bad value\r\nLong(40)=5\r\n-->"},
      {"/slot 0", "[COM0:]", "[EEPROM:]"},
      {"el 40", "", "Error: bad address\r\n[EEPROM:]"},
      {"el 40", "", "TRLCAN> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " answered by " + c.reply);
    NotingLink link([&](const std::string& line) {
      return std::vector<Chunk>{{1, line + "\r\n"}, {2, c.reply}};
    });
    Console console(state.Link, link);
    const auto before = link.NowMs();
    double value = 0;
    const bool ok = *c.expected ? console.SendAndExpect(c.command, c.expected)
                                : console.SendAndReadValue(c.command, "Long(40)=", value);
    EXPECT_FALSE(ok);
    EXPECT_EQ(link.NowMs() - before, 3u) << "failed at the prompt, not at the time-out";
    EXPECT_EQ(console.TimedOutCount(), 0u);
    ASSERT_EQ(link.notes.size(), 1u);
    // The note names what was awaited and holds the text seen.
    EXPECT_NE(link.notes[0].find(TrimSpaces(c.reply)), std::string::npos) << link.notes[0];
    // When a value was read, the awaited marker in the note is the editor prompt "-->".
    EXPECT_NE(link.notes[0].find(*c.expected ? c.expected : "-->"), std::string::npos) << link.notes[0];
  }
}

// The note records the 300 ms waited, the awaited marker in quotes, and the raw text received.
TEST_F(ConsoleFixture, ATimedOutExchangeNotesWhatItWaitedForAndHowLong) {
  NotingLink link([](const std::string&) { return std::vector<Chunk>{{1, "use eeprom\r\n"}}; });
  Console console(state.Link, link);
  EXPECT_FALSE(console.SendAndExpect("use eeprom", "[EEPROM:]"));
  ASSERT_EQ(link.notes.size(), 1u);
  EXPECT_EQ(link.notes[0], "waited 300 ms for \"[EEPROM:]\", in vain; the console printed: use eeprom\r\n");
}

// Every chunk takes 1 ms, so an elapsed time equal to the chunk count proves the wait ended at the
// last piece, even with blanks at piece edges.
TEST_F(ConsoleFixture, PromptsSplitAcrossPiecesAndBlanksAtPieceEdges) {
  struct Case {
    const char* name;
    std::vector<Chunk> reply;
    const char* expected;  // nullptr: an ignored exchange
  };
  const Case cases[] = {
      {"marker in three pieces", {{1, "exit\r\nTR"}, {1, "LC"}, {1, "AN> "}}, "TRLCAN"},
      {"blanks at the edges of every piece",
       {{1, " use eeprom\r\n "}, {1, " [EEP"}, {1, "ROM:] "}},
       "[EEPROM:]"},
      {"ignored, prompt in pieces", {{1, "/q\r\n[CO"}, {1, "M0"}, {1, ":]"}}, nullptr},
      {"ignored, editor prompt in pieces",
       {{1, "/q\r\nError: bad value\r\nLong(40)=1\r\n-"}, {1, "-"}, {1, ">"}},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLink link([&](const std::string&) { return c.reply; });
    Console console(state.Link, link);
    const auto before = link.NowMs();
    if (c.expected) {
      EXPECT_TRUE(console.SendAndExpect("exit", c.expected));
    } else {
      console.SendIgnoringResult("/q");
    }
    EXPECT_EQ(link.NowMs() - before, c.reply.size());
    EXPECT_EQ(console.TimedOutCount(), 0u);
  }
  // A value whose editor prompt comes in pieces, blanks at the edges.
  ScriptedLink link([](const std::string&) {
    // Blanks at piece edges are dropped, so " -12 " then "3" join into -123.
    return std::vector<Chunk>{{1, "el 40\r\nLong(40)= "}, {1, " -12 "}, {1, "3\r\n-"}, {1, "-> "}};
  });
  Console console(state.Link, link);
  double value = 0;
  ASSERT_TRUE(console.SendAndReadValue("el 40", "Long(40)=", value));
  EXPECT_EQ(value, -123);
}

// The reply arrives at 1200 ms. A 1250 ms time-out sees it, while 1000 ms gives up first, which
// shows each exchange rereads the setting.
TEST_F(ConsoleFixture, TimeOutFollowsTheSetting) {
  state.Link.ConsoleTimeoutMs = 1250;
  ScriptedLink link([](const std::string&) { return std::vector<Chunk>{{1200, "TRLCAN"}}; });
  Console console(state.Link, link);
  EXPECT_TRUE(console.SendAndExpect("exit", "TRLCAN"));
  state.Link.ConsoleTimeoutMs = 1000;
  EXPECT_FALSE(console.SendAndExpect("exit", "TRLCAN"));
}

// The clock is simulated, so the wait advances it by exactly 2000 ms.
TEST_F(ConsoleFixture, WaitMillisecondsLetsTheClockRun) {
  ScriptedLink link;
  Console console(state.Link, link);
  const auto before = link.NowMs();
  console.WaitMilliseconds(2000);
  EXPECT_EQ(link.NowMs() - before, 2000u);
}

}  // namespace
}  // namespace fieldset
