// A read never changes the EEPROM, whatever the line does to it. Every long
// is read with "el A" and closed with ".", never by typing back the value
// shown, so a character changed on the line (in a reply, or in a command)
// can fail a Connect or a backup, but never store anything. Swept over every
// byte of a Connect and of a backup read, for every way the controller's
// editor may end a block and may answer a line that is no number.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "link/Block0Image.h"
#include "link/Connect.h"
#include "link/EepromBackup.h"
#include "modules/ChannelRanges.h"
#include "support/EmulatorLink.h"
#include "support/FaultSweep.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

const LocalDateTime kWritten{2026, 12, 11, 14, 35, 7};

enum class Side { Command, Reply };

// One bit of one byte changed on its way, as line noise does it: byte `at`
// of what the program writes, or of what it reads. A single-bit error never
// turns a line the program sends into a number (the "." that closes the
// editor, for one, is two bits from any digit), so it is a fault the
// program can survive without a store; a digit typed for a "." by a person
// would store, and no reader could prevent that.
class NoisyLink : public EmulatorLink {
 public:
  NoisyLink(sim::EmulatorConfig config, Side side, std::size_t at)
      : EmulatorLink(std::move(config)), side_(side), at_(at) {}

  void Write(const std::string& bytes) override {
    std::string sent = bytes;
    if (side_ == Side::Command) Damage(sent);
    EmulatorLink::Write(sent);
  }
  std::string ReadAll() override {
    std::string read = EmulatorLink::ReadAll();
    if (side_ == Side::Reply) Damage(read);
    return read;
  }
  // Bytes that went by on the noisy side.
  std::size_t Seen() const { return seen_; }

 private:
  void Damage(std::string& bytes) {
    for (char& c : bytes) {
      if (seen_++ == at_) c = static_cast<char>(c ^ (1 << (at_ % 7)));
    }
  }
  Side side_;
  std::size_t at_;
  std::size_t seen_ = 0;
};

struct Behaviour {
  sim::EditorEnd end;
  sim::EditorOther other;
};

std::string Name(const Behaviour& b) {
  const char* ends[] = {"Close", "Next", "Wrap"};
  const char* others[] = {"Error", "Close", "Step"};
  return std::string("End") + ends[static_cast<int>(b.end)] + "Other" + others[static_cast<int>(b.other)];
}

std::vector<Behaviour> EveryBehaviour() {
  std::vector<Behaviour> all;
  for (auto end : {sim::EditorEnd::Close, sim::EditorEnd::Next, sim::EditorEnd::Wrap})
    for (auto other : {sim::EditorOther::Error, sim::EditorOther::Close, sim::EditorOther::Step})
      all.push_back({end, other});
  return all;
}

struct ReadStoresNothing : ::testing::TestWithParam<Behaviour> {
  // A 4-slot CANopen rack with a stored configuration whose block-2 chain
  // crosses into block 3, so the reads select more than one block.
  sim::EmulatorConfig Controller() const {
    auto config = FastConfig(4, {"PX05", "SX105", "PX02", "SX113"});
    config.nodeId = 5;
    config.editorEnd = GetParam().end;
    config.editorOther = GetParam().other;
    return config;
  }

  void SetUp() override {
    EmulatorLink link(Controller());
    SharedState state;
    state.Session.SelectedApplication = Application::CANopen;
    ScriptedOperator person;
    Console console(state.Link, link);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done);
    const int sx105[] = {3, 3, 3, 3, 3, 3, 3, 3};
    SetChannelRanges(state, 1, sx105);
    state.Eeprom.Block1Size = 8;
    state.Eeprom.Block2Size = 4 * 66;
    const auto block0 = BuildBlock0Image(state, Application::CANopen, kWritten);
    for (std::size_t i = 0; i < block0.size(); ++i)
      link.emulator->WriteLong(0, 40 + 4 * static_cast<int>(i), block0[i]);
    for (int i = 0; i < 2; ++i) link.emulator->WriteLong(1, 4 * i, 1000u + i);
    for (int i = 0; i < 66; ++i) link.emulator->WriteLong(2 + i / 64, 4 * (i % 64), 7919u * i);
    stored = Contents(*link.emulator);
  }

  std::unique_ptr<NoisyLink> Noisy(Side side, std::size_t at) const {
    auto link = std::make_unique<NoisyLink>(Controller(), side, at);
    for (int block = 0; block < 16; ++block)
      for (int word = 0; word < 64; ++word) link->emulator->WriteLong(block, 4 * word, stored[block][word]);
    return link;
  }

  // Runs `operation` once with every byte of one side damaged in turn; the
  // EEPROM must come out as it went in every time.
  template <typename Operation>
  void Sweep(const char* what, Operation operation) {
    for (const Side side : {Side::Command, Side::Reply}) {
      const char* sideName = side == Side::Command ? "command" : "reply";
      // A clean run tells how many bytes there are to damage.
      auto clean = Noisy(side, SIZE_MAX);
      ASSERT_TRUE(operation(*clean)) << what << " fails on a clean line";
      const std::size_t bytes = clean->Seen();
      ASSERT_GT(bytes, 100u);
      for (std::size_t at = 0; at < bytes; ++at) {
        auto link = Noisy(side, at);
        operation(*link);
        ASSERT_EQ(Contents(*link->emulator), stored)
            << what << ": " << sideName << " byte " << at << " of " << bytes << " changed the EEPROM";
      }
    }
  }

  Eeprom stored{};
};

INSTANTIATE_TEST_SUITE_P(EveryEditor, ReadStoresNothing, ::testing::ValuesIn(EveryBehaviour()),
                         [](const auto& info) { return Name(info.param); });

TEST_P(ReadStoresNothing, ConnectWithAnyByteDamaged) {
  Sweep("Connect", [](EmulatorLink& link) {
    SharedState state;
    state.Session.SelectedApplication = Application::CANopen;
    ScriptedOperator person;
    person.defaultAnswer = true;
    Console console(state.Link, link);
    return Connect(state, console, person, 1) == OperationResult::Done &&
           state.Eeprom.Validity == ImageValidity::Usable && state.Eeprom.Block2Image.size() == 66;
  });
}

TEST_P(ReadStoresNothing, BackupReadWithAnyByteDamaged) {
  Sweep("backup", [](EmulatorLink& link) {
    SharedState state;
    state.Session.SelectedApplication = Application::CANopen;
    state.Rack.SlotCount = 4;
    ScriptedOperator person;
    Console console(state.Link, link);
    link.Open(1);
    EepromBackup backup;
    const bool read = BackupBeforeWrite(state, console, person, {}, kWritten, backup);
    link.Close();
    return read && backup.Blocks.size() == 3 && backup.Blocks[2].Words.size() == 66;
  });
}

}  // namespace
}  // namespace fieldset
