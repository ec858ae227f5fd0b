// The fieldset-cli program against trellis-sim on a pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SimProcess.h"
#include "files/RackFileJson.h"
#include "rack/RackRacks.h"
#include "support/CliProcess.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

using testing::RunCli;

// Runs the CLI through scan, write, scan again, a write that does not match the rack, reset, scan,
// a scan with no port, and a scan after the emulator has stopped. Each is checked by its exit
// status: 0 on success, 1 when the controller disagrees or is gone, and 2 when --port is missing.
TEST(CliEndToEnd, ScanWriteResetAndTheirExitStatuses) {
  const fs::path dir = testing::FreshTestFolder("fieldset-cli-e2e");
  sim::SimProcess sim;
  ASSERT_TRUE(sim.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,SX105,-,PX02", "--node", "21",
                                           "--pace", "0", "--latency", "0"}))
      << sim.Error();
  // The path is wrapped in single quotes because RunCli goes through a shell, as the redirection
  // in RunCliInto shows. This keeps the path a single argument.
  const std::string port = "--port '" + sim.DevicePath() + "'";
  // Matches the emulator's rack, with "None" for its empty slot 2. Range code 1 on all eight SX105
  // channels is what the later scan shows as -5..+5 V on CH 7.
  std::ofstream(dir / "rack.json")
      << R"({"application": "CANopen", "slotCount": 4, "nodeId": 21, "baudCode": 3,
      "slots": ["PX05", "SX105", "None", "PX02"], "ranges": {"1": [1, 1, 1, 1, 1, 1, 1, 1]},
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})";
  // Names PX01 in slot 2, where the emulator has no module, so the write must fail before storing
  // anything.
  std::ofstream(dir / "wrong.json")
      << R"({"application": "CANopen", "slotCount": 4, "nodeId": 21, "baudCode": 3,
      "slots": ["PX05", "SX105", "PX01", "PX02"]})";

  // A freshly started emulator holds no stored configuration, so the scan reports none.
  testing::CliRun scan = RunCli("scan " + port + " --app canopen");
  ASSERT_EQ(scan.status, 0) << scan.out;
  EXPECT_NE(scan.out.find("Node ID: 21"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("Stored configuration: none"), std::string::npos) << scan.out;

  // The EDS file lands in --out and is named after node 21; the write's output must print that
  // path.
  testing::CliRun write =
      RunCli("write '" + (dir / "rack.json").string() + "' " + port + " --out '" + dir.string() + "'");
  ASSERT_EQ(write.status, 0) << write.out;
  EXPECT_NE(write.out.find((dir / "COPn21.eds").string()), std::string::npos) << write.out;
  EXPECT_TRUE(fs::exists(dir / "COPn21.eds"));

  // After a successful write, the scan reports the configuration as kept and shows the stored
  // ranges.
  scan = RunCli("scan " + port + " --app canopen");
  EXPECT_NE(scan.out.find("Stored configuration: kept"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("CH 7: -    5.00    V  ~  +    5.00    V"), std::string::npos) << scan.out;

  testing::CliRun wrong = RunCli("write '" + (dir / "wrong.json").string() + "' " + port);
  EXPECT_EQ(wrong.status, 1) << wrong.out;
  EXPECT_NE(wrong.out.find("Slot 2 holds None, the rack file names PX01"), std::string::npos) << wrong.out;

  // Reset is given no --app. The JSON scan that follows still reports no stored configuration.
  testing::CliRun reset = RunCli("reset " + port);
  EXPECT_EQ(reset.status, 0) << reset.out;
  scan = RunCli("scan " + port + " --app canopen --json");
  EXPECT_NE(scan.out.find("\"storedConfiguration\": \"none\""), std::string::npos) << scan.out;

  // No port at all is a usage error, status 2, distinct from a failed run.
  EXPECT_EQ(RunCli("scan --app canopen").status, 2);
  // Once the emulator has stopped, its device path is gone, so the scan fails with status 1.
  sim.Stop();
  testing::CliRun gone = RunCli("scan " + port);
  EXPECT_EQ(gone.status, 1) << gone.out;
  fs::remove_all(dir);
}

// Sixteen user-defined assemblies each way need more than one block of the
// chain; the write crosses the block edges and is read back whatever the
// controller's editor does after the last long of a block.
TEST(CliEndToEnd, AssembliesAcrossBlocksUnderEveryEditorEnd) {
  const fs::path dir = testing::FreshTestFolder("fieldset-cli-e2e-ends");
  std::string outputs, inputs;
  // Builds 16 output and 16 input assemblies, each a JSON array of two units. The k test puts a
  // comma before every item but the first.
  for (int k = 0; k < 16; ++k) {
    outputs += std::string(k ? ", " : "") + R"([{"slot": 0, "unit": 1}, {"slot": 0, "unit": 0}])";
    inputs += std::string(k ? ", " : "") + R"([{"slot": 1, "unit": 3}, {"slot": 0, "unit": 0}])";
  }
  std::ofstream(dir / "rack.json") << R"({"application": "DeviceNet", "slotCount": 4, "nodeId": 7,
      "baudCode": 0, "slots": ["PX05", "PX01", "None", "None"],
      "devicenet": {"produced": [1, 0, 0], "consumed": 1, "defaultConnection": 0, "outputs": [)"
                                   << outputs << R"(], "inputs": [)" << inputs << "]}}";
  // The same EDS bytes from both writes: the file's dates are pinned.
  ::setenv("SOURCE_DATE_EPOCH", "1765584000", 1);
  // Runs the same two writes under each of the editor's three block-end behaviours, each against a
  // new emulator. SCOPED_TRACE names the behaviour in any failure.
  for (const char* end : {"close", "next", "wrap"}) {
    SCOPED_TRACE(end);
    sim::SimProcess sim;
    ASSERT_TRUE(
        sim.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,PX01,-,-", "--node", "7", "--app",
                                     "devicenet", "--pace", "0", "--latency", "0", "--editor-end", end}))
        << sim.Error();
    const std::string port = "--port '" + sim.DevicePath() + "'";
    const std::string write =
        "write '" + (dir / "rack.json").string() + "' " + port + " --out '" + dir.string() + "'";
    testing::CliRun first = RunCli(write + " --backup-dir '" + (dir / "backups").string() + "'");
    ASSERT_EQ(first.status, 0) << first.out;
    // Reads the EDS file from the first write, so the second write's file can be compared byte for
    // byte.
    std::ifstream in(dir / "TAVODNS 7.eds", std::ios::binary);
    const std::string eds((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testing::CliRun scan = RunCli("scan " + port + " --json");
    ASSERT_EQ(scan.status, 0) << scan.out;
    EXPECT_NE(scan.out.find("\"storedConfiguration\": \"kept\""), std::string::npos) << scan.out;
    // A second write starts from the stored assemblies and gives the same file.
    testing::CliRun second = RunCli(write + " --backup-dir '" + (dir / "backups").string() + "'");
    ASSERT_EQ(second.status, 0) << second.out;
    std::ifstream again(dir / "TAVODNS 7.eds", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), eds);
    sim.Stop();
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
  fs::remove_all(dir);
}

// Standard output into `outFile`, standard error returned.
testing::CliRun RunCliInto(const std::string& args, const fs::path& outFile) {
  // The shell applies redirections left to right. "2>&1" first points standard error at the
  // captured stream, then ">file" moves only standard output to the file, so CliRun::out holds
  // standard error alone.
  return RunCli(args + " 2>&1 >'" + outFile.string() + "'");
}

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sixteen assemblies each way: the chain of block 2 runs on into the next
// blocks, where the controller's editor may close, go on or wrap.
RackFile ChainRack() {
  // The same 16 two-unit assemblies each way as the JSON of the previous test, so block 2's chain
  // runs past its block. Slot 1 also gets range codes.
  RackFile rack;
  rack.application = Application::DeviceNet;
  rack.slotCount = 4;
  rack.nodeId = 7;
  rack.modules = {"PX05", "PX01", "None", "None"};
  rack.ranges = {{1, {1, 2, 3, 4, 0, 1, 2, 3}}};
  rack.devicenet.outputs = std::vector<std::vector<RackUnit>>(16, {{0, 1}, {0, 0}});
  rack.devicenet.inputs = std::vector<std::vector<RackUnit>>(16, {{1, 3}, {0, 0}});
  rack.devicenet.produced = {1, 0, 0};
  rack.devicenet.consumed = 1;
  return rack;
}

// What a second controller held before it became a clone: the same modules,
// other settings.
RackFile Earlier(const RackFile& rack) {
  // Keeps the modules, slot count and node id so the clone's write is accepted. It drops the
  // ranges and application settings and leaves one input assembly, so the clone starts out holding
  // something other than the source.
  RackFile earlier = rack;
  earlier.ranges.clear();
  earlier.canopen = RackFile::Canopen{};
  earlier.devicenet = RackFile::DeviceNet{};
  earlier.devicenet.inputs = std::vector<std::vector<RackUnit>>{{{rack.slotCount == 4 ? 1 : 6, 0}}};
  return earlier;
}

// scan --json on one controller, write to another with the same modules and
// switches, scan that one: the same file, whatever the controllers' editors
// do at the end of a block.
TEST(CliEndToEnd, ScanJsonClonesAController) {
  // The folder is emptied and recreated for each case and editor end, so no file from an earlier
  // run can satisfy a later one.
  const fs::path dir = testing::TestFolder("fieldset-cli-e2e-clone");
  // Only a chain that crosses a block edge meets the editor's end.
  const std::vector<const char*> anyEnd = {"next"};
  const std::vector<const char*> everyEnd = {"close", "next", "wrap"};
  // ends refers to anyEnd or everyEnd, which outlive the loop.
  const struct {
    const char* name;
    RackFile rack;
    const std::vector<const char*>& ends;
  } cases[] = {{"CANopen", testing::CanopenRack(true), anyEnd},
               {"DeviceNet", testing::DeviceNetRack(), anyEnd},
               {"DeviceNetChain", ChainRack(), everyEnd}};
  for (const auto& c : cases) {
    for (const char* end : c.ends) {
      SCOPED_TRACE(std::string(c.name) + ", editor end " + end);
      fs::remove_all(dir);
      fs::create_directories(dir);
      std::string modules;
      // Turns the rack's module names into the emulator's --rack list, where "None" becomes "-".
      // For example, PX05, PX01, None, None becomes "PX05,PX01,-,-".
      for (const std::string& name : c.rack.modules)
        modules += (modules.empty() ? "" : ",") + (name == "None" ? "-" : name);
      const bool canopen = c.rack.application == Application::CANopen;
      const std::vector<std::string> options = {"--slots",      std::to_string(c.rack.slotCount),
                                                "--rack",       modules,
                                                "--node",       std::to_string(c.rack.nodeId),
                                                "--baud",       std::to_string(c.rack.baudCode),
                                                "--app",        canopen ? "canopen" : "devicenet",
                                                "--pace",       "0",
                                                "--latency",    "0",
                                                "--editor-end", end};
      // Both emulators get identical options, so they have the same modules, node id and baud
      // code.
      sim::SimProcess source, clone;
      ASSERT_TRUE(source.Start(TRELLIS_SIM_PATH, options)) << source.Error();
      ASSERT_TRUE(clone.Start(TRELLIS_SIM_PATH, options)) << clone.Error();
      const std::string from = " --port '" + source.DevicePath() + "'";
      const std::string to = " --port '" + clone.DevicePath() + "'";
      const std::string app = canopen ? " --app canopen" : "";
      const std::string quietly =
          " --quiet --out '" + dir.string() + "' --backup-dir '" + (dir / "backups").string() + "'";
      ASSERT_TRUE(SaveRackFile(dir / "rack.json", c.rack).Ok);
      ASSERT_TRUE(SaveRackFile(dir / "earlier.json", Earlier(c.rack)).Ok);

      // The source receives the rack and the clone receives Earlier's settings. The clone write
      // must then replace stored data rather than fill an erased controller.
      testing::CliRun set = RunCli("write '" + (dir / "rack.json").string() + "'" + from + quietly);
      ASSERT_EQ(set.status, 0) << set.out;
      set = RunCli("write '" + (dir / "earlier.json").string() + "'" + to + quietly);
      ASSERT_EQ(set.status, 0) << set.out;

      // Standard output goes to source.json. An empty standard error shows the JSON scan printed
      // nothing besides the file.
      const testing::CliRun scanned = RunCliInto("scan --json" + app + from, dir / "source.json");
      ASSERT_EQ(scanned.status, 0) << scanned.out;
      EXPECT_EQ(scanned.out, "");
      // The scan's JSON is fed back as a rack file, which is the clone step itself.
      const testing::CliRun cloned = RunCli("write '" + (dir / "source.json").string() + "'" + to + quietly);
      ASSERT_EQ(cloned.status, 0) << cloned.out;
      const testing::CliRun rescanned = RunCliInto("scan --json" + app + to, dir / "clone.json");
      ASSERT_EQ(rescanned.status, 0) << rescanned.out;

      // The clone, scanned the same way, must give exactly the same JSON text as the source.
      const std::string text = FileText(dir / "source.json");
      EXPECT_EQ(FileText(dir / "clone.json"), text);
      // Everything but the texts, which the controller does not keep.
      const RackFileResult read = ReadRackFile(text);
      ASSERT_TRUE(read.rack) << read.error << "\n" << text;
      RackFile expected = c.rack;
      expected.canopen.description = expected.canopen.createdBy = "";
      expected.devicenet.description = expected.devicenet.createdBy = "";
      // Output error values come back only within 0.005 of what was written. Each is checked
      // against that tolerance, then copied into the expected rack so the whole-rack equality
      // below does not fail on rounding.
      for (auto& [slot, settings] : expected.canopen.outputErrors)
        for (std::size_t i = 0; i < settings.size(); ++i) {
          EXPECT_NEAR(read.rack->canopen.outputErrors.at(slot).at(i).value, settings[i].value, 0.005);
          settings[i].value = read.rack->canopen.outputErrors.at(slot).at(i).value;
        }
      EXPECT_EQ(*read.rack, expected) << text;
      // The scanned source must report its configuration as kept.
      EXPECT_NE(text.find(R"("storedConfiguration": "kept")"), std::string::npos) << text;
      source.Stop();
      clone.Stop();
    }
  }
  // Removed once, after every case and editor end has run.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fieldset
