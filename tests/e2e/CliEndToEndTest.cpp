// The fieldset-cli program against trellis-sim on a pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SimProcess.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
};

Result RunCli(const std::string& args) {
  Result r;
  const std::string command = std::string("'") + FIELDSET_CLI_PATH + "' " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(CliEndToEnd, ScanWriteResetAndTheirExitStatuses) {
  const fs::path dir = fs::temp_directory_path() / ("fieldset-cli-e2e-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  sim::SimProcess sim;
  ASSERT_TRUE(sim.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,SX105,-,PX02", "--node", "21",
                                           "--pace", "0", "--latency", "0"}))
      << sim.Error();
  const std::string port = "--port '" + sim.DevicePath() + "'";
  std::ofstream(dir / "rack.json")
      << R"({"application": "CANopen", "slotCount": 4, "nodeId": 21, "baudCode": 3,
      "slots": ["PX05", "SX105", "None", "PX02"], "ranges": {"1": [1, 1, 1, 1, 1, 1, 1, 1]},
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})";
  std::ofstream(dir / "wrong.json")
      << R"({"application": "CANopen", "slotCount": 4, "nodeId": 21, "baudCode": 3,
      "slots": ["PX05", "SX105", "PX01", "PX02"]})";

  Result scan = RunCli("scan " + port + " --app canopen");
  ASSERT_EQ(scan.status, 0) << scan.out;
  EXPECT_NE(scan.out.find("Node ID: 21"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("Stored configuration: none"), std::string::npos) << scan.out;

  Result write =
      RunCli("write '" + (dir / "rack.json").string() + "' " + port + " --out '" + dir.string() + "'");
  ASSERT_EQ(write.status, 0) << write.out;
  EXPECT_NE(write.out.find((dir / "COPn21.eds").string()), std::string::npos) << write.out;
  EXPECT_TRUE(fs::exists(dir / "COPn21.eds"));

  scan = RunCli("scan " + port + " --app canopen");
  EXPECT_NE(scan.out.find("Stored configuration: kept"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("CH 7: -    5.00    V  ~  +    5.00    V"), std::string::npos) << scan.out;

  Result wrong = RunCli("write '" + (dir / "wrong.json").string() + "' " + port);
  EXPECT_EQ(wrong.status, 1) << wrong.out;
  EXPECT_NE(wrong.out.find("Slot 2 holds None, the rack file names PX01"), std::string::npos) << wrong.out;

  Result reset = RunCli("reset " + port);
  EXPECT_EQ(reset.status, 0) << reset.out;
  scan = RunCli("scan " + port + " --app canopen --json");
  EXPECT_NE(scan.out.find("\"storedConfiguration\": \"none\""), std::string::npos) << scan.out;

  EXPECT_EQ(RunCli("scan --app canopen").status, 2);
  sim.Stop();
  Result gone = RunCli("scan " + port);
  EXPECT_EQ(gone.status, 1) << gone.out;
  fs::remove_all(dir);
}

// Sixteen user-defined assemblies each way need more than one block of the
// chain; the write crosses the block edges and is read back whatever the
// controller's editor does after the last long of a block.
TEST(CliEndToEnd, AssembliesAcrossBlocksUnderEveryEditorEnd) {
  const fs::path dir = fs::temp_directory_path() / ("fieldset-cli-e2e-ends-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string outputs, inputs;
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
    Result first = RunCli(write + " --backup-dir '" + (dir / "backups").string() + "'");
    ASSERT_EQ(first.status, 0) << first.out;
    std::ifstream in(dir / "TAVODNS 7.eds", std::ios::binary);
    const std::string eds((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Result scan = RunCli("scan " + port + " --json");
    ASSERT_EQ(scan.status, 0) << scan.out;
    EXPECT_NE(scan.out.find("\"storedConfiguration\": \"kept\""), std::string::npos) << scan.out;
    // A second write starts from the stored assemblies and gives the same file.
    Result second = RunCli(write + " --backup-dir '" + (dir / "backups").string() + "'");
    ASSERT_EQ(second.status, 0) << second.out;
    std::ifstream again(dir / "TAVODNS 7.eds", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), eds);
    sim.Stop();
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fieldset
