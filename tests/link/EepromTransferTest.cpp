#include <gtest/gtest.h>

#include "link/EepromBackup.h"
#include "link/EepromTransfer.h"
#include "link/WordWriter.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedLink.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using testing::EmulatorLink;
using testing::FastConfig;

struct TransferFixture : ::testing::Test {
  SharedState state;
  EmulatorLink link{FastConfig(8, {})};
  Console console{state.Link, link};
  void SetUp() override {
    link.Open(1);
    ASSERT_TRUE(EnterEepromConsole(console));
  }
};

std::vector<std::uint32_t> Pattern(std::size_t n) {
  std::vector<std::uint32_t> words(n);
  for (std::size_t i = 0; i < n; ++i) words[i] = 0x80000000u + static_cast<std::uint32_t>(i) * 7919u;
  return words;
}

// After the last long of a block the controller's editor may close, go on
// into the next block or wrap round to address 0: the chain works with each.
struct ChainAcrossBlocks : TransferFixture, ::testing::WithParamInterface<sim::EditorEnd> {
  void SetUp() override {
    auto config = FastConfig(8, {});
    config.editorEnd = GetParam();
    link.emulator = std::make_unique<sim::ControllerEmulator>(config);
    TransferFixture::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(EditorEnds, ChainAcrossBlocks,
                         ::testing::Values(sim::EditorEnd::Close, sim::EditorEnd::Next, sim::EditorEnd::Wrap),
                         [](const auto& info) {
                           return std::string(info.param == sim::EditorEnd::Close  ? "Close"
                                              : info.param == sim::EditorEnd::Next ? "Next"
                                                                                   : "Wrap");
                         });

TEST_P(ChainAcrossBlocks, ChainCarriesEveryWordAcrossBlocksBothWays) {
  // 63, 64 and 65 words sit on the first block edge; 327 is the longest image
  // (16 output and 16 input user-defined assemblies).
  WordWriteOptions options;
  options.InEeprom = true;
  testing::ScriptedOperator person;
  for (std::size_t n : {1u, 63u, 64u, 65u, 128u, 327u}) {
    const auto written = Pattern(n);
    ASSERT_TRUE(WriteWords(console, person, {EepromRun{2, 0, written}}, {}, options).Ok()) << n;
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(link.emulator->ReadLong(2 + static_cast<int>(i / 64), static_cast<int>(4 * (i % 64))),
                written[i])
          << "word " << i << " of " << n;
    ASSERT_TRUE(EnterEepromConsole(console));
    std::vector<std::uint32_t> read;
    const std::size_t before = link.SentLines().size();
    ASSERT_TRUE(ReadEepromRun(console, 2, 0, n, read)) << n;
    EXPECT_EQ(read, written) << n;
    // Reading types no value: "block N", "el A" and "." only.
    const auto lines = link.SentLines();
    for (std::size_t k = before; k < lines.size(); ++k)
      EXPECT_TRUE(lines[k] == "." || lines[k].rfind("el ", 0) == 0 || lines[k].rfind("block ", 0) == 0) << lines[k];
    ASSERT_TRUE(EnterEepromConsole(console));
  }
}

TEST_P(ChainAcrossBlocks, SilenceOrHangUpAtAnyLineOfACrossingEndsTheWrite) {
  // The lines of a clean 130-word write that cross from block 2 into block 3
  // and from block 3 into block 4: the store at address 252, the "." that
  // closes an editor still open after it, "block N" and "el 0".
  std::vector<std::size_t> crossing;
  {
    WordWriteOptions options;
    options.InEeprom = true;
    testing::ScriptedOperator person;
    ASSERT_TRUE(WriteWords(console, person, {EepromRun{2, 0, Pattern(130)}}, {}, options).Ok());
    const auto lines = link.SentLines();
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
      if ((lines[k] == "block 3" || lines[k] == "block 4") && lines[k + 1] == "el 0" && crossing.size() < 8)
        for (std::size_t c = k - (lines[k - 1] == "." ? 2 : 1); c <= k + 1; ++c) crossing.push_back(c - 3);
  }
  ASSERT_GE(crossing.size(), 6u);
  for (const bool hangUp : {false, true}) {
    for (const std::size_t line : crossing) {
      SCOPED_TRACE((hangUp ? "hang-up at line " : "silent from line ") + std::to_string(line));
      auto config = FastConfig(8, {});
      config.editorEnd = GetParam();
      // Four lines to enter the EEPROM sub-console come first.
      (hangUp ? config.hangupAfter : config.silentAfter) = 4 + line;
      link.emulator = std::make_unique<sim::ControllerEmulator>(config);
      ASSERT_TRUE(EnterEepromConsole(console));
      WordWriteOptions options;
      options.InEeprom = true;
      testing::ScriptedOperator person;
      EXPECT_FALSE(WriteWords(console, person, {EepromRun{2, 0, Pattern(130)}}, {}, options).Ok());
      EXPECT_EQ(link.emulator->CommandsReceived(), 4 + line);  // the first unanswered line ends it
    }
  }
}

TEST(ChainCrossing, WhatFollowsTheStoreAtTheLastAddressDecides) {
  // The reply to the word stored at address 252.
  struct Case {
    const char* reply;
    bool stored;
    bool editorOpen;
  };
  const Case cases[] = {
      {"[EEPROM:]", true, false},
      {"Long(256)=-1\r\n-->", true, true},
      {"Long(0)=436\r\n-->", true, true},
      {"Error: bad value\r\nLong(252)=-1\r\n-->", false, true},  // refused: not stored
      {"Error: unknown command\r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    SharedState state;
    state.Link.ConsoleTimeoutMs = 50;
    testing::ScriptedLink link([&](const std::string&) { return std::vector<testing::Chunk>{{1, c.reply}}; });
    Console console(state.Link, link);
    bool editorOpen = false;
    EXPECT_EQ(StoreLastLongOfBlock(console, 7, editorOpen), c.stored);
    if (c.stored) {
      EXPECT_EQ(editorOpen, c.editorOpen);
    }
  }
}

TEST_F(TransferFixture, WordsOfOneBlockReadExactlyWithoutTheLongAfterThem) {
  WordWriteOptions options;
  options.InEeprom = true;
  testing::ScriptedOperator person;
  ASSERT_TRUE(WriteWords(console, person, {EepromRun{0, 40, Pattern(53)}}, {}, options).Ok());
  link.emulator->WriteLong(0, 40 + 4 * 53, 1234);
  ASSERT_TRUE(EnterEepromConsole(console));
  std::vector<std::uint32_t> read;
  ASSERT_TRUE(ReadEepromRun(console, 0, 40, 53, read));
  EXPECT_EQ(read, Pattern(53));
}

TEST(EditorValues, OnlyALongAsTheEditorPrintsItIsRead) {
  // A read is "el A" and "."; a value damaged on the line ends the read
  // before the editor is closed.
  struct Case {
    const char* reply;  // what follows "Long(40)="
    bool read;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"436\r\n-->", true, 436},
      {"   -1\r\n-->", true, 4294967295u},
      {"4294967295\r\n-->", true, 4294967295u},
      {"4#6\r\n-->", false, 0},
      {"x36\r\n-->", false, 0},
      {"\r\n-->", false, 0},
      {"- 1\r\n-->", false, 0},  // two pieces of a reply read at once
      {"12345678901\r\n-->", false, 0},
      {"4294967296\r\n-->", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    SharedState state;
    testing::ScriptedLink link([&](const std::string& line) {
      if (line == "el 40") return std::vector<testing::Chunk>{{1, std::string("Long(40)=") + c.reply}};
      if (line == ".") return std::vector<testing::Chunk>{{1, "[EEPROM:]"}};
      return std::vector<testing::Chunk>{{1, "Long(44)=0\r\n-->"}};
    });
    Console console(state.Link, link);
    std::uint32_t value = 0;
    EXPECT_EQ(ReadLong(console, 40, value), c.read);
    if (c.read) {
      EXPECT_EQ(link.written, (std::vector<std::string>{"el 40", "."}));
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(link.written, std::vector<std::string>{"el 40"});
    }
  }
}

}  // namespace
}  // namespace fieldset
