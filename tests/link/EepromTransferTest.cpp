#include <gtest/gtest.h>

#include "link/EepromTransfer.h"
#include "support/EmulatorLink.h"

namespace fieldset {
namespace {

using testing::EmulatorLink;
using testing::FastConfig;

struct TransferFixture : ::testing::Test {
  SharedState state;
  EmulatorLink link{FastConfig(8, {})};
  Console console{state, link};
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

TEST_F(TransferFixture, ChainCarriesEveryWordAcrossBlocksBothWays) {
  // 63, 64 and 65 words sit on the first block edge; 327 is the longest image
  // (16 output and 16 input user-defined assemblies).
  for (std::size_t n : {1u, 63u, 64u, 65u, 128u, 327u}) {
    auto written = Pattern(n);
    auto toWrite = written;
    ASSERT_TRUE(TransferBlockChain(console, n, toWrite, TransferDirection::Write)) << n;
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(link.emulator->ReadLong(2 + static_cast<int>(i / 64), static_cast<int>(4 * (i % 64))),
                written[i])
          << "word " << i << " of " << n;
    std::vector<std::uint32_t> read;
    ASSERT_TRUE(TransferBlockChain(console, n, read, TransferDirection::Read)) << n;
    ASSERT_GE(read.size(), n);
    read.resize(n);
    EXPECT_EQ(read, written) << n;
    // Reading answers every long with its own value: nothing changed.
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(link.emulator->ReadLong(2 + static_cast<int>(i / 64), static_cast<int>(4 * (i % 64))),
                written[i]);
  }
}

TEST_F(TransferFixture, WordsOfOneBlockAndTheLongAfterThem) {
  auto words = Pattern(53);
  ASSERT_TRUE(TransferWords(console, 0, 40, 53, words, TransferDirection::Write));
  link.emulator->WriteLong(0, 40 + 4 * 53, 1234);
  std::vector<std::uint32_t> read;
  ASSERT_TRUE(TransferWords(console, 0, 40, 53, read, TransferDirection::Read));
  ASSERT_EQ(read.size(), 54u);
  EXPECT_EQ(read[53], 1234u);
  read.resize(53);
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

}  // namespace
}  // namespace fieldset
