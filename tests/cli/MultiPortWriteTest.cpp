// What a write to several ports decides before any port is opened: the
// ports' own file names, ports that cannot run side by side, and the
// commands and files it refuses.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CliCommands.h"
#include "cli/MultiPortWrite.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

// Each device maps to a file name of its own. In the expected names, the leading "/dev/" and a
// "\\.\" prefix are dropped, the remaining separators and spaces become dashes, and ".." parts are
// dropped. A device that is left with nothing, such as "" or "/dev/..", gets "port".
TEST(MultiPortWrite, EveryPortGetsAFileNameOfItsOwn) {
  const struct {
    const char* device;
    const char* name;
  } cases[] = {
      {"/dev/ttyUSB0", "ttyUSB0"},
      {"/dev/pts/5", "pts-5"},
      {"/tmp/trellis", "tmp-trellis"},
      {"/dev/serial/by-id/usb-FTDI_FT232R-if00", "serial-by-id-usb-FTDI_FT232R-if00"},
      {"\\\\.\\COM10", "COM10"},
      {"COM3", "COM3"},
      {"line 4", "line-4"},
      {"/dev/\x1b[2J", "2J"},
      {"../etc", "etc"},
      {"/dev/..", "port"},
      {"", "port"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortFileName(c.device), c.name) << c.device;

  EXPECT_EQ(PortLogPath("logs/write.log", "/dev/ttyUSB0"), fs::path("logs/write-ttyUSB0.log"));
  EXPECT_EQ(PortLogPath("run", "/dev/pts/5"), fs::path("run-pts-5"));
  EXPECT_EQ(PortLogPath("/var/log/a.b.txt", "COM3"), fs::path("/var/log/a.b-COM3.txt"));
}

TEST(MultiPortWrite, PortsThatCannotRunSideBySideAreRefused) {
  // A short name: the message echoes a long path shortened, and this case
  // reads both paths whole.
  const fs::path dir = fs::temp_directory_path() / ("fieldset-ports-" + std::to_string(::getpid()));
  // Clears anything left by an earlier run with the same id, so create_directories and
  // create_symlink start from nothing.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "device") << "";
  // The link resolves to the same file under a different text, so only a check that resolves paths
  // can find the clash.
  fs::create_symlink(dir / "device", dir / "link");
  const struct {
    std::vector<std::string> ports;
    std::string problem;  // empty: fine
  } cases[] = {
      {{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/pts/3"}, ""},
      {{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB0"}, "--port /dev/ttyUSB0 is given twice"},
      {{"/dev/pts/5", "pts/5"}, "--port /dev/pts/5 and --port pts/5 would share the file name pts-5"},
      {{(dir / "device").string(), (dir / "link").string()},
       "--port " + (dir / "device").string() + " and --port " + (dir / "link").string() +
           " are the same device"},
  };
  // A failing case is labelled by its first port.
  for (const auto& c : cases) EXPECT_EQ(CheckPortsApart(c.ports), c.problem) << c.ports[0];
  fs::remove_all(dir);
}

// Refused before any port is opened: nothing reaches a controller.
TEST(MultiPortWrite, SeveralPortsAreForWriteAndAGoodRackFileOnly) {
  const fs::path dir = testing::FreshTestFolder("fieldset-multiport");
  // "PX99" makes slot 1 of this rack invalid, while good.json is a valid one-slot rack. The first
  // case has distinct ports and the second has a good file, so each refusal comes from one check
  // alone.
  const std::string bad = (dir / "bad.json").string();
  std::ofstream(bad) << R"({"application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "PX99"]})";
  const std::string good = (dir / "good.json").string();
  std::ofstream(good) << R"({"application": "CANopen", "slotCount": 1, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05"]})";
  const std::string eds = (dir / "eds").string();
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"write", bad, "--port", "/dev/ttyS0", "--port", "/dev/ttyS1", "--out", eds}, "$.slots[1]: \"PX99\""},
      {{"write", good, "--port", "/dev/ttyS0", "--port", "/dev/ttyS0", "--out", eds},
       "--port /dev/ttyS0 is given twice"},
      {{"scan", "--port", "/dev/ttyS0", "--port", "/dev/ttyS1"}, "takes --port once."},
      {{"diff", good, "--port", "/dev/ttyS0", "--port", "/dev/ttyS1"}, "takes --port once."},
      {{"reset", "--port", "/dev/ttyS0", "--port", "/dev/ttyS1"}, "takes --port once."},
      {{"backup", "--port", "/dev/ttyS0", "--port", "/dev/ttyS1", "--out", "b.json"}, "takes --port once."},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    int opened = 0;
    // The opener counts its calls and returns nullptr, so any port opened during a refused command
    // would show as a non-zero count.
    CliContext context{out, err, LocalDateTime{2026, 12, 12, 14, 35, 0},
                       [&](const std::string&) -> std::unique_ptr<SerialLink> {
                         ++opened;
                         return nullptr;
                       }};
    context.program = "/nonexistent/fieldset-cli";
    // Every refused command must exit with 2, write its message only to the error stream, and
    // leave standard output empty.
    EXPECT_EQ(RunCli(c.args, context), 2) << c.args[0];
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(opened, 0);
  }
  EXPECT_FALSE(fs::exists(eds));  // no port's folder was made
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fieldset
