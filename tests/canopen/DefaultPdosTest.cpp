/*
 * Checks GenerateDefaultPdos against a table of racks. Each case places modules in slot order,
 * leaves stale data in the tables, and generates one direction. It then compares the PDO count,
 * selected PDOs rendered by Describe, the left-out totals and the message. The expected layout
 * puts digital bytes in PDO 1 and then in PDO 5 onward. Analog channels go four to a PDO, first in
 * PDOs 2 to 4 and then in the PDOs after the last digital one, up to 16 PDOs. A count never falls
 * below the four predefined PDOs. ExpectRecordStates then checks every record for default settings
 * and consistent empty positions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "canopen/CanopenRack.h"
#include "canopen/DefaultPdos.h"

namespace fieldset {
namespace {

using namespace fieldset::testing;

// Rows the catalogue does not have, for channel counts no real rack reaches.
constexpr ModuleRow AI5{"AI5", 1, 2, 5, 0, 0, 0, 5, 0, "AI(0x03)"};
constexpr ModuleRow AI3{"AI3", 1, 2, 3, 0, 0, 0, 3, 0, "AI(0x03)"};
constexpr ModuleRow AO20{"AO20", 1, 3, 20, 0, 0, 20, 0, 0, "AO(0x02)"};
// 255 channels round up to 32 digital bytes, so four of these modules overflow the 16 receive
// PDOs.
constexpr ModuleRow DO255{"DO255", 1, 1, 255, 255, 0, 0, 0, 0, "DO(0x00)"};

// "COB-ID: mapping@slot/channel ..." over the occupied positions; the
// second byte of a 16-bit object shows as "+".
std::string Describe(const PdoRecord& pdo) {
  // Each occupied position prints as mapping@slot/channel, for example 60000108@ 0/00~07 for a
  // one-byte digital object. The loop stops at the smaller of MapCount and PdoPositions, so an
  // oversize MapCount cannot index past the arrays.
  std::string text = NumberToHexText(pdo.CobId) + ":";
  for (std::size_t p = 0; p < pdo.MapCount && p < PdoPositions; ++p) {
    const std::string mapping = pdo.Mapping[p] == MapContinuation ? "+" : NumberToHexText(pdo.Mapping[p]);
    text += " " + mapping + "@" + pdo.MapSlot[p] + "/" + pdo.MapChannel[p];
  }
  return text;
}

// Only the positions listed in pdos are compared. The left-out counts and message default to a
// complete generation.
struct GenerationCase {
  const char* name;
  std::uint8_t nodeId;
  std::vector<ModuleRow> modules;  // slots 0, 1, 2, ...
  Direction direction;
  int count;
  std::map<int, std::string> pdos;  // position -> Describe()
  int digitalLeftOut = 0;
  int analogLeftOut = 0;
  std::string message = {};
};

// Builds the expected text for count consecutive analog channels. Each channel maps the object,
// sub-index firstChannel+k in hex and bit length 0x10, then a continuation position with the same
// slot and channel. For object 6401 and channel 13 the mapping is 64010D10.
std::string AnalogRun(const char* object, int firstChannel, int count, const char* slot, int firstWithin) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    const std::string sub = PaddedDecimal(firstChannel + k, 2);
    const std::string within = SignedText(firstWithin + k);
    char mapping[16];
    std::snprintf(mapping, sizeof mapping, "%s%02X10", object, firstChannel + k);
    text += std::string(" ") + mapping + "@" + slot + "/" + within + " +@" + slot + "/" + within;
  }
  return text;
}

// Transmit COB-IDs are 0x180, 0x280, 0x380 and 0x480 plus the node ID, and receive ones 0x200 to
// 0x500 plus the node ID. PDOs past the fourth carry 80000000 on transmit and C0000000 on receive.
// Digital objects are 6000 for inputs or 6200 for outputs with length 08, with sub-indices
// numbered from 1 across all modules.
const std::vector<GenerationCase>& Cases() {
  // Worked case with 9 digital bytes and 50 analog channels: bytes 1-8 go to PDO 1 and byte 9 to
  // PDO 5. Channels 1-12 fill PDOs 2-4, and the other 38 take PDOs 6 to 15, the last holding
  // channels 49-50, so the count is 15. With four DO255 modules, only 8 + 12 x 8 = 104 of the 128
  // bytes fit, leaving 24 out. PDOs 2-4 take 12 of AO20's 20 channels, leaving 8.
  static const std::vector<GenerationCase> cases = {
      {"no modules: the four predefined PDOs, empty",
       3,
       {},
       Direction::Transmit,
       4,
       {{0, "183:"}, {1, "283:"}, {2, "383:"}, {3, "483:"}}},
      {"no modules, receive side", 3, {}, Direction::Receive, 4, {{0, "203:"}, {1, "303:"}, {2, "403:"}, {3, "503:"}}},
      {"8 digital bytes fill PDO 1 exactly",
       1,
       {PX03, SX115},
       Direction::Transmit,
       4,
       {{0,
         "181: 60000108@ 0/00~07 60000208@ 0/08~15 60000308@ 0/16~23 60000408@ 0/24~31"
         " 60000508@ 1/00~07 60000608@ 1/08~15 60000708@ 1/16~23 60000808@ 1/24~31"},
        {1, "281:"}}},
      {"9 digital bytes: the ninth alone in PDO 5, not valid",
       1,
       {PX03, SX115, PX06},
       Direction::Transmit,
       5,
       {{0,
         "181: 60000108@ 0/00~07 60000208@ 0/08~15 60000308@ 0/16~23 60000408@ 0/24~31"
         " 60000508@ 1/00~07 60000608@ 1/08~15 60000708@ 1/16~23 60000808@ 1/24~31"},
        {3, "481:"},
        {4, "80000000: 60000908@ 2/00~07"}}},
      {"24 digital output bytes use PDOs 1, 5 and 6",
       9,
       {PX04, PX04, PX04, SX116, SX116, SX116},
       Direction::Receive,
       6,
       {{0,
         "209: 62000108@ 0/00~07 62000208@ 0/08~15 62000308@ 0/16~23 62000408@ 0/24~31"
         " 62000508@ 1/00~07 62000608@ 1/08~15 62000708@ 1/16~23 62000808@ 1/24~31"},
        {1, "309:"},
        {2, "409:"},
        {3, "509:"},
        {4,
         "C0000000: 62000908@ 2/00~07 62000A08@ 2/08~15 62000B08@ 2/16~23 62000C08@ 2/24~31"
         " 62000D08@ 3/00~07 62000E08@ 3/08~15 62000F08@ 3/16~23 62001008@ 3/24~31"},
        {5,
         "C0000000: 62001108@ 4/00~07 62001208@ 4/08~15 62001308@ 4/16~23 62001408@ 4/24~31"
         " 62001508@ 5/00~07 62001608@ 5/08~15 62001708@ 5/16~23 62001808@ 5/24~31"}}},
      {"5 analog inputs: PDO 2 full, PDO 3 holds the fifth",
       2,
       {AI5},
       Direction::Transmit,
       4,
       {{0, "182:"},
        {1, "282:" + AnalogRun("6401", 1, 4, " 0", 0)},
        {2, "382:" + AnalogRun("6401", 5, 1, " 0", 4)},
        {3, "482:"}}},
      {"13 analog with 12 digital: the 13th after the last digital PDO",
       4,
       {PX03, SX115, PX03, SX109, AI3},
       Direction::Transmit,
       6,
       {{4, "80000000: 60000908@ 2/00~07 60000A08@ 2/08~15 60000B08@ 2/16~23 60000C08@ 2/24~31"},
        {1, "284:" + AnalogRun("6401", 1, 4, " 3", 0)},
        {2, "384:" + AnalogRun("6401", 5, 4, " 3", 4)},
        {3, "484:" + AnalogRun("6401", 9, 2, " 3", 8) + AnalogRun("6401", 11, 2, " 4", 0)},
        {5, "80000000:" + AnalogRun("6401", 13, 1, " 4", 2)}}},
      {"the transmit example of node 5",
       5,
       {PX07, PX01},
       Direction::Transmit,
       4,
       {{0, "185: 60000108@ 0/00~07 60000208@ 0/08~15"},
        {1, "285:" + AnalogRun("6401", 1, 4, " 1", 0)},
        {2, "385:" + AnalogRun("6401", 5, 4, " 1", 4)},
        {3, "485:"}}},
      {"a byte that is not full ends at the module's last channel",
       6,
       {PX16, PX15, PX12},
       Direction::Receive,
       4,
       {{0, "206: 62000108@ 0/00~03 62000208@ 1/00~05 62000308@ 2/00~07 62000408@ 2/08~15"}}},
      {"counters and analog outputs of mixed racks",
       7,
       {PX23, SX132, PX02},
       Direction::Receive,
       4,
       {{0, "207: 62000108@ 1/00~01"}, {1, "307:" + AnalogRun("6411", 1, 4, " 2", 0)}}},
      {"exactly 16 transmit PDOs: 8 digital bytes and 60 analog channels",
       1,
       {PX03, SX115, SX109, SX109, SX109, SX109, SX109, SX109},
       Direction::Transmit,
       16,
       {{15, "80000000:" + AnalogRun("6401", 57, 4, " 7", 6)}}},
      {"70 analog channels: 10 left out",
       1,
       {PX03, SX109, SX109, SX109, SX109, SX109, SX109, SX109},
       Direction::Transmit,
       16,
       {{15, "80000000:" + AnalogRun("6401", 57, 4, " 6", 6)}},
       0,
       10,
       "Only 16 transmit PDOs fit: 10 analog input channels were left out of the PDOs."},
      {"9 digital bytes and 50 analog: PDOs 2-4, then 6-15",
       1,
       {PX03, SX115, PX06, SX109, SX109, SX109, SX109, SX109},
       Direction::Transmit,
       15,
       {{3, "481:" + AnalogRun("6401", 9, 2, " 3", 8) + AnalogRun("6401", 11, 2, " 4", 0)},
        {5, "80000000:" + AnalogRun("6401", 13, 4, " 4", 2)},
        {14, "80000000:" + AnalogRun("6401", 49, 2, " 7", 8)}}},
      {"digital bytes beyond PDO 16 leave no room for analog channels",
       1,
       {DO255, DO255, DO255, DO255, AO20},
       Direction::Receive,
       16,
       {{15,
         "C0000000: 62006108@ 3/00~07 62006208@ 3/08~15 62006308@ 3/16~23 62006408@ 3/24~31"
         " 62006508@ 3/32~39 62006608@ 3/40~47 62006708@ 3/48~55 62006808@ 3/56~63"},
        {3, "501:" + AnalogRun("6411", 9, 4, " 4", 8)}},
       24,
       8,
       "Only 16 receive PDOs fit: 24 digital output bytes and 8 analog output channels were left out of the "
       "PDOs."},
  };
  return cases;
}

// Every record, used or not, must keep transmission type index 1 and a zero inhibit time and event
// timer. Records past the count must be idle with no mappings. In any record, a position is filled
// exactly when it lies below MapCount.
void ExpectRecordStates(const PdoTable& table, int count, std::uint32_t idleCobId, const std::string& name) {
  for (int n = 0; n < static_cast<int>(PdoTableSize); ++n) {
    const PdoRecord& pdo = table[n];
    SCOPED_TRACE(name + ", PDO position " + std::to_string(n));
    EXPECT_EQ(pdo.TransTypeIndex, 1);
    EXPECT_EQ(pdo.InhibitTime, 0);
    EXPECT_EQ(pdo.EventTimer, 0);
    if (n >= count) {
      EXPECT_EQ(pdo.CobId, idleCobId);
      EXPECT_EQ(pdo.MapCount, 0);
    }
    for (std::size_t p = 0; p < PdoPositions; ++p) {
      const bool occupied = p < pdo.MapCount;
      // Filled means a nonzero mapping and slot and channel texts other than --.
      EXPECT_EQ(pdo.Mapping[p] != 0, occupied) << "position " << p;
      EXPECT_EQ(pdo.MapSlot[p] == "--", !occupied) << "position " << p;
      EXPECT_EQ(pdo.MapChannel[p] == "--", !occupied) << "position " << p;
    }
  }
}

TEST(DefaultPdos, GeneratesTheProfileLayout) {
  for (const GenerationCase& c : Cases()) {
    SharedState state = EmptyRack(8, c.nodeId);
    for (std::size_t slot = 0; slot < c.modules.size(); ++slot)
      Place(state, static_cast<std::uint8_t>(slot), c.modules[slot]);
    // Leftovers of an earlier generation must not survive.
    for (auto& pdo : state.Settings.RxPdoTable) pdo.Mapping.fill(0x12345678);
    // Receive mappings and transmit map counts are spoiled separately, so receive cases catch
    // stale mappings and transmit cases catch stale counts.
    for (auto& pdo : state.Settings.TxPdoTable) pdo.MapCount = 8;

    const PdoGenerationResult result = GenerateDefaultPdos(state, c.direction);

    const bool receive = c.direction == Direction::Receive;
    const PdoTable& table = receive ? state.Settings.RxPdoTable : state.Settings.TxPdoTable;
    const int count = receive ? state.Settings.RxPdoCount : state.Settings.TxPdoCount;
    EXPECT_EQ(count, c.count) << c.name;
    for (const auto& [position, text] : c.pdos)
      EXPECT_EQ(Describe(table[position]), text) << c.name << ", position " << position;
    EXPECT_EQ(result.DigitalBytesLeftOut, c.digitalLeftOut) << c.name;
    EXPECT_EQ(result.AnalogChannelsLeftOut, c.analogLeftOut) << c.name;
    // Complete() must agree with an empty message in every case.
    EXPECT_EQ(result.Complete(), c.message.empty()) << c.name;
    EXPECT_EQ(result.Message, c.message) << c.name;
    ExpectRecordStates(table, count, receive ? RxIdleCobId : TxIdleCobId, c.name);
  }
}

// Generating transmit after receive must leave the receive table as it was. Both counts stay at 4
// because PX05's two bytes each way fit in PDO 1.
TEST(DefaultPdos, EachDirectionRebuildsOnlyItsOwnTable) {
  SharedState state = EmptyRack(4, 5);
  Place(state, 0, PX05);
  GenerateDefaultPdos(state, Direction::Receive);
  const PdoTable receive = state.Settings.RxPdoTable;
  GenerateDefaultPdos(state, Direction::Transmit);
  EXPECT_EQ(Describe(state.Settings.TxPdoTable[0]), "185: 60000108@ 0/00~07 60000208@ 0/08~15");
  EXPECT_EQ(Describe(state.Settings.RxPdoTable[0]), Describe(receive[0]));
  EXPECT_EQ(Describe(state.Settings.RxPdoTable[0]), "205: 62000108@ 0/00~07 62000208@ 0/08~15");
  EXPECT_EQ(state.Settings.RxPdoCount, 4);
  EXPECT_EQ(state.Settings.TxPdoCount, 4);
}

TEST(DefaultPdos, SingularWordingForOneLeftOutChannel) {
  SharedState state = EmptyRack(8, 1);
  // 61 channels: 12 in PDOs 2-4 plus 48 in PDOs 5-16 make 60, so exactly one channel is left out
  // and the message uses the singular.
  constexpr ModuleRow ai61{"AI61", 1, 2, 61, 0, 0, 0, 61, 0, "AI(0x03)"};
  Place(state, 0, ai61);
  const PdoGenerationResult result = GenerateDefaultPdos(state, Direction::Transmit);
  EXPECT_EQ(result.Message, "Only 16 transmit PDOs fit: 1 analog input channel was left out of the PDOs.");
  EXPECT_EQ(state.Settings.TxPdoCount, 16);
}

}  // namespace
}  // namespace fieldset
