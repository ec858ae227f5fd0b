#include <gtest/gtest.h>

#include "link/Console.h"
#include "support/ScriptedLink.h"

namespace fieldset {
namespace {

using testing::Chunk;
using testing::ScriptedLink;

struct ConsoleFixture : ::testing::Test {
  SharedState state;
};

TEST_F(ConsoleFixture, ExpectMatchesAcrossChunksAndKeepsTheTextBeforeTheMarker) {
  ScriptedLink link([](const std::string&) {
    return std::vector<Chunk>{{2, "inp 0x3a0\r\ndata=E"}, {3, "F\r\nTRL"}, {1, "CAN> "}};
  });
  Console console(state, link);
  ASSERT_TRUE(console.SendAndExpect("  inp 0x3a0 ", "TRLCAN"));
  EXPECT_EQ(state.ConsoleReply, "inp 0x3a0\r\ndata=EF\r\n");
  EXPECT_EQ(link.written.back(), "inp 0x3a0");  // trimmed, carriage return added by the console
}

TEST_F(ConsoleFixture, ExpectFailures) {
  struct Case {
    const char* name;
    std::vector<Chunk> reply;
    const char* expected;
    bool stuckOutput;
  };
  const Case cases[] = {
      // The blanks at the chunk edges are lost, so a marker split by a blank is never seen.
      {"marker split by a blank", {{1, "TRL "}, {1, " CAN"}}, "TRL CAN", false},
      {"empty expected text runs to the time-out", {{1, "TRLCAN> "}}, "", false},
      {"silence", {}, "TRLCAN", false},
      {"output that does not drain", {{1, "TRLCAN> "}}, "TRLCAN", true},
      {"marker in the wrong case", {{1, "trlcan> "}}, "TRLCAN", false},
  };
  for (const auto& c : cases) {
    ScriptedLink link([&](const std::string&) { return c.reply; });
    link.stuckOutput = c.stuckOutput;
    Console console(state, link);
    const auto before = link.NowMs();
    EXPECT_FALSE(console.SendAndExpect("exit", c.expected)) << c.name;
    if (!c.stuckOutput) {
      EXPECT_EQ(link.NowMs() - before, 300u) << c.name;
    }
  }
}

TEST_F(ConsoleFixture, InputLeftFromAnEarlierExchangeIsDropped) {
  int calls = 0;
  ScriptedLink link([&](const std::string&) {
    ++calls;
    if (calls == 1) return std::vector<Chunk>{{1, "TRLCAN> "}, {5, "late TRLCAN"}};
    return std::vector<Chunk>{{1, "[EEPROM:]"}};
  });
  Console console(state, link);
  ASSERT_TRUE(console.SendAndExpect("exit", "TRLCAN"));
  link.WaitForInput(link.NowMs() + 10);  // the late text arrives while nobody listens
  ASSERT_TRUE(console.SendAndExpect("use eeprom", "[EEPROM:]"));
  EXPECT_EQ(state.ConsoleReply, "");
}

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
    Console console(state, link);
    double value = 0;
    const auto before = link.NowMs();
    EXPECT_EQ(console.SendAndReadValue("el 40", c.label, value), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.name;
    }
    if (!c.ok && c.reply.back().bytes.find("-->") != std::string::npos) {
      EXPECT_LT(link.NowMs() - before, 300u) << c.name << ": must fail at the prompt, not at the time-out";
    }
  }
}

TEST_F(ConsoleFixture, TimeOutFollowsTheSetting) {
  state.ConsoleTimeoutMs = 1250;
  ScriptedLink link([](const std::string&) { return std::vector<Chunk>{{1200, "TRLCAN"}}; });
  Console console(state, link);
  EXPECT_TRUE(console.SendAndExpect("exit", "TRLCAN"));
  state.ConsoleTimeoutMs = 1000;
  EXPECT_FALSE(console.SendAndExpect("exit", "TRLCAN"));
}

TEST_F(ConsoleFixture, WaitMillisecondsLetsTheClockRun) {
  ScriptedLink link;
  Console console(state, link);
  const auto before = link.NowMs();
  console.WaitMilliseconds(2000);
  EXPECT_EQ(link.NowMs() - before, 2000u);
}

}  // namespace
}  // namespace fieldset
