#include <gtest/gtest.h>

#include "link/EepromTransfer.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedLink.h"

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
  for (std::size_t n : {1u, 63u, 64u, 65u, 128u, 327u}) {
    auto written = Pattern(n);
    auto toWrite = written;
    std::size_t before = link.emulator->CommandsReceived();
    ASSERT_TRUE(TransferBlockChain(console, n, toWrite, TransferDirection::Write)) << n;
    // "block 2", "el 0", every word once, "block N" and "el 0" at each
    // crossing, ".": nothing is typed at the prompt shown after address 252.
    EXPECT_EQ(link.emulator->CommandsReceived() - before, 3 + n + 2 * (n / 64)) << n;
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(link.emulator->ReadLong(2 + static_cast<int>(i / 64), static_cast<int>(4 * (i % 64))),
                written[i])
          << "word " << i << " of " << n;
    std::vector<std::uint32_t> read;
    before = link.emulator->CommandsReceived();
    ASSERT_TRUE(TransferBlockChain(console, n, read, TransferDirection::Read)) << n;
    // "block N" for every block touched, "el A" and "." for every word.
    EXPECT_EQ(link.emulator->CommandsReceived() - before, 2 * n + (n + 63) / 64) << n;
    EXPECT_EQ(read, written) << n;
    // Reading types no value: nothing changed.
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(link.emulator->ReadLong(2 + static_cast<int>(i / 64), static_cast<int>(4 * (i % 64))),
                written[i]);
  }
}

TEST_P(ChainAcrossBlocks, SilenceOrHangUpAtAnyLineOfACrossingEndsTheTransfer) {
  // Lines of a 130-word write: 1 "block 2", 2 "el 0", 3..65 words 0..62,
  // 66 word 63 (address 252), 67 "block 3", 68 "el 0", then on to the
  // second crossing at 131..133.
  for (const bool hangUp : {false, true}) {
    for (const std::size_t line : {66u, 67u, 68u, 131u, 132u, 133u}) {
      SCOPED_TRACE((hangUp ? "hang-up at line " : "silent from line ") + std::to_string(line));
      auto config = FastConfig(8, {});
      config.editorEnd = GetParam();
      // Four lines to enter the EEPROM sub-console come first.
      (hangUp ? config.hangupAfter : config.silentAfter) = 4 + line;
      link.emulator = std::make_unique<sim::ControllerEmulator>(config);
      ASSERT_TRUE(EnterEepromConsole(console));
      auto words = Pattern(130);
      EXPECT_FALSE(TransferBlockChain(console, 130, words, TransferDirection::Write));
      EXPECT_EQ(link.emulator->CommandsReceived(), 4 + line);  // the first unanswered line ends it
    }
  }
}

TEST(ChainCrossing, WhatFollowsTheStoreAtTheLastAddressDecides) {
  // The reply to the 64th word of block 2, stored at address 252.
  struct Case {
    const char* reply;
    bool crossed;
  };
  const Case cases[] = {
      {"[EEPROM:]", true},
      {"Long(256)=-1\r\n-->", true},
      {"Long(0)=436\r\n-->", true},
      {"Error: bad value\r\nLong(252)=-1\r\n-->", false},  // refused: not stored
      {"Error: unknown command\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    SharedState state;
    state.Link.ConsoleTimeoutMs = 50;
    int sent = 0;
    testing::ScriptedLink link([&](const std::string& line) {
      ++sent;
      if (line == "block 2" || line == "block  3" || line == ".")
        return std::vector<testing::Chunk>{{1, "[EEPROM:]"}};
      if (line == "el 0") return std::vector<testing::Chunk>{{1, "Long(0)=0\r\n-->"}};
      // Lines 3..66 are words 0..63 (answered by addresses 4..252, then the
      // crossing); line 69 is word 64, at address 0 of block 3.
      const int next = sent <= 66 ? sent - 2 : sent - 68;
      if (sent == 66) return std::vector<testing::Chunk>{{1, c.reply}};
      return std::vector<testing::Chunk>{{1, "Long(" + std::to_string(4 * next) + ")=0\r\n-->"}};
    });
    Console console(state.Link, link);
    auto words = Pattern(65);
    EXPECT_EQ(TransferBlockChain(console, 65, words, TransferDirection::Write), c.crossed);
    if (c.crossed) {
      ASSERT_GE(link.written.size(), 68u);
      EXPECT_EQ(link.written[66], "block  3");
      EXPECT_EQ(link.written[67], "el 0");
    } else {
      EXPECT_EQ(link.written.size(), 66u);
    }
  }
}

TEST_F(TransferFixture, WordsOfOneBlockReadExactlyWithoutTheLongAfterThem) {
  auto words = Pattern(53);
  ASSERT_TRUE(TransferWords(console, 0, 40, 53, words, TransferDirection::Write));
  link.emulator->WriteLong(0, 40 + 4 * 53, 1234);
  std::vector<std::uint32_t> read;
  ASSERT_TRUE(TransferWords(console, 0, 40, 53, read, TransferDirection::Read));
  EXPECT_EQ(read, Pattern(53));
}

TEST_F(TransferFixture, SilenceEndsTheTransfer) {
  link.emulator = std::make_unique<sim::ControllerEmulator>([] {
    auto config = FastConfig(8, {});
    config.silentAfter = 70;
    return config;
  }());
  ASSERT_TRUE(EnterEepromConsole(console));
  auto words = Pattern(100);
  EXPECT_FALSE(TransferBlockChain(console, 100, words, TransferDirection::Write));
  EXPECT_EQ(link.emulator->CommandsReceived(), 70u);  // the first unanswered line ends it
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
    std::vector<std::uint32_t> words;
    EXPECT_EQ(TransferEditorRun(console, 40, 1, words, TransferDirection::Read), c.read);
    if (c.read) {
      EXPECT_EQ(link.written, (std::vector<std::string>{"el 40", "."}));
      EXPECT_EQ(words[0], c.value);
    } else {
      EXPECT_EQ(link.written, std::vector<std::string>{"el 40"});
    }
  }
}

}  // namespace
}  // namespace fieldset
