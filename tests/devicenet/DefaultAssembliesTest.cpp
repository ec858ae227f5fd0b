/*
 * Tests default assembly generation. Each module's channels become mapping entries packed as kind,
 * slot and index bytes, filled eight positions to a record, and every record and position past
 * what is used is reset. Input identifiers and instances are numbered after the outputs, so
 * RxPdoCount is set before inputs are generated. More data than 16 input assemblies can hold is
 * reported in LeftOut, and ClearAssemblies resets both tables for hand definition.
 */
#include <gtest/gtest.h>

#include <functional>

#include "devicenet/AssemblyTypes.h"
#include "devicenet/DefaultAssemblies.h"
#include "devicenet/DeviceNetRack.h"

namespace fieldset {
namespace {

using testing::HandModule;
using testing::NewRack;
using testing::PutHandModule;
using testing::PutModule;

// One expected record; positions past entries.size() must read 0 and "--".
struct ExpectedAssembly {
  std::uint32_t cobId;
  std::vector<std::uint32_t> entries;  // MapCount = size
  std::vector<std::string> channels;   // MapChannel of the used positions; empty: not checked
};

// rxCountBefore is RxPdoCount at generation time, and input identifiers start right after it; an
// empty leftOut means generation must report Complete.
struct GenerationCase {
  const char* name;
  std::function<void(SharedState&)> build;
  Direction direction;
  std::uint8_t rxCountBefore;
  std::vector<ExpectedAssembly> assemblies;
  std::string leftOut;
};

std::vector<std::uint32_t> Repeat(std::uint32_t entry, int times) {
  return std::vector<std::uint32_t>(times, entry);
}

std::vector<std::uint32_t> Concat(const std::vector<std::vector<std::uint32_t>>& parts) {
  std::vector<std::uint32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each analog channel takes two consecutive positions with the same entry, so one eight-position
// record holds four channels.
std::vector<std::uint32_t> AnalogChannels(std::uint8_t kind, std::uint8_t slot, int first, int count) {
  std::vector<std::uint32_t> entries;
  for (int c = first; c < first + count; ++c) {
    entries.push_back(MappingEntry(kind, slot, static_cast<std::uint8_t>(c)));
    entries.push_back(MappingEntry(kind, slot, static_cast<std::uint8_t>(c)));
  }
  return entries;
}

std::vector<GenerationCase> Cases() {
  return {
      {"one 16-channel DO module",
       [](SharedState& s) { PutModule(s, 1, "PX12"); },
       Direction::Receive,
       0,
       {{1, {0x10100, 0x10101}, {"00~07", "08~15"}}},
       ""},
      {"12 DI bytes and 5 analog input channels",
       [](SharedState& s) {
         // Twelve DI bytes at eight per record: the first input record takes slots 0 and 1, the
         // second takes slot 2's four bytes, and analog data starts its own record instead of
         // using the four free positions.
         PutModule(s, 0, "PX03");
         PutModule(s, 1, "PX03");
         PutModule(s, 2, "PX03");
         // Five analog channels fill one record with four and a second with one; identifiers start
         // at 3 because two outputs come first.
         PutHandModule(s, 3, {.Name = "AI5", .ModuleType = 2, .AiChannels = 5});
       },
       Direction::Transmit,
       2,
       {{3,
         {0x30000, 0x30001, 0x30002, 0x30003, 0x30100, 0x30101, 0x30102, 0x30103},
         {"00~07", "08~15", "16~23", "24~31", "00~07", "08~15", "16~23", "24~31"}},
        {4, {0x30200, 0x30201, 0x30202, 0x30203}, {}},
        {5, AnalogChannels(AiChannel, 3, 0, 4), {" 0", " 0", " 1", " 1", " 2", " 2", " 3", " 3"}},
        {6, AnalogChannels(AiChannel, 3, 4, 1), {" 4", " 4"}}},
       ""},
      {"no input module",
       [](SharedState& s) { PutModule(s, 0, "PX12"); },
       Direction::Transmit,
       1,
       {{0xDEAD, {}, {}}},  // the identifier word is left alone
       ""},
      {"three counters",
       [](SharedState& s) { PutHandModule(s, 2, {.Name = "CNT3", .ModuleType = 6, .Counters = 3}); },
       Direction::Transmit,
       0,
       {{1,
         Concat({Repeat(0x50200, 4), Repeat(0x50201, 4)}),
         {" 0", " 0", " 0", " 0", " 1", " 1", " 1", " 1"}},
        {2, Repeat(0x50202, 4), {" 2", " 2", " 2", " 2"}}},
       ""},
      {"20-channel and 4-channel digital inputs",
       [](SharedState& s) {
         // 20 channels need three bytes, the last labelled 16~19; the 4-channel module adds one
         // entry labelled 00~03 to the same record.
         PutHandModule(s, 0, {.Name = "DI20", .ModuleType = 0, .DiChannels = 20});
         PutHandModule(s, 1, {.Name = "DI4", .ModuleType = 0, .DiChannels = 4});
       },
       Direction::Transmit,
       0,
       {{1, {0x30000, 0x30001, 0x30002, 0x30100}, {"00~07", "08~15", "16~19", "00~03"}}},
       ""},
      {"digital and analog outputs start separate assemblies",
       [](SharedState& s) {
         // One DO byte goes into record 1, and four analog output channels fill all eight
         // positions of record 2.
         PutModule(s, 0, "PX17");
         PutModule(s, 1, "PX02");
       },
       Direction::Receive,
       0,
       {{1, {0x10000}, {"00~07"}}, {2, AnalogChannels(AoChannel, 1, 0, 4), {}}},
       ""},
      {"more than 16 input assemblies",
       [](SharedState& s) {
         // At four per record, 70 analog channels would need 18 records; the 16 allowed hold 64,
         // so 6 channels and all 8 counters are left out.
         for (int slot = 0; slot < 7; ++slot) PutModule(s, slot, "SX109");  // 70 analog channels
         PutModule(s, 7, "PX23");                                           // 8 counters
       },
       Direction::Transmit,
       0,
       {},  // checked below: 16 full analog assemblies
       "Only 16 input assemblies can be defined. Left out: 6 analog input channels, 8 counters."},
  };
}

TEST(DefaultAssemblies, GenerationFollowsTheModules) {
  for (const GenerationCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    SharedState state;
    NewRack(state);
    c.build(state);
    state.Settings.RxPdoCount = c.rxCountBefore;
    const Side side = SideOf(c.direction);
    PdoTable& table = AssemblyTable(state, side);
    // Leftovers of an earlier rack must not survive in the generated tables.
    for (PdoRecord& record : table) {
      // Junk in every record, so stale entries past MapCount or past the assembly count would
      // show.
      record.CobId = 0xDEAD;
      record.MapCount = 3;
      record.Mapping.fill(0x10707);
      record.MapSlot.fill(" 7");
      record.MapChannel.fill("56~63");
    }

    const AssemblyGenerationResult result = GenerateDefaultAssemblies(state, c.direction);

    EXPECT_EQ(result.Complete, c.leftOut.empty());
    EXPECT_EQ(result.LeftOut, c.leftOut);
    // An empty expectation list stands for the overflow case: 16 records here, checked in detail
    // in the next test.
    const std::size_t count = c.assemblies.empty() ? 16 : c.assemblies.size();
    // With no input module the count is still 1: one empty record whose identifier word is not
    // rewritten.
    ASSERT_EQ(AssemblyCount(state, side), count);
    for (std::size_t k = 0; k < c.assemblies.size(); ++k) {
      SCOPED_TRACE("assembly " + std::to_string(k));
      const ExpectedAssembly& want = c.assemblies[k];
      const PdoRecord& got = table[k];
      EXPECT_EQ(got.CobId, want.cobId);
      ASSERT_EQ(got.MapCount, want.entries.size());
      for (std::size_t p = 0; p < PdoPositions; ++p) {
        if (p < want.entries.size()) {
          EXPECT_EQ(got.Mapping[p], want.entries[p]) << "position " << p;
          // The slot column is a space followed by the slot taken from the entry.
          EXPECT_EQ(got.MapSlot[p], " " + std::to_string(EntrySlot(want.entries[p]))) << "position " << p;
          if (!want.channels.empty()) {
            EXPECT_EQ(got.MapChannel[p], want.channels[p]) << "position " << p;
          }
        } else {
          EXPECT_EQ(got.Mapping[p], 0u) << "position " << p;
          EXPECT_EQ(got.MapSlot[p], "--") << "position " << p;
          EXPECT_EQ(got.MapChannel[p], "--") << "position " << p;
        }
      }
    }
    // Records past the count must be left empty.
    for (std::size_t k = count; k < PdoTableSize; ++k) {
      EXPECT_EQ(table[k].MapCount, 0) << "idle assembly " << k;
      EXPECT_EQ(table[k].MapSlot[0], "--") << "idle assembly " << k;
    }
  }
}

TEST(DefaultAssemblies, OverflowFillsSixteenAssembliesAndStops) {
  SharedState state;
  NewRack(state);
  for (int slot = 0; slot < 7; ++slot) PutModule(state, slot, "SX109");
  PutModule(state, 7, "PX23");
  GenerateDefaultAssemblies(state, Direction::Transmit);
  ASSERT_EQ(state.Settings.TxPdoCount, 16);
  // Channel 63 (the 64th) is channel 3 of the seventh module, slot 6.
  const PdoRecord& last = state.Settings.TxPdoTable[15];
  EXPECT_EQ(last.MapCount, 8);
  // The 64th channel landing on slot 6 means each SX109 adds 10 channels: 6 × 10 + 3 = 63.
  EXPECT_EQ(last.Mapping[7], MappingEntry(AiChannel, 6, 3));
  // RxPdoCount is 0 here, so the sixteenth input record is numbered 16.
  EXPECT_EQ(last.CobId, 16u);
}

TEST(DefaultAssemblies, NumberingOfInputsFollowsTheOutputs) {
  SharedState state;
  state.Settings.RxPdoCount = 3;
  // Output instances start at 0x64; inputs come after the RxPdoCount outputs, 0x64 + 3 + k, giving
  // 0x67 and 0x6A. Sequence numbers count from 1: output k is k + 1, input k is RxPdoCount + k +
  // 1, so input 1 is 5.
  EXPECT_EQ(OutputInstanceId(0), 0x64);
  EXPECT_EQ(InputInstanceId(state, 0), 0x67);
  EXPECT_EQ(InputInstanceId(state, 3), 0x6A);
  EXPECT_EQ(OutputSequenceNumber(2), 3);
  EXPECT_EQ(InputSequenceNumber(state, 1), 5);
}

TEST(DefaultAssemblies, ClearingPreparesHandDefinition) {
  SharedState state;
  // The node number feeds the identifiers ClearAssemblies gives the input records.
  state.Rack.NodeId = 5;
  for (PdoRecord& record : state.Settings.RxPdoTable) {
    record.CobId = 42;
    record.MapCount = 2;
    record.Mapping[0] = 0x10000;
    record.EventTimer = 255;
  }
  state.Settings.RxPdoCount = 3;
  state.Settings.TxPdoCount = 2;
  ClearAssemblies(state, Direction::Receive);
  ClearAssemblies(state, Direction::Transmit);
  EXPECT_EQ(state.Settings.RxPdoCount, 0);
  EXPECT_EQ(state.Settings.TxPdoCount, 0);
  for (std::size_t t = 0; t < PdoTableSize; ++t) {
    SCOPED_TRACE("position " + std::to_string(t));
    EXPECT_EQ(state.Settings.RxPdoTable[t].CobId, 42u);  // outputs keep their identifier
    EXPECT_EQ(state.Settings.RxPdoTable[t].MapCount, 0);
    EXPECT_EQ(state.Settings.RxPdoTable[t].Mapping[0], 0u);
    EXPECT_EQ(state.Settings.RxPdoTable[t].EventTimer, 0);
    EXPECT_EQ(state.Settings.RxPdoTable[t].TransTypeIndex, 1);
    // The first four input records get 0x180 + 0x100·t + NodeId (t = 2 gives 0x385); the rest get
    // 0x80000000.
    const std::uint32_t inputId = t < 4 ? 0x180 + 0x100 * t + 5 : 0x80000000u;
    EXPECT_EQ(state.Settings.TxPdoTable[t].CobId, inputId);
  }
}

}  // namespace
}  // namespace fieldset
