// What fieldset-cli writes is checked like what it reads: output paths that
// are no regular file are refused before the controller is touched, standard
// output that cannot be written fails the run, and a refused rack file says
// which file and which member, with the bad rack file's status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CliCommands.h"
#include "support/CliProcess.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

struct CliOutput : ::testing::Test {
  fs::path dir = testing::FreshTestFolder("fieldset-clioutput");
  std::ostringstream out, err;
  int opened = 0;

  void TearDown() override { fs::remove_all(dir); }

  int Run(const std::vector<std::string>& args) {
    out.str({});
    err.str({});
    CliContext context{out, err, LocalDateTime{2026, 12, 12, 14, 35, 0}, [this](const std::string&) {
                         ++opened;
                         return std::unique_ptr<SerialLink>();
                       }};
    context.backupFolder = dir / "backups";
    return RunCli(args, context);
  }

  std::string Rack(const std::string& name, const std::string& json) {
    std::ofstream(dir / name) << json;
    return (dir / name).string();
  }
};

// --log and backup --out that name no regular file: refused with the path
// and what it is, status 1, before the port is opened, and left as they were.
TEST_F(CliOutput, OutputPathsThatAreNoRegularFileAreRefusedBeforeThePortOpens) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  fs::create_symlink("fifo", dir / "link-to-fifo");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"log into a FIFO", {"scan", "--port", "/dev/ttyUSB0", "--log", (dir / "fifo").string()},
       (dir / "fifo").string() + ": it is a FIFO, not a regular file"},
      {"log into a device", {"scan", "--port", "/dev/ttyUSB0", "--log", "/dev/null"},
       "/dev/null: it is a character device, not a regular file"},
      {"log into a folder", {"reset", "--port", "/dev/ttyUSB0", "--log", (dir / "folder").string()},
       (dir / "folder").string() + ": it is a directory, not a regular file"},
      {"log through a link to a FIFO", {"scan", "--port", "/dev/ttyUSB0", "--log", (dir / "link-to-fifo").string()},
       (dir / "link-to-fifo").string() + ": it is a FIFO, not a regular file"},
      {"backup into a device", {"backup", "--port", "/dev/ttyUSB0", "--out", "/dev/null"},
       "/dev/null: it is a character device, not a regular file"},
      {"log in a missing folder", {"scan", "--port", "/dev/ttyUSB0", "--log", (dir / "gone" / "scan.log").string()},
       (dir / "gone" / "scan.log").string() + ": the log cannot be written there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.args), 1);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(opened, 0) << "the port was opened";
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "fifo")));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "folder")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link-to-fifo")));
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
}

// An output path quoted back is escaped and cut: a crafted name never acts
// on the terminal, a very long one never fills it.
TEST_F(CliOutput, OutputPathsInMessagesAreEscapedAndCut) {
  const std::string hostile = (dir / "\x1b[2J").string();
  fs::create_directories(hostile);
  EXPECT_EQ(Run({"scan", "--port", "/dev/ttyUSB0", "--log", hostile}), 1);
  EXPECT_EQ(err.str().find('\x1b'), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("\\x1b[2J: it is a directory"), std::string::npos) << err.str();

  std::string deep = dir.string();
  for (int i = 0; i < 40; ++i) deep += "/folder" + std::to_string(i);
  fs::create_directories(deep);
  EXPECT_EQ(Run({"scan", "--port", "/dev/ttyUSB0", "--log", deep}), 1);
  EXPECT_NE(err.str().find("\xE2\x80\xA6"), std::string::npos) << err.str();
  EXPECT_LT(err.str().find('\n'), 260u) << err.str();
}

// Standard output is where results go (`scan --json > rack.json`): a full
// disk under it fails the run with the reason, as a file would.
TEST_F(CliOutput, StandardOutputThatCannotBeWrittenFailsTheRun) {
  const std::string rack = Rack("rack.json", R"({"application": "CANopen", "slotCount": 1, "nodeId": 5,
      "baudCode": 3, "slots": ["PX05"]})");
  const fs::path errors = dir / "stderr.txt";
  const struct {
    const char* what;
    std::string args;
    int status;
  } cases[] = {
      {"eds to a full disk", "eds '" + rack + "' --out '" + dir.string() + "' >/dev/full", 1},
      {"help to a full disk", "--help >/dev/full", 1},
      {"eds to a file", "eds '" + rack + "' --out '" + dir.string() + "' >'" + (dir / "out.txt").string() + "'", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::CliRun run = testing::RunCli(c.args, errors);
    EXPECT_EQ(run.status, c.status) << run.err;
    const bool told = run.err.find("standard output cannot be written: No space left on device") != std::string::npos;
    EXPECT_EQ(told, c.status != 0) << run.err;
  }
  EXPECT_TRUE(fs::exists(dir / "COPn5.eds")) << "the EDS file itself was written";
}

// Rack-file values out of their setting's range: status 2, the file's path
// and the member's JSON path in the message, and no EDS file.
TEST_F(CliOutput, RefusedRackFileValuesNameTheFileAndTheMember) {
  const std::string head = R"({"application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "PX02"], "canopen": )";
  const struct {
    const char* canopen;
    const char* message;
  } cases[] = {
      {R"({"lifeTimeFactor": 256})", "$.canopen.lifeTimeFactor: Life factor is overflow (must be from 0 to 255)"},
      {R"({"guardTime": 70000})", "$.canopen.guardTime: Guard Time is overflow (must be from 0 to 65535)"},
      {R"({"errorControl": "heartbeat", "heartbeatTime": 1000, "guardTime": 70000})",
       "$.canopen.guardTime: Guard Time is overflow (must be from 0 to 65535)"},
      {R"({"errorControl": "heartbeat", "heartbeatTime": 65536})",
       "$.canopen.heartbeatTime: Consumer Heartbeat Time is overflow (must be from 0 to 65535)"},
      {R"({"errorControl": "guarding", "heartbeatTime": -1})",
       "$.canopen.heartbeatTime: Consumer Heartbeat Time is overflow (must be from 0 to 65535)"},
      {R"({"syncWindowLength": 4294967296})",
       "$.canopen.syncWindowLength: Synchronous Window Length is overflow (must be from 0 to 4294967295)"},
      {R"({"outputErrors": {"1": [{"mode": 2, "value": 0}]}})",
       "$.canopen.outputErrors.1[0].mode: must be from 0 to 1"},
      {R"({"outputErrors": {"0": [{"mode": 256, "value": 0}]}})",
       "$.canopen.outputErrors.0[0].mode: must be from 0 to 255"},
      {R"({"outputErrors": {"0": [{"mode": 255, "value": 256}]}})",
       "$.canopen.outputErrors.0[0].value: must be a bit pattern from 0 to 255"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.canopen);
    const std::string rack = Rack("rack" + std::to_string(n++) + ".json", head + c.canopen + "}");
    fs::create_directories(dir / "eds");
    EXPECT_EQ(Run({"eds", rack, "--out", (dir / "eds").string()}), 2) << err.str();
    EXPECT_NE(err.str().find(rack + ": "), std::string::npos) << "the file's path: " << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_TRUE(fs::is_empty(dir / "eds"));
  }
  // The edges are taken.
  const std::string edges = Rack("edges.json", head + R"({"errorControl": "guarding", "guardTime": 65535,
      "lifeTimeFactor": 255, "heartbeatTime": 0, "outputErrors": {"1": [{"mode": 1, "value": 0}]}})" + "}");
  EXPECT_EQ(Run({"eds", edges, "--out", dir.string()}), 0) << err.str();
}

// A strict file promises to say when a text changed; a character beyond
// Latin-1 written as "?" is such a change.
TEST_F(CliOutput, StrictFileSaysWhenATextLostCharacters) {
  const struct {
    const char* description;
    bool told;
  } cases[] = {
      {"Pump \u65e5\u672c", true},  // beyond Latin-1: "?"
      {"Pump hall", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const std::string rack = Rack("strict.json", std::string(R"({"application": "CANopen", "slotCount": 1,
        "nodeId": 5, "baudCode": 3, "slots": ["PX05"], "canopen": {"description": ")") +
                                                     c.description + R"("}})");
    EXPECT_EQ(Run({"eds", rack, "--out", dir.string(), "--eds-format", "strict"}), 0) << err.str();
    EXPECT_EQ(err.str().find("texts made 7-bit ASCII") != std::string::npos, c.told) << err.str();
  }
}

}  // namespace
}  // namespace fieldset
