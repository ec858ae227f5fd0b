/*
 * Tests of Connect against an emulated controller, each run through a Console bound to the link
 * and a ScriptedOperator that records messages, statuses and questions, with the outcome checked
 * in SharedState. Many tests connect once, store a block-0 image into the emulator's EEPROM from
 * byte 40 of block 0, then connect again to see whether the stored ranges come back, are offered
 * for keeping, or are dropped as a changed arrangement. Other tests check the failure paths
 * (silence, a bad node ID, port opening errors, damaged module names) and the exact port reads
 * Connect sends.
 */
#include <gtest/gtest.h>

#include "link/Block0Image.h"
#include "link/Connect.h"
#include "modules/ChannelRanges.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

// The write time passed to every BuildBlock0Image call in these tests.
const LocalDateTime kWritten{2026, 12, 11, 14, 35, 7};

// Rack must run before RunConnect or StoreImage, because link stays null until Rack creates it;
// state and person carry over between calls unless a test resets them.
struct ConnectFixture : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;

  // Maps the test's Application onto the emulator's own enum and replaces link, so a later Rack
  // also discards the earlier emulator's EEPROM. Baud-rate text is loaded for CANopen and then for
  // app, so with the default app the same text is loaded twice.
  void Rack(int slots, const std::vector<std::string>& rack, Application app = Application::CANopen, int node = 5) {
    auto config = FastConfig(slots, rack);
    config.nodeId = node;
    config.application =
        app == Application::CANopen ? sim::Application::Canopen : sim::Application::DeviceNet;
    link = std::make_unique<EmulatorLink>(config);
    LoadBaudRateText(state, Application::CANopen);
    LoadBaudRateText(state, app);
  }

  // A new Console is built for every call, bound to the current state.Link and link; Connect is
  // always asked for port 1 here.
  OperationResult RunConnect() {
    Console console(state.Link, *link);
    return Connect(state, console, person, 1);
  }

  // Stores a block-0 image for the current state as a finish would.
  void StoreImage(Application app) {
    // The block sizes are set on state before the image is built from that state.
    state.Eeprom.Block1Size = 28;
    state.Eeprom.Block2Size = 0;
    // Word i of the image lands at byte address 40 + 4i of block 0; for example, word 3 goes to
    // byte 52.
    const auto words = BuildBlock0Image(state, app, kWritten);
    for (std::size_t i = 0; i < words.size(); ++i)
      link->emulator->WriteLong(0, 40 + 4 * static_cast<int>(i), words[i]);
  }
};

// An erased EEPROM yields Damaged validity and default values, but no message to the operator. The
// emulator's node 5 is read back, and the "-" slot gives an empty name and UnknownModule.
TEST_F(ConnectFixture, ErasedEepromGivesDefaultsWithoutArrangementMessage) {
  Rack(8, {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "-"});
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  EXPECT_TRUE(state.Rack.RackKnown);
  EXPECT_FALSE(state.Operation.Busy);
  EXPECT_FALSE(link->IsOpen());
  EXPECT_EQ(state.Rack.NodeId, 5);
  EXPECT_EQ(state.Rack.BaudCode, 3);
  EXPECT_EQ(state.Rack.SlotCount, 8);
  EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Damaged);
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_TRUE(person.messages.empty());
  EXPECT_EQ(FirmwareText(state), "1.02---2007/11/05");
  const char* models[] = {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", ""};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(state.Rack.SlotTable[s].ModelName, models[s]) << s;
  EXPECT_EQ(state.Rack.SlotTable[7].ModuleCode, UnknownModule);
  EXPECT_EQ(state.Rack.SlotTable[1].RangeCode[0], 0x08);  // first range of the list
  EXPECT_EQ(state.Eeprom.Block2Size, 0);
  EXPECT_EQ(person.statuses.front(), "Connecting");
}

// Checks the exact sequence of "inp" port reads, including the two spellings of the same port
// value, and that every slot's model is identified from them.
TEST(ConnectPortReads, SlotIdsAreReadInTheControllersWrittenForms) {
  // Slot 1's port and slot 6's are both 0x180; "inp 0x0180" and "inp 0x180"
  // tell them apart.
  struct Case {
    int slots;
    std::vector<std::string> rack;
    std::vector<std::string> reads;
  };
  // The 4-slot rack expects only the first seven reads of the 8-slot list; the 8-slot rack adds
  // four more.
  const std::vector<Case> cases = {
      {8,
       {"PX05", "PX01", "-", "SX105", "PX02", "-", "PX23", "PX03"},
       {"inp 0x3a0", "inp 0x3c0", "inp 0x1c0", "inp 0x0100", "inp 0x0180", "inp 0x0200", "inp 0x0280",
        "inp 0x140", "inp 0x160", "inp 0x180", "inp 0x1A0"}},
      {4,
       {"-", "PX23", "PX01", "SX101"},
       {"inp 0x3a0", "inp 0x3c0", "inp 0x1c0", "inp 0x0100", "inp 0x0180", "inp 0x0200", "inp 0x0280"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + " slots");
    EmulatorLink link(FastConfig(c.slots, c.rack));
    SharedState state;
    ScriptedOperator person;
    Console console(state.Link, link);
    ASSERT_EQ(Connect(state, console, person, 1), OperationResult::Done) << person.LastStatus();
    std::vector<std::string> reads;
    // rfind with position 0 is a prefix test, so only lines that begin with "inp " are kept.
    for (const std::string& line : link.SentLines())
      if (line.rfind("inp ", 0) == 0) reads.push_back(line);
    // Each port read twice: two readings must agree.
    std::vector<std::string> twice;
    // Each expected read is duplicated next to itself, so the order must be a, a, b, b and so on.
    for (const std::string& read : c.reads) twice.insert(twice.end(), {read, read});
    EXPECT_EQ(reads, twice);
    // A "-" in the rack description means an empty slot, whose ModelName must be empty.
    for (int s = 0; s < c.slots; ++s)
      EXPECT_EQ(state.Rack.SlotTable[s].ModelName, c.rack[static_cast<std::size_t>(s)] == "-" ? "" : c.rack[s])
          << "slot " << s;
  }
}

// Ranges chosen on a DeviceNet rack, stored, and then read back into an empty state must match
// channel by channel, including the ten channels of the SX109 slot.
TEST_F(ConnectFixture, StoredImageThatMatchesRestoresTheRanges) {
  Rack(4, {"PX01", "SX109", "PX05", "-"}, Application::DeviceNet, 12);
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  EXPECT_EQ(state.Rack.NodeId, 12);  // two decimal digits on the DeviceNet switches
  const int chosen[] = {1, 2, 3, 4, 0, 1, 2, 3};
  SetChannelRanges(state, 0, chosen);
  const int tc[] = {20, 19, 18, 17, 16, 15, 14, 13, 12, 7};
  SetChannelRanges(state, 1, tc);
  StoreImage(Application::DeviceNet);

  // The state is replaced with one that holds only the DeviceNet baud text, so any range the
  // second Connect finds can only come from the stored image.
  SharedState fresh;
  LoadBaudRateText(fresh, Application::DeviceNet);
  state = fresh;
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Damaged);
  EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
  // DeviceNet is recorded as stored application 1 in this image.
  EXPECT_EQ(state.Eeprom.StoredApplication, 1);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[ch], chosen[ch]) << ch;
  for (int ch = 0; ch < 10; ++ch) EXPECT_EQ(state.Rack.SlotTable[1].RangeIndex[ch], tc[ch]) << "SX109 channel " << ch;
  EXPECT_TRUE(person.messages.empty());
}

// Runs once keeping the old information and once discarding it; person, state and link are rebuilt
// on each pass, so the second pass starts from a fresh EEPROM.
TEST_F(ConnectFixture, NewModuleAskedAndAnsweredNoDiscardsTheImage) {
  for (bool keep : {true, false}) {
    person = {};
    state = {};
    Rack(4, {"PX01", "-", "SX101", "-"});
    ASSERT_EQ(RunConnect(), OperationResult::Done);
    const int chosen[] = {2, 2, 2, 2, 2, 2, 2, 2};
    SetChannelRanges(state, 0, chosen);
    StoreImage(Application::CANopen);
    // The same EEPROM now sees a rack with a PX02 added in the empty slot 1, which makes Connect
    // ask its single question.
    link->Replace(FastConfig(4, {"PX01", "PX02", "SX101", "-"}));
    // The scripted answer to that question, consumed in order.
    person.answers = {keep};
    ASSERT_EQ(RunConnect(), OperationResult::Done);
    ASSERT_EQ(person.questions.size(), 1u);
    EXPECT_EQ(person.questions[0].text,
              "New additional Modules have been detected. Do you want to reserve the old information?");
    EXPECT_TRUE(state.Rack.SlotIsNew[1]);
    if (keep) {
      EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
      EXPECT_TRUE(person.messages.empty());
      EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[0], 2);  // the other slots keep their ranges
      EXPECT_EQ(state.Rack.SlotTable[1].RangeIndex[0], 0);  // the new one starts at the first range
    } else {
      EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
      EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"Module Arrangement has benn changed!"});
      EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[0], 0);
    }
  }
}

// A module missing from the stored arrangement triggers no question: the image is dropped with the
// arrangement-changed message.
TEST_F(ConnectFixture, RemovedModuleIsAChangedArrangement) {
  Rack(4, {"PX01", "PX02", "-", "-"});
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  StoreImage(Application::CANopen);
  link->Replace(FastConfig(4, {"PX01", "-", "-", "-"}));
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  EXPECT_TRUE(person.questions.empty());
  EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"Module Arrangement has benn changed!"});
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
}

// Each case builds its own emulator; the silentAfter values set where the emulator falls silent. A
// node ID of 128 fails with a message that differs from the status text.
TEST_F(ConnectFixture, BadRepliesAndSilenceFailWithTheirMessages) {
  struct Case {
    const char* name;
    std::size_t silentAfter;
    int node;
    const char* message;
    const char* status;
  };
  const Case cases[] = {
      {"silence at the node-ID read", 5, 5, "Timeout", "Timeout"},
      {"silence in the EEPROM read", 40, 5, "Timeout", "Timeout"},
      {"node ID 128", 0, 128, "NodeID Error", "NodeID or Application error"},
  };
  for (const auto& c : cases) {
    state = {};
    person = {};
    auto config = FastConfig(8, {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "-"});
    config.silentAfter = c.silentAfter;
    config.nodeId = c.node;
    link = std::make_unique<EmulatorLink>(config);
    LoadBaudRateText(state, Application::CANopen);
    EXPECT_EQ(RunConnect(), OperationResult::Failed) << c.name;
    EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(person.LastStatus(), c.status) << c.name;
    EXPECT_FALSE(state.Operation.Busy) << c.name;
    EXPECT_FALSE(state.Rack.RackKnown) << c.name;
    EXPECT_FALSE(link->IsOpen()) << c.name;
  }
}

// InUse and OtherError return Failed, with the occupied-port text or the link's own error text.
// NotFound returns NotStarted with a "Warning" title. In every case Busy is cleared.
TEST_F(ConnectFixture, PortOpeningFailuresAreReported) {
  struct Case {
    std::uint8_t port;
    PortOpenResult::Status status;
    OperationResult result;
    const char* message;
    const char* title;
  };
  const Case cases[] = {
      {3, PortOpenResult::Status::InUse, OperationResult::Failed, "COM 3 has been occupied", ""},
      {3, PortOpenResult::Status::OtherError, OperationResult::Failed, "port text", ""},
      {3, PortOpenResult::Status::NotFound, OperationResult::NotStarted, "Can't open COM 3!", "Warning"},
  };
  for (const auto& c : cases) {
    person = {};
    Rack(4, {"PX01"});
    // Set after Rack, because Rack creates a new link that would otherwise replace this result.
    link->openResult = {c.status, "port text", {}};
    Console console(state.Link, *link);
    EXPECT_EQ(Connect(state, console, person, c.port), c.result) << c.message;
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, c.message);
    EXPECT_EQ(person.messages[0].title, c.title);
    EXPECT_FALSE(state.Operation.Busy);
  }
  // Port 0 returns NotStarted with one message and never tries to open the link, which the
  // unchanged opens count shows.
  person = {};
  Console console(state.Link, *link);
  const int opensBefore = link->opens;
  EXPECT_EQ(Connect(state, console, person, 0), OperationResult::NotStarted);  // empty port list
  EXPECT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(link->opens, opensBefore);
}

// After ResetEeprom, words 40 to 120 of block 0 read zero, and the next Connect treats the image
// as Damaged without telling the operator.
TEST_F(ConnectFixture, ResetThenConnectFindsNoImage) {
  Rack(8, {"PX01", "PX02", "-", "-", "-", "-", "-", "PX05"});
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  StoreImage(Application::CANopen);
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  ASSERT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
  Console console(state.Link, *link);
  ASSERT_EQ(ResetEeprom(state, console, person, 1), OperationResult::Done);
  for (int address = 40; address <= 120; address += 4) EXPECT_EQ(link->emulator->ReadLong(0, address), 0u);
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Damaged);
  EXPECT_TRUE(person.messages.empty());
  // Checked points: 0 gives 17, 4 gives 24 and 8 gives 31, so the limit rises by seven for every
  // four added to the argument across these values.
  EXPECT_EQ(ResetEepromWordLimit(0), 17);
  EXPECT_EQ(ResetEepromWordLimit(4), 24);
  EXPECT_EQ(ResetEepromWordLimit(8), 31);
}

}  // namespace
}  // namespace fieldset

namespace fieldset {
namespace {

// A counter slot's chosen mode is stored in the image and restored on reconnect.
TEST_F(ConnectFixture, CounterModesSurviveAReconnect) {
  Rack(4, {"SX132", "PX23", "-", "-"});
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[0], 0x50);  // a fresh rack starts in counter mode
  // Chooses position 1 for both channels of the SX132.
  const int frequency[] = {1, 1};
  SetChannelRanges(state, 0, frequency);
  StoreImage(Application::CANopen);
  ASSERT_EQ(RunConnect(), OperationResult::Done);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeIndex[0], 1);
  EXPECT_EQ(state.Rack.SlotTable[0].RangeCode[1], 0x51);
}

// Writes a distinct range on every row, checks the raw block-0 words of each slot, then reconnects
// from an empty state and compares.
TEST_F(ConnectFixture, CanopenRangesRoundTripInTwoWordsPerSlot) {
  struct Case {
    int slots;
    std::vector<std::string> rack;
  };
  const std::vector<Case> cases = {
      {4, {"SX109", "PX23", "SX132", "PX01"}},
      {8, {"PX05", "SX103", "SX109", "PX02", "SX113", "PX23", "SX107", "SX132"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + " slots");
    state = SharedState{};
    Rack(c.slots, c.rack, Application::CANopen);
    state.Session.SelectedApplication = Application::CANopen;
    ASSERT_EQ(RunConnect(), OperationResult::Done);
    // A different choice on every channel row of every slot with ranges.
    for (int s = 0; s < c.slots; ++s) {
      // Slots with no range family are skipped.
      const ChannelRangePanel panel = ShowChannelRanges(state, s);
      if (!panel.HasFamily) continue;
      std::vector<int> positions;
      positions.reserve(static_cast<std::size_t>(panel.Rows));
      // Row r of slot s takes position (r + s + 1) modulo the number of items. With three items,
      // slot 0 gets 1, 2, 0, 1 and slot 1 gets 2, 0, 1, 2, so neighbouring slots differ.
      for (int r = 0; r < panel.Rows; ++r)
        positions.push_back((r + s + 1) % static_cast<int>(panel.Items.size()));
      SetChannelRanges(state, s, positions);
    }
    // Copied before StoreImage because state is replaced further down and the copy is what the
    // reload is compared against.
    const SharedState written = state;
    StoreImage(Application::CANopen);

    // Slot s at words R + 2s and R + 2s + 1, channels 0..7; the rest 0.
    const Block0Layout l = Block0LayoutFor(static_cast<std::uint8_t>(c.slots), Application::CANopen);
    // Word k of block 0 is the long at byte 40 + 4k.
    const auto word = [&](int k) { return link->emulator->ReadLong(0, 40 + 4 * k); };
    for (int s = 0; s < c.slots; ++s) {
      const auto& codes = written.Rack.SlotTable[s].RangeCode;
      for (int w = 0; w < 2; ++w)
        EXPECT_EQ(word(l.RangeWords + 2 * s + w), std::uint32_t{codes[4 * w]} << 24 |
                                                      std::uint32_t{codes[4 * w + 1]} << 16 |
                                                      std::uint32_t{codes[4 * w + 2]} << 8 | codes[4 * w + 3])
            << "slot " << s << " word " << w;
    }
    // Every word after the last slot's range words, up to the block-0 size in words, must be zero.
    for (int k = l.RangeWords + 2 * c.slots;
         k < Block0SizeFor(static_cast<std::uint8_t>(c.slots), Application::CANopen) / 4; ++k)
      EXPECT_EQ(word(k), 0u) << "word " << k;

    state = SharedState{};
    LoadBaudRateText(state, Application::CANopen);
    ASSERT_EQ(RunConnect(), OperationResult::Done);
    ASSERT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
    for (int s = 0; s < c.slots; ++s) {
      const SlotRecord& w = written.Rack.SlotTable[s];
      const SlotRecord& r = state.Rack.SlotTable[s];
      // Slots with no analog or counter channels carry no ranges and are skipped.
      if (w.AiChannels + w.AoChannels + w.CounterChannels == 0) continue;
      // Only the first eight channels are compared, since a CANopen image stores eight per slot,
      // as StoredRangeChannels reports.
      for (int ch = 0; ch < std::min<int>(w.ChannelCount, 8); ++ch) {
        EXPECT_EQ(r.RangeIndex[ch], w.RangeIndex[ch]) << w.ModelName << " slot " << s << " channel " << ch;
        EXPECT_EQ(r.RangeCode[ch], w.RangeCode[ch]) << w.ModelName << " slot " << s << " channel " << ch;
      }
    }
  }
}

// A controller whose serial-bus replies name "SX105" differently the first
// `times` times.
struct NameDamagingLink : EmulatorLink {
  using EmulatorLink::EmulatorLink;
  // Only a read whose bytes contain the whole name "SX105" is altered, and only its first
  // occurrence. Each altered read uses up one of times, so reads after that pass through
  // unchanged.
  std::string ReadAll() override {
    std::string bytes = EmulatorLink::ReadAll();
    const auto at = bytes.find("SX105");
    if (at != std::string::npos && times > 0) {
      --times;
      bytes.replace(at, 5, damaged);
    }
    return bytes;
  }
  // Text that replaces "SX105"; its length may differ from five.
  std::string damaged;
  // How many reads are still to be damaged; zero leaves every reply intact.
  int times = 0;
};

// A damaged name must never rewrite the stored image. One bad reading is outvoted, while two
// consistent bad readings count as a changed arrangement, leaving the stored configuration
// unusable for that session only.
TEST(ConnectModuleNames, ADamagedNameNeverDropsTheStoredConfiguration) {
  struct Case {
    const char* what;
    std::string damaged;
    int times;
    bool chunks;
    const char* failure;  // nullptr: Connect succeeds
    int valid;            // 1 when a successful Connect leaves the stored configuration usable
    std::vector<std::string> messages;
  };
  const char* kChanged = "Module Arrangement has benn changed!";
  const std::vector<Case> cases = {
      {"plain reply", "SX105", 0, false, nullptr, 1, {}},
      {"replies in pieces", "SX105", 0, true, nullptr, 1, {}},
      {"blanks inside the name", "S X1 05", 1, false, nullptr, 1, {}},
      // Every name is read twice; a third reading decides between two that differ.
      {"unknown once", "SX1O5", 1, false, nullptr, 1, {}},
      {"another module once", "SX101", 1, false, nullptr, 1, {}},
      {"unknown twice: a module the catalogue lacks", "SX1O5", 2, false, nullptr, 0, {kChanged}},
      {"another module twice: the module was changed", "SX101", 2, false, nullptr, 0, {kChanged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto config = FastConfig(4, {"PX05", "SX105", "-", "PX01"});
    config.chunks = c.chunks;
    NameDamagingLink link(config);
    // Store a configuration for the rack as it is.
    {
      SharedState first;
      LoadBaudRateText(first, Application::CANopen);
      ScriptedOperator person;
      Console console(first.Link, link);
      ASSERT_EQ(Connect(first, console, person, 1), OperationResult::Done);
      first.Eeprom.Block1Size = 28;
      first.Eeprom.Block2Size = 0;
      const auto words = BuildBlock0Image(first, Application::CANopen, kWritten);
      for (std::size_t i = 0; i < words.size(); ++i)
        link.emulator->WriteLong(0, 40 + 4 * static_cast<int>(i), words[i]);
    }
    // Damage is armed only now, so it affects only the second Connect.
    link.damaged = c.damaged;
    link.times = c.times;
    SharedState state;
    LoadBaudRateText(state, Application::CANopen);
    ScriptedOperator person;
    Console console(state.Link, link);
    const OperationResult result = Connect(state, console, person, 1);
    if (c.failure) {
      EXPECT_EQ(result, OperationResult::Failed);
      EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{c.failure});
      EXPECT_EQ(person.LastStatus(), c.failure);
      EXPECT_FALSE(state.Rack.RackKnown);
    } else {
      ASSERT_EQ(result, OperationResult::Done) << person.LastStatus();
      EXPECT_EQ((state.Eeprom.Validity == ImageValidity::Usable ? 1 : 0), c.valid);
      EXPECT_EQ(person.MessageTexts(), c.messages);
    }
    // The stored image is as it was: nothing was written.
    EXPECT_EQ(link.emulator->ReadLong(0, 40) >> 16, 436u);
  }
}

// CANopen stores eight range channels and DeviceNet sixteen, so rows 8 and 9 can be set only on
// DeviceNet. On CANopen they come with a reason that names CANopen.
TEST(RangeRows, ChannelsEightAndNineAreSettableOnDeviceNetOnly) {
  for (const Application app : {Application::CANopen, Application::DeviceNet}) {
    SharedState state;
    LoadBaudRateText(state, app);
    EXPECT_EQ(StoredRangeChannels(app), app == Application::CANopen ? 8 : 16);
    for (int row = 0; row < 10; ++row) {
      const RangeRowAvailability a = ChannelRowAvailability(state, row);
      // For example, row 9 is settable on DeviceNet but not on CANopen, while row 7 is settable on
      // both.
      const bool settable = app == Application::DeviceNet || row < 8;
      EXPECT_EQ(a.Settable, settable) << row;
      EXPECT_EQ(a.Reason.empty(), settable) << row;
      if (!settable) {
        EXPECT_NE(a.Reason.find("CANopen"), std::string::npos) << a.Reason;
      }
    }
  }
}

}  // namespace
}  // namespace fieldset
