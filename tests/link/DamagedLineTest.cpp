// One character of the conversation changed on the cable, in either
// direction, at many places of a Connect, a backup, a restore and a reset,
// under every way the controller's editor may end a block and with and
// without an echo. An operation that says it succeeded has done exactly what
// it does on a clean line; one that failed has said so; a read never leaves
// the EEPROM changed, and a backup handed over before a write holds the
// words the controller held.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <string>

#include "link/Connect.h"
#include "link/EepromBackup.h"
#include "link/RestoreOperation.h"
#include "support/EmulatorLink.h"
#include "support/FaultSweep.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

const LocalDateTime kNow{2026, 12, 13, 9, 30, 0};

void Load(sim::ControllerEmulator& controller, const Eeprom& e) {
  for (int block = 0; block < 16; ++block)
    for (int word = 0; word < 64; ++word) controller.WriteLong(block, 4 * word, e[block][word]);
}

// "block B, address A: X, not Y" for the first word where `a` and `b`
// differ, or "" when they are alike.
std::string FirstDifference(const Eeprom& a, const Eeprom& b) {
  for (int block = 0; block < 16; ++block)
    for (int word = 0; word < 64; ++word)
      if (a[block][word] != b[block][word])
        return "block " + std::to_string(block) + ", address " + std::to_string(4 * word) + ": " +
               std::to_string(a[block][word]) + ", not " + std::to_string(b[block][word]);
  return {};
}

bool IsValueLine(const std::string& line) {
  return !line.empty() && (std::isdigit(static_cast<unsigned char>(line.front())) || line.front() == '-');
}

// A kind of character the line may change, and what it becomes.
struct Damage {
  const char* name;
  bool command;  // on its way to the controller, or back
  // Whether character `at` of `text` is of the kind; `line` is the whole
  // line sent (commands) or empty (replies).
  std::function<bool(const std::string& text, std::size_t at)> is;
  std::function<char(char)> into;
};

char NextDigit(char c) { return static_cast<char>('0' + (c - '0' + 1) % 10); }

const Damage kDamages[] = {
    {"the '.' that closes the editor, as a digit", true,
     [](const std::string& line, std::size_t at) { return line == ".\r" && at == 0; }, [](char) { return '5'; }},
    {"a digit of a value typed", true,
     [](const std::string& line, std::size_t at) { return IsValueLine(line) && std::isdigit(line[at]); }, NextDigit},
    {"a digit of an address", true,
     [](const std::string& line, std::size_t at) { return line.rfind("el ", 0) == 0 && std::isdigit(line[at]); },
     NextDigit},
    {"a line end, as a digit", true, [](const std::string& line, std::size_t at) { return line[at] == '\r'; },
     [](char) { return '7'; }},
    {"a digit of a reply", false, [](const std::string& text, std::size_t at) { return std::isdigit(text[at]); },
     NextDigit},
    {"a line break of a reply, as a digit", false,
     [](const std::string& text, std::size_t at) { return text[at] == '\r'; }, [](char) { return '3'; }},
    {"a prompt character", false,
     [](const std::string& text, std::size_t at) { return text[at] == '>' || text[at] == ']'; },
     [](char) { return '#'; }},
};

// Changes the `target`-th character of one kind (counted from 0) on its way.
class DamagingLink : public EmulatorLink {
 public:
  DamagingLink(sim::EmulatorConfig config, const Damage& damage, std::size_t target)
      : EmulatorLink(std::move(config)), damage_(damage), target_(target) {}

  void Write(const std::string& bytes) override {
    std::string sent = bytes;
    if (damage_.command)
      for (std::size_t i = 0; i < sent.size(); ++i)
        if (damage_.is(bytes, i) && seen_++ == target_) sent[i] = damage_.into(sent[i]);
    EmulatorLink::Write(sent);
  }
  std::string ReadAll() override {
    std::string read = EmulatorLink::ReadAll();
    if (!damage_.command)
      for (std::size_t i = 0; i < read.size(); ++i)
        if (damage_.is(read, i) && seen_++ == target_) read[i] = damage_.into(read[i]);
    return read;
  }
  // Characters of the kind that went by.
  std::size_t Seen() const { return seen_; }

 private:
  const Damage& damage_;
  std::size_t target_;
  std::size_t seen_ = 0;
};

struct Behaviour {
  sim::EditorEnd end;
  bool echo;
};

std::string Name(const Behaviour& b) {
  const char* ends[] = {"Close", "Next", "Wrap"};
  return std::string("End") + ends[static_cast<int>(b.end)] + (b.echo ? "Echo" : "NoEcho");
}

std::vector<Behaviour> EveryBehaviour() {
  std::vector<Behaviour> all;
  for (auto end : {sim::EditorEnd::Close, sim::EditorEnd::Next, sim::EditorEnd::Wrap})
    for (bool echo : {true, false}) all.push_back({end, echo});
  return all;
}

// What one run left: the EEPROM, and whether the operation said it succeeded.
struct Outcome {
  bool succeeded = false;
  Eeprom after{};
};

struct DamagedLine : ::testing::TestWithParam<Behaviour> {
  // A 4-slot CANopen rack whose EEPROM holds a configuration, a block-1 image
  // and a chain that crosses into block 3 (so reads and writes meet the end
  // of a block), the rest a pattern.
  sim::EmulatorConfig Controller() const {
    auto config = FastConfig(4, {"PX05", "SX105", "PX02", "SX113"});
    config.nodeId = 5;
    config.editorEnd = GetParam().end;
    config.echo = GetParam().echo;
    return config;
  }

  void SetUp() override {
    EmulatorLink link(Controller());
    SharedState state;
    state.Session.SelectedApplication = Application::CANopen;
    ScriptedOperator person;
    Console console(state.Link, link);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done);
    for (int block = 1; block < 8; ++block)
      for (int word = 0; word < 64; ++word)
        link.emulator->WriteLong(block, 4 * word, 7919u * static_cast<std::uint32_t>(block * 64 + word) + 13u);
    // Header: block 1 of 8 bytes, a chain of 66 words.
    link.emulator->WriteLong(0, 44, (8u << 16) | (4u * 66u));
    stored = Contents(*link.emulator);
    connected = state;
    connected.Eeprom.Block0Image.clear();
  }

  // Runs `operation` once on a clean line, then with the `k`-th character of
  // every kind changed for a spread of k; `check` judges each run.
  template <typename Operation, typename Check>
  void Sweep(const char* what, const Eeprom& start, Operation operation, Check check) {
    for (const Damage& damage : kDamages) {
      DamagingLink clean(Controller(), damage, SIZE_MAX);
      Load(*clean.emulator, start);
      ASSERT_TRUE(operation(clean)) << what << " fails on a clean line";
      const Eeprom cleanAfter = Contents(*clean.emulator);
      const std::size_t count = clean.Seen();
      const std::size_t step = std::max<std::size_t>(1, count / 24);
      for (std::size_t k = 0; k < count; k += step) {
        DamagingLink link(Controller(), damage, k);
        Load(*link.emulator, start);
        Outcome run;
        run.succeeded = operation(link);
        run.after = Contents(*link.emulator);
        check(run, cleanAfter,
              std::string(what) + ", " + damage.name + " number " + std::to_string(k) + " of " + std::to_string(count));
        if (HasFailure()) return;
      }
    }
  }

  Eeprom stored{};
  SharedState connected;
};

INSTANTIATE_TEST_SUITE_P(EveryConsole, DamagedLine, ::testing::ValuesIn(EveryBehaviour()),
                         [](const auto& info) { return Name(info.param); });

// A read never changes the EEPROM; a Connect that succeeds took what a clean
// one takes, and a backup that succeeds holds what the EEPROM holds.
TEST_P(DamagedLine, ReadsChangeNothingAndTakeOnlyWhatIsThere) {
  SharedState cleanState;
  {
    EmulatorLink link(Controller());
    Load(*link.emulator, stored);
    cleanState.Session.SelectedApplication = Application::CANopen;
    ScriptedOperator person;
    Console console(cleanState.Link, link);
    ASSERT_EQ(Connect(cleanState, console, person, 1), OperationResult::Done);
  }
  Sweep(
      "Connect", stored,
      [&](EmulatorLink& link) {
        SharedState state;
        state.Session.SelectedApplication = Application::CANopen;
        ScriptedOperator person;
        Console console(state.Link, link);
        if (Connect(state, console, person, 1) != OperationResult::Done) return false;
        EXPECT_EQ(state.Rack.NodeId, cleanState.Rack.NodeId);
        EXPECT_EQ(state.Eeprom.Block0Image, cleanState.Eeprom.Block0Image);
        EXPECT_EQ(state.Eeprom.Block1Image, cleanState.Eeprom.Block1Image);
        EXPECT_EQ(state.Eeprom.Block2Image, cleanState.Eeprom.Block2Image);
        for (int s = 0; s < 4; ++s)
          EXPECT_EQ(state.Rack.SlotTable[s].ModelName, cleanState.Rack.SlotTable[s].ModelName);
        return true;
      },
      [&](const Outcome& run, const Eeprom&, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(FirstDifference(run.after, stored), "") << "the EEPROM changed";
      });
  Sweep(
      "backup", stored,
      [&](EmulatorLink& link) {
        SharedState state = connected;
        ScriptedOperator person;
        Console console(state.Link, link);
        link.Open(1);
        EepromBackup backup;
        const bool read = BackupWholeEeprom(state, console, person, kNow, backup);
        link.Close();
        if (!read) return false;
        for (const EepromRun& run : backup.Blocks)
          for (std::size_t k = 0; k < run.Words.size(); ++k)
            EXPECT_EQ(run.Words[k], link.emulator->ReadLong(run.Block, run.Address + 4 * static_cast<int>(k)))
                << "block " << run.Block << " word " << k;
        return true;
      },
      [&](const Outcome& run, const Eeprom&, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(FirstDifference(run.after, stored), "") << "the EEPROM changed";
      });
}

// A "." the line turned into a digit after a read is stored by the editor:
// Connect puts the long back, reads it back and tells the person.
TEST_P(DamagedLine, ADotTurnedIntoADigitIsPutBackAndSaid) {
  DamagingLink link(Controller(), kDamages[0], 10);
  Load(*link.emulator, stored);
  SharedState state;
  state.Session.SelectedApplication = Application::CANopen;
  ScriptedOperator person;
  Console console(state.Link, link);
  ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done) << person.LastStatus();
  EXPECT_GT(link.Seen(), 10u);
  EXPECT_EQ(FirstDifference(Contents(*link.emulator), stored), "");
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text,
            "The line damaged a command to the controller; what it changed was put back and read back.");
  EXPECT_NE(person.messages[0].detail.find("was typed back and read back"), std::string::npos)
      << person.messages[0].detail;
}

// A restore and a reset that succeed leave what they leave on a clean line;
// one that fails has told the person; the backup taken before either holds
// what the controller held.
TEST_P(DamagedLine, WritesEndAsOnACleanLineOrSaySo) {
  // The backup to restore: the stored EEPROM; the controller holds it with
  // words changed in block 0, block 1 and the chain.
  EepromBackup backup;
  {
    EmulatorLink link(Controller());
    Load(*link.emulator, stored);
    SharedState state = connected;
    ScriptedOperator person;
    Console console(state.Link, link);
    link.Open(1);
    ASSERT_TRUE(BackupWholeEeprom(state, console, person, kNow, backup));
  }
  Eeprom changed = stored;
  for (const auto& [block, word] :
       {std::pair{0, 14}, std::pair{0, 20}, std::pair{1, 1}, std::pair{2, 63}, std::pair{3, 0}, std::pair{3, 1}})
    changed[block][word] ^= 0x00A5005Au;

  std::vector<EepromBackup> saved;
  const auto expectSavedBackups = [&](const Eeprom& before) {
    for (const EepromBackup& b : saved)
      for (const EepromRun& run : b.Blocks)
        for (std::size_t k = 0; k < run.Words.size(); ++k) {
          const long long offset = run.Address + 4LL * static_cast<long long>(k);
          EXPECT_EQ(run.Words[k], before[run.Block + offset / 256][(offset % 256) / 4])
              << "the backup holds a word the controller never held: block " << run.Block << " word " << k;
        }
  };
  const auto judge = [&](const Eeprom& before) {
    return [&, before](const Outcome& run, const Eeprom& cleanAfter, const std::string& where) {
      SCOPED_TRACE(where);
      expectSavedBackups(before);
      if (run.succeeded) {
        EXPECT_EQ(FirstDifference(run.after, cleanAfter), "") << "said it succeeded";
      }
    };
  };
  const auto saveInto = [&](const EepromBackup& b) {
    saved.push_back(b);
    return BackupSaveResult{true, "/backups/b.json", {}};
  };

  Sweep(
      "restore", changed,
      [&](EmulatorLink& link) {
        saved.clear();
        SharedState state = connected;
        ScriptedOperator person;
        Console console(state.Link, link);
        RestoreRequest request;
        request.PortNumber = 1;
        request.SaveBackup = saveInto;
        request.Now = kNow;
        const RestoreResult result = RestoreEeprom(state, console, person, backup, request);
        if (result.Result != OperationResult::Done) {
          EXPECT_FALSE(person.messages.empty()) << "failed without a word";
          return false;
        }
        return true;
      },
      judge(changed));
  Sweep(
      "reset", stored,
      [&](EmulatorLink& link) {
        saved.clear();
        SharedState state = connected;
        ScriptedOperator person;
        person.answers = {true};
        Console console(state.Link, link);
        const OperationResult result = ResetEeprom(state, console, person, 1, saveInto, kNow);
        if (result != OperationResult::Done) {
          EXPECT_FALSE(person.messages.empty()) << "failed without a word";
          return false;
        }
        return true;
      },
      judge(stored));
}

}  // namespace
}  // namespace fieldset
