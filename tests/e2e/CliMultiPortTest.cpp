// fieldset-cli write to several controllers at once, against trellis-sim on
// pseudo-terminals.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimProcess.h"
#include "cli/MultiPortWrite.h"
#include "support/CliProcess.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

using testing::CliRun;
using testing::RunCli;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  return files;
}

// Two controllers alike (same rack, same node ID, so their backups and EDS
// files would have the same names) and one that never answers: the two are
// written, the silent one is named, and no port's files replace another's.
TEST(CliMultiPort, WritesEveryPortAtOnceAndNamesTheOneThatFailed) {
  const fs::path dir = testing::FreshTestFolder("fieldset-cli-multiport");
  const std::vector<std::string> common{"--slots", "4",      "--rack", "PX05,SX105,-,PX02", "--node",
                                        "21",      "--pace", "0",      "--latency",         "0"};
  std::array<sim::SimProcess, 3> sims;
  for (std::size_t i = 0; i < sims.size(); ++i) {
    std::vector<std::string> args = common;
    if (i == 2) args.insert(args.end(), {"--silent-after", "1"});
    ASSERT_TRUE(sims[i].Start(TRELLIS_SIM_PATH, args)) << sims[i].Error();
  }
  const std::array<std::string, 3> ports{sims[0].DevicePath(), sims[1].DevicePath(), sims[2].DevicePath()};
  std::ofstream(dir / "rack.json")
      << R"({"application": "CANopen", "slotCount": 4, "nodeId": 21, "baudCode": 3,
      "slots": ["PX05", "SX105", "None", "PX02"], "ranges": {"1": [1, 1, 1, 1, 1, 1, 1, 1]},
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})";

  std::string args = "write '" + (dir / "rack.json").string() + "' --out '" + (dir / "eds").string() +
                     "' --backup-dir '" + (dir / "backups").string() + "' --log '" +
                     (dir / "write.log").string() + "'";
  for (const std::string& port : ports) args += " --port '" + port + "'";
  const CliRun run = RunCli(args, dir / "err.txt");
  EXPECT_EQ(run.status, 1) << run.out << run.err;

  // One result line per port, whatever order they finished in.
  for (std::size_t i = 0; i < ports.size(); ++i) {
    SCOPED_TRACE(ports[i]);
    const std::string result = ports[i] + (i == 2 ? ": failed\n" : ": done\n");
    EXPECT_NE(run.out.find(result), std::string::npos) << run.out;
    if (i < 2) {
      EXPECT_NE(
          run.out.find(ports[i] + ": " + (dir / "eds" / PortFileName(ports[i]) / "COPn21.eds").string()),
          std::string::npos)
          << run.out;
    }
  }
  // The failed port is named at the end, and only it.
  const std::vector<std::string> errLines = Lines(run.err);
  ASSERT_FALSE(errLines.empty());
  EXPECT_EQ(errLines.back(), "write failed on 1 of 3 ports: " + ports[2]);
  // Every other line belongs to one port and says which.
  const std::vector<std::vector<std::string>> portLines{Lines(run.out),
                                                        {errLines.begin(), errLines.end() - 1}};
  for (const auto& lines : portLines)
    for (const std::string& line : lines)
      EXPECT_TRUE(line.starts_with(ports[0] + ": ") || line.starts_with(ports[1] + ": ") ||
                  line.starts_with(ports[2] + ": "))
          << line;
  EXPECT_NE(run.err.find(ports[2] + ": Timeout"), std::string::npos) << run.err;

  // Each written port has its own EDS file and its own backup.
  std::vector<fs::path> backups;
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(ports[i]);
    EXPECT_TRUE(fs::is_regular_file(dir / "eds" / PortFileName(ports[i]) / "COPn21.eds"));
    const std::vector<fs::path> files = FilesIn(dir / "backups" / PortFileName(ports[i]));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(run.err.find(ports[i] + ": EEPROM backup saved to " + files[0].string()), std::string::npos)
        << run.err;
    EXPECT_NE(testing::FileText(files[0]).find("\"fieldset-eeprom-backup\""), std::string::npos);
    backups.push_back(files[0]);
  }
  EXPECT_NE(backups[0], backups[1]);
  EXPECT_FALSE(fs::exists(dir / "backups" / PortFileName(ports[2])));

  // Each port has its own log, with its own outcome.
  for (std::size_t i = 0; i < ports.size(); ++i) {
    SCOPED_TRACE(ports[i]);
    const fs::path log = PortLogPath(dir / "write.log", ports[i]);
    EXPECT_EQ(log, dir / ("write-" + PortFileName(ports[i]) + ".log"));
    const std::string text = testing::FileText(log);
    EXPECT_NE(text.find(i == 2 ? "end      write: failed" : "end      write: done"), std::string::npos)
        << text;
  }
  EXPECT_FALSE(fs::exists(dir / "write.log"));

  // What the two controllers hold is the rack file's.
  for (std::size_t i = 0; i < 2; ++i) {
    const CliRun scan = RunCli("scan --port '" + ports[i] + "' --app canopen", dir / "err.txt");
    EXPECT_NE(scan.out.find("Stored configuration: kept"), std::string::npos) << scan.out << scan.err;
  }

  // --dry-run: each port's change list on standard output, under its name,
  // and nothing written anywhere.
  std::ofstream(dir / "slower.json")
      << R"({"application": "CANopen", "slotCount": 4, "nodeId": 21, "baudCode": 3,
      "slots": ["PX05", "SX105", "None", "PX02"], "ranges": {"1": [1, 1, 1, 1, 1, 1, 1, 1]},
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 500}})";
  const CliRun dry = RunCli("write '" + (dir / "slower.json").string() + "' --dry-run --out '" +
                                (dir / "dry").string() + "' --backup-dir '" + (dir / "backups").string() +
                                "' --port '" + ports[0] + "' --port '" + ports[1] + "'",
                            dir / "err.txt");
  EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(dry.out.find(ports[i] + ": Heartbeat: 1000 → 500 ms\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find(ports[i] + ": done\n"), std::string::npos) << dry.out;
    EXPECT_EQ(FilesIn(dir / "backups" / PortFileName(ports[i])).size(), 1u);
  }
  EXPECT_FALSE(fs::exists(dir / "dry"));
  for (auto& sim : sims) sim.Stop();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fieldset
