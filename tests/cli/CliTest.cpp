/*
 * Runs the fieldset-cli commands end to end through RunCli against an in-process emulated
 * controller, with one fresh folder per test for rack files, EDS files, backups, logs and the
 * history of writes. Each Run builds a new CliContext with a fixed clock and a port factory that
 * counts its calls and lends the fixture's one emulator, so the controller's EEPROM carries over
 * from command to command while each command starts with empty output streams. The tests check
 * exit statuses, exact text on standard output and standard error, the files left behind, and the
 * EEPROM compared word by word before and after a command. Helpers in the second anonymous
 * namespace split the console traffic of a write into the EEPROM places read before the first
 * value, the places written, and the places read back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <cctype>
#include <set>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "cli/CliCommands.h"
#include "files/EepromBackupFile.h"
#include "files/RackFileJson.h"
#include "link/ConsoleLog.h"
#include "record/WriteHistory.h"
#include "support/BorrowedLink.h"
#include "support/EdsRules.h"
#include "support/EmulatorLink.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;
using testing::EmulatorLink;
using testing::FastConfig;

// An in-process controller that outlives each command, as a real one does.
struct CliFixture : ::testing::Test {
  // A new folder per test that TearDown removes with everything in it: rack files, EDS output, the
  // backups subfolder, logs and the history file all land under it.
  fs::path dir;
  // Stand in for standard output and standard error; Run empties both before each command, so a
  // test only ever reads what the last command printed.
  std::ostringstream out, err;
  // The emulator the port factory lends to each command; it points into owned after Controller()
  // or a direct assignment and must be set before any command opens a port, since the factory
  // dereferences it. Tests also reach its emulator to read and patch EEPROM words directly.
  EmulatorLink* controller = nullptr;
  // Keeps the emulator alive across commands; assigning a new one destroys the old controller, so
  // nothing it stored or still has to send reaches the next run.
  std::unique_ptr<EmulatorLink> owned;
  // Counts the port requests of all runs; tests compare it before and after to prove that offline
  // commands and refused inputs never open a port.
  int opened = 0;
  // Empty leaves the context's EDS time unset; once set, the EDS dates follow it while the EEPROM
  // still takes the context clock, as AFixedEdsDateLeavesTheEepromDateToTheClock shows.
  std::optional<LocalDateTime> edsTime;
  // Standard error is a terminal.
  bool terminal = false;
  // The signal that stops the run (0: none yet); null: none can.
  std::function<int()> stopSignal;

  void SetUp() override {
    // Each test gets its own folder, so rack files of the same name in different tests never meet.
    dir = testing::FreshTestFolder("fieldset-cli");
  }
  // remove_all also takes the FIFO, the directory named folder.json and the backups made by writes
  // and resets.
  void TearDown() override { fs::remove_all(dir); }

  // Builds a controller from FastConfig with the given module names ("-" marks an empty slot,
  // where rack files say "None"), application and node switches, replacing any earlier one.
  void Controller(int slots, const std::vector<std::string>& rack, sim::Application app, int node) {
    auto config = FastConfig(slots, rack);
    config.application = app;
    config.nodeId = node;
    // A new emulator, so an EEPROM written by an earlier Controller() call does not carry over.
    owned = std::make_unique<EmulatorLink>(config);
    controller = owned.get();
  }

  // Runs one command as the program would, returning its exit status: in the cases below 0 on
  // success, 1 when the configuration, the controller or the link refuses or fails, 2 for refused
  // arguments or input files, 130 after Ctrl-C.
  int Run(const std::vector<std::string>& args) {
    // str({}) empties the buffer, so a failure message from the previous command cannot satisfy a
    // find() in this one.
    out.str({});
    err.str({});
    // The clock is fixed at 14:35:00, so EDS times and EEPROM stamps are predictable. The factory
    // ignores the device name, counts the call and returns a BorrowedLink over *controller, so
    // closing the link at the end of a command leaves the emulator for the next command.
    CliContext context{out, err, LocalDateTime{2026, 12, 12, 14, 35, 0}, [this](const std::string&) {
                         ++opened;
                         return std::make_unique<testing::BorrowedLink>(*controller);
                       }};
    // The fixture's settings are copied into the context at each call, so changing edsTime,
    // terminal or stopSignal affects only the runs made after the change.
    context.edsTime = edsTime;
    context.progressToTerminal = terminal;
    // Automatic backups of write and reset go to dir/backups; the history test checks that folder
    // as the parent of each backup it names.
    context.backupFolder = dir / "backups";
    context.stopSignal = stopSignal;
    return RunCli(args, context);
  }

  // Writes the text as given under dir, replacing a file of the same name, and returns its path;
  // the text need not be a rack file or even JSON, as the backup tests use it for any bytes.
  std::string RackFile(const std::string& name, const std::string& json) {
    const fs::path path = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to a command.
    std::ofstream(path) << json;
    return path.string();
  }
  // Binary mode keeps every byte, so searches for "\r\n" in EDS files and whole-file comparisons
  // see exactly what the command wrote.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// eds works offline from the rack file alone: it writes the EDS file named for node 5 into --out
// and prints only that path.
TEST_F(CliFixture, EdsWritesTheOfflineFileAndPrintsItsPath) {
  const auto rack =
      RackFile("rack.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "SX101", "None", "None"], "ranges": {"1": [2, 2, 2, 2]},
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})");
  // Only a folder is passed; the file name COPn5.eds is chosen by the command from the application
  // and the node.
  ASSERT_EQ(Run({"eds", rack, "--out", dir.string()}), 0) << err.str();
  EXPECT_EQ(out.str(), (dir / "COPn5.eds").string() + "\n");
  const std::string eds = Read(dir / "COPn5.eds");
  // heartbeatTime 1000 in the rack file appears as DefaultValue=0x3E8 (1000 in hex), with CRLF
  // line ends throughout.
  EXPECT_NE(
      eds.find("[1017]\r\nParameterName=Producer Heartbeat Time\r\nObjectType=0x7\r\nDataType=0x0006\r\n"
               "AccessType=rw\r\nDefaultValue=0x3E8\r\n"),
      std::string::npos);
  EXPECT_NE(
      eds.find("[2005sub1]\r\nParameterName=Type Code of Channel 0\r\nObjectType=0x7\r\nDataType=0x0005\r\n"
               "AccessType=rw\r\nDefaultValue=0x22\r\n"),
      std::string::npos);  // SX101 position 2
  // The context clock's 14:35 is printed in 12-hour form as 02:35PM.
  EXPECT_NE(eds.find("CreationTime=02:35PM"), std::string::npos);
  EXPECT_EQ(opened, 0);  // offline: no port at all
}

// --eds-format strict writes a file the strict rules accept, says when a text
// had to change, and is refused on commands that write no EDS file.
TEST_F(CliFixture, EdsFormatChoosesTheStrictFile) {
  // The description holds one non-ASCII character, so the strict format has to change it and the
  // controller format keeps it.
  const auto canopen =
      RackFile("canopen.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "SX101", "None", "None"],
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000, "description": "Stra\u00dfe 4"}})");
  // A DeviceNet rack whose texts are already plain ASCII, so the strict format has nothing to
  // change.
  const auto devicenet =
      RackFile("devicenet.json", R"({"application": "DeviceNet", "slotCount": 1, "nodeId": 7, "baudCode": 0,
      "slots": ["PX05"], "devicenet": {"description": "plain"}})");

  ASSERT_EQ(Run({"eds", canopen, "--out", dir.string(), "--eds-format", "strict"}), 0) << err.str();
  const std::string strict = Read(dir / "COPn5.eds");
  // On failure Describe spells out each rule the strict file broke.
  EXPECT_TRUE(testing::CheckCia306(strict).empty()) << testing::Describe(testing::CheckCia306(strict));
  // The strict file spells the character as "ss".
  EXPECT_NE(strict.find("Description=Strasse 4\r\n"), std::string::npos);
  // The change is reported on standard error while the command still succeeds.
  EXPECT_NE(err.str().find("texts made 7-bit ASCII"), std::string::npos) << err.str();

  ASSERT_EQ(Run({"eds", canopen, "--out", dir.string(), "--eds-format", "controller"}), 0) << err.str();
  // The literal is split because a \x escape takes every following hex digit and 'e' is one; the
  // split keeps "\xDF" a single byte, the form the controller format writes.
  EXPECT_NE(Read(dir / "COPn5.eds")
                .find("Description=Stra\xDF"
                      "e 4\r\n"),
            std::string::npos);
  // The controller format changes no text, so nothing is said.
  EXPECT_EQ(err.str(), "");

  ASSERT_EQ(Run({"eds", devicenet, "--out", dir.string(), "--eds-format", "strict"}), 0) << err.str();
  // A DeviceNet EDS file for node 7 is named differently from the CANopen one, space included.
  const std::string odva = Read(dir / "TAVODNS 7.eds");
  EXPECT_TRUE(testing::CheckOdvaEds(odva).empty()) << testing::Describe(testing::CheckOdvaEds(odva));
  EXPECT_EQ(err.str().find("7-bit ASCII"), std::string::npos) << err.str();  // nothing had to change

  // An unknown value of --eds-format is a usage error, status 2.
  EXPECT_EQ(Run({"eds", canopen, "--out", dir.string(), "--eds-format", "cia"}), 2);
  // scan writes no EDS file, so --eds-format is refused there even with a valid value.
  EXPECT_EQ(Run({"scan", "--port", "x", "--eds-format", "strict"}), 2);
}

TEST_F(CliFixture, TimeoutGivesASlowControllerTimeToAnswer) {
  // Every reply 500 ms after its line: past the default 300 ms, within 1000.
  auto config = FastConfig(4, {"PX05", "SX105", "-", "PX01"});
  config.nodeId = 5;
  config.slowAfter = 1;
  config.slowMs = 500;
  owned = std::make_unique<EmulatorLink>(config);
  controller = owned.get();
  // With the default timeout every late reply is missed: status 1 and the word Timeout on standard
  // error.
  EXPECT_EQ(Run({"scan", "--port", "x", "--app", "canopen"}), 1);
  EXPECT_NE(err.str().find("Timeout"), std::string::npos) << err.str();
  // A fresh controller: the late replies of the first run stay out of the second.
  owned = std::make_unique<EmulatorLink>(config);
  controller = owned.get();
  // The same slow replies arrive within 1000 ms, so the scan completes and lists the modules.
  EXPECT_EQ(Run({"scan", "--port", "x", "--app", "canopen", "--timeout", "1000"}), 0) << err.str();
  EXPECT_NE(out.str().find("PX05"), std::string::npos) << out.str();
  // Zero, negative, suffixed, empty, 600001 and a number past the 32-bit range are each refused as
  // a usage error with the hint for help scan.
  for (const char* bad : {"0", "-5", "300ms", "", "600001", "99999999999"}) {
    EXPECT_EQ(Run({"scan", "--port", "x", "--timeout", bad}), 2) << bad;
    EXPECT_NE(err.str().find("Try 'fieldset-cli help scan'."), std::string::npos) << bad;
  }
  const auto rack = RackFile("rack.json", R"({"application": "CANopen", "slotCount": 1, "nodeId": 5,
      "baudCode": 3, "slots": ["PX05"]})");
  EXPECT_EQ(Run({"eds", rack, "--out", dir.string(), "--timeout", "1000"}), 2);  // offline: no console
}

TEST_F(CliFixture, ExitStatuses) {
  const auto bad =
      RackFile("bad.json", R"({"application": "CANopen", "slotCount": 2, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "PX99"]})");
  // 65536 is one past the largest 16-bit value; the message is prefixed with the file name.
  const auto overflow = RackFile("overflow.json", R"({"application": "CANopen", "slotCount": 1, "nodeId": 5,
      "baudCode": 3, "slots": ["PX02"], "canopen": {"errorControl": "heartbeat", "heartbeatTime": 65536}})");
  // The rack file gives ranges for slot 0, whose PX05 has no range list.
  const auto noRange = RackFile("norange.json", R"({"application": "CANopen", "slotCount": 1, "nodeId": 5,
      "baudCode": 3, "slots": ["PX05"], "ranges": {"0": [1]}})");
  const auto strobe = RackFile("strobe.json", R"({"application": "DeviceNet", "slotCount": 1, "nodeId": 5,
      "baudCode": 0, "slots": ["PX01"], "devicenet": {"produced": [0, 3, 0]}})");  // the analog input data of
                                                                                   // the PX01
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"eds", bad, "--out", dir.string()}, 2, "$.slots[1]: \"PX99\" is not in the module list"},
      {{"eds", overflow, "--out", dir.string()}, 2, "overflow.json: $.canopen.heartbeatTime: Consumer Heartbeat Time is overflow"},
      {{"eds", noRange, "--out", dir.string()}, 2, "$.ranges.0: the module of slot 0 has no range list"},
      {{"eds", strobe, "--out", dir.string()}, 1, "Error! The selected data length > 8 bytes"},
      {{"eds", (dir / "missing.json").string()}, 2, "cannot be read"},
      {{"scan"}, 2, "--port DEVICE is needed"},
      {{"frobnicate"}, 2, "Unknown command 'frobnicate'."},
      {{"scan", "--port", "x", "--app", "profibus"}, 2, "--app is canopen or devicenet, not 'profibus'."},
  };
  // Each case checks the status and that the expected message appears somewhere in standard error;
  // the strobe case is the only one ending 1, every file or argument refusal ends 2.
  for (const auto& c : cases) {
    // Prints the command and its first argument, so a failing case can be told apart from the
    // others.
    EXPECT_EQ(Run(c.args), c.status) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

// Paths that are no rack file, and rack files that quote hostile input: a
// clear message, exit status 2, raw control bytes never on the terminal, and
// no file written.
TEST_F(CliFixture, HostileRackFilesAreRefusedWithAMessage) {
  // Every hostile rack file below is this valid head plus a slots member and whatever else it
  // carries.
  const std::string head = R"({"application": "CANopen", "slotCount": 1, "nodeId": 5, "baudCode": 3, )";
  // A directory with a rack-file name: the command must refuse it by its type.
  fs::create_directories(dir / "folder.json");
  // A reader opening a FIFO waits for a writer, so the test would hang unless the command refuses
  // it by type first.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  // 2 × 1024 × 1024 + 5 = 2097157 bytes, the number the message quotes, past the 1 MiB a rack file
  // may hold.
  std::ofstream(dir / "big.json") << std::string(2 * 1024 * 1024 + 5, ' ');
  // Inside this test out is the output folder's path and hides the fixture's out stream; results
  // are read through err.
  const std::string out = (dir / "out").string();
  fs::create_directories(out);
  // 300 characters, of which the message quotes only the first 40 followed by a closing mark.
  const std::string longName(300, 'X');
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"/dev/zero", "/dev/zero: is a character device, not a regular file"},
      {(dir / "fifo.json").string(), "fifo.json: is a FIFO, not a regular file"},
      {(dir / "folder.json").string(), "folder.json: is a directory, not a regular file"},
      {(dir / "big.json").string(), "big.json: 2097157 bytes is too large: a rack file holds at most 1 MiB"},
      {RackFile("esc.json", head + R"("slots": ["\u001b[2J\u001b]0;owned\u0007"]})"),
       R"($.slots[0]: "\x1b[2J\x1b]0;owned\x07" is not in the module list)"},
      {RackFile("key.json", head + R"("slots": ["None"], "\u001b[31m": 1})"),
       R"($.\x1b[31m: unknown member)"},
      {RackFile("long.json", head + R"("slots": [")" + longName + R"("]})"),
       "$.slots[0]: \"" + longName.substr(0, 40) + "\xE2\x80\xA6\" is not in the module list"},
      {RackFile("description.json", head + R"("slots": ["None"], "canopen": {"description": ")" +
                                        std::string(256, 'd') + R"("}})"),
       "$.canopen.description: holds 256 characters, at most 255 fit an EDS line"},
      {RackFile("author.json", R"({"application": "DeviceNet", "slotCount": 1, "nodeId": 5, "baudCode": 0,
          "slots": ["None"], "devicenet": {"createdBy": ")" +
                                   std::string(200, '\xC3') + R"("}})"),
       "$.devicenet.createdBy: is not valid UTF-8"},
      {RackFile("author2.json", R"({"application": "DeviceNet", "slotCount": 1, "nodeId": 5, "baudCode": 0,
          "slots": ["None"], "devicenet": {"createdBy": ")" +
                                    std::string(128, 'a') + std::string(128, 'b') + R"("}})"),
       "$.devicenet.createdBy: holds 256 characters, at most 255 fit an EDS line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Every path and every hostile file ends with status 2.
    EXPECT_EQ(Run({"eds", c.path, "--out", out}), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // Each byte of standard error is checked: the escape and bell bytes quoted in the files may
    // appear only as the escaped text "\x1b" and "\x07".
    for (const char byte : err.str()) EXPECT_FALSE(byte == '\x1b' || byte == '\x07') << err.str();
    // A refused file leaves the output folder empty: no partial EDS file.
    EXPECT_TRUE(fs::is_empty(out));
  }
  // The longest text that fits is taken.
  const auto fits = RackFile("fits.json", head + R"("slots": ["None"], "canopen": {"description": ")" +
                                              std::string(254, 'd') + "\xC3\xA9" + R"("}})");
  // 254 'd' and one two-byte character make 255 characters in 256 bytes; it is accepted while 256
  // 'd' is refused, so the limit counts characters, not bytes.
  EXPECT_EQ(Run({"eds", fits, "--out", out}), 0) << err.str();
}

// Whatever the code under RunCli throws, RunCli turns it into one line on standard error and
// status 2.
TEST_F(CliFixture, NothingUnexpectedEndsTheProgramWithoutAWord) {
  const struct {
    const char* what;
    std::function<void()> fault;
    const char* message;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "fieldset-cli: out of memory"},
      {"a library error quoting input", [] { throw std::runtime_error("bad \x1b[2J"); },
       "fieldset-cli: bad \\x1b[2J"},
      {"anything else", [] { throw 42; }, "fieldset-cli: an unexpected error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream output, errors;
    // The port factory throws the case's fault instead of returning a link; the explicit return
    // type lets the lambda return nullptr after the call, which these faults never reach.
    CliContext context{output, errors, LocalDateTime{2026, 12, 12, 14, 35, 0},
                       [&](const std::string&) -> std::unique_ptr<SerialLink> {
                         c.fault();
                         return nullptr;
                       }};
    // scan asks for the port, so each fault is thrown inside the run.
    EXPECT_EQ(RunCli({"scan", "--port", "/dev/x"}, context), 2);
    // The whole of standard error is one line: the program name and the message, with the control
    // byte of the library error written out as the text "\x1b".
    EXPECT_EQ(errors.str(), std::string(c.message) + "\n");
  }
}

TEST_F(CliFixture, HelpAndVersionNeedNoController) {
  ASSERT_EQ(Run({"--version"}), 0) << err.str();
  // The version line is the program name and FIELDSET_VERSION.
  EXPECT_EQ(out.str(), std::string("fieldset-cli ") + FIELDSET_VERSION + "\n");
  ASSERT_EQ(Run({"--help"}), 0) << err.str();
  // The help text names the scan command and a few options, among them --port, --keep-old and
  // --json.
  for (const char* text : {"fieldset-cli scan", "--port DEVICE", "--keep-old yes|no", "--json"})
    EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
  // Neither help nor version asked for a port.
  EXPECT_EQ(opened, 0);
}

TEST_F(CliFixture, WriteThenScanReadsTheConfigurationBack) {
  // The controller holds exactly the modules the rack file names.
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const auto rack =
      RackFile("rack.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "SX101", "None", "None"], "ranges": {"1": [3, 3, 3, 3]},
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})");
  // write also writes the EDS file into --out.
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  EXPECT_TRUE(fs::exists(dir / "COPn5.eds"));
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen"}), 0) << err.str();
  // After the write, scan finds the stored configuration kept; range 3 on the SX101 shows as Pt100
  // 0℃ ~ +600℃ on CH 0.
  EXPECT_NE(out.str().find("Stored configuration: kept"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Slot 1: SX101, 4 channels\n  CH 0: Pt100 0℃ ~ +600℃"), std::string::npos)
      << out.str();
  // With --json the scan output is a rack file, which ReadRackFile parses back below.
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen", "--json"}), 0);
  EXPECT_NE(out.str().find("\"storedConfiguration\": \"kept\""), std::string::npos) << out.str();
  // A rack file of what the controller holds.
  const RackFileResult scanned = ReadRackFile(out.str());
  ASSERT_TRUE(scanned.rack) << scanned.error << "\n" << out.str();
  // Empty slots come back as "None", the rack-file spelling.
  EXPECT_EQ(scanned.rack->modules, (std::vector<std::string>{"PX05", "SX101", "None", "None"}));
  // ranges is keyed by slot number: slot 1 holds the four channel ranges.
  EXPECT_EQ(scanned.rack->ranges.at(1), (std::vector<int>{3, 3, 3, 3}));
  EXPECT_TRUE(scanned.rack->canopen.heartbeat);
  EXPECT_EQ(scanned.rack->canopen.heartbeatTime, 1000);
  EXPECT_EQ(err.str(), "");

  // After reset the scan finds no stored configuration.
  ASSERT_EQ(Run({"reset", "--port", "/dev/x"}), 0) << err.str();
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen"}), 0);
  EXPECT_NE(out.str().find("Stored configuration: none"), std::string::npos) << out.str();
}

// Each single-port write, reset and restore goes into the history of writes,
// whatever its end; what only lists the changes writes nothing and is not a
// write. history prints it, filtered by node.
TEST_F(CliFixture, WritesGoIntoTheHistoryAndHistoryPrintsIt) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const auto rack =
      RackFile("rack.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "SX101", "None", "None"], "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})");
  const auto other = RackFile("other.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5,
      "baudCode": 3, "slots": ["PX05", "PX02", "None", "None"]})");
  // Five runs leave three history entries: this write, the write of other.json refused with status
  // 1 because slot 1 holds SX101, not PX02, and the reset; the dry run and the diff add none.
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string(), "--dry-run"}), 0) << err.str();
  ASSERT_EQ(Run({"diff", rack, "--port", "/dev/x"}), 0) << err.str();
  ASSERT_EQ(Run({"write", other, "--port", "/dev/x", "--out", dir.string()}), 1);
  ASSERT_EQ(Run({"reset", "--port", "/dev/x"}), 0) << err.str();

  // The history is a JSON-lines file in the test folder, read back with ReadHistory.
  const HistoryRead read = ReadHistory(dir / "history.jsonl");
  EXPECT_TRUE(read.Warnings.empty());
  ASSERT_EQ(read.Entries.size(), 3u);
  const HistoryEntry& written = read.Entries[0];
  EXPECT_EQ(written.Operation, HistoryWriteRack);
  EXPECT_EQ(written.Result, WriteOutcome::Done);
  EXPECT_EQ(written.Device, "/dev/x");
  EXPECT_EQ(written.NodeId, 5);
  EXPECT_EQ(written.Application, "CANopen");
  EXPECT_FALSE(written.Changes.empty());
  // The entry names the EDS file by its absolute path and the SHA-256 of the file as it lies on
  // disk.
  EXPECT_EQ(written.EdsFile, fs::absolute(dir / "COPn5.eds").string());
  EXPECT_EQ(written.EdsSha256, FileSha256(dir / "COPn5.eds"));
  EXPECT_TRUE(fs::exists(written.BackupFile)) << written.BackupFile;
  // Each write takes a backup into the backups folder first; its path is in the entry.
  EXPECT_EQ(fs::path(written.BackupFile).parent_path(), fs::absolute(dir / "backups"));

  EXPECT_EQ(read.Entries[1].Operation, HistoryWriteRack);
  // The refused write is recorded all the same, as failed and with no EDS file.
  EXPECT_EQ(read.Entries[1].Result, WriteOutcome::Failed);
  EXPECT_EQ(read.Entries[1].EdsFile, "");
  EXPECT_EQ(read.Entries[2].Operation, HistoryReset);
  EXPECT_EQ(read.Entries[2].Result, WriteOutcome::Done);
  EXPECT_TRUE(fs::exists(read.Entries[2].BackupFile));
  // The reset took a backup of its own, a different file.
  EXPECT_NE(read.Entries[2].BackupFile, written.BackupFile) << "each write names the backup it saved";

  ASSERT_EQ(Run({"history", "--node", "5"}), 0) << err.str();
  // One text line per entry: node, application, operation, result, device.
  EXPECT_NE(out.str().find("node 5  CANopen  write-rack  done  /dev/x\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("    EDS file: " + written.EdsFile + "  SHA-256 " + written.EdsSha256),
            std::string::npos)
      << out.str();
  ASSERT_EQ(Run({"history", "--node", "6", "--json"}), 0) << err.str();
  // A node with no entries prints an empty JSON array.
  EXPECT_EQ(out.str(), "[\n]\n");
  // A node that is not a number is a usage error.
  EXPECT_EQ(Run({"history", "--node", "x"}), 2);
}

// scan --json prints what the controller holds even when no rack file can
// carry it to another controller, and says so; and it says when the stored
// configuration is one of the other application.
TEST_F(CliFixture, ScanJsonSaysWhatItCannotCarry) {
  // Node 70 is one a DeviceNet rack file cannot hold, as the message below says.
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::DeviceNet, 70);
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--json", "--app", "devicenet"}), 0) << err.str();
  // The scan still succeeds and prints the JSON with node 70; standard error says why the file
  // cannot be written back.
  EXPECT_EQ(
      err.str(),
      "This rack file cannot be written to a controller: $.nodeId: DeviceNet Node ID can't more then 63 !\n");
  EXPECT_NE(out.str().find(R"("nodeId": 70)"), std::string::npos) << out.str();

  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const auto rack = RackFile("rack.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5,
      "baudCode": 3, "slots": ["PX05", "SX101", "None", "None"]})");
  // Stores a CANopen configuration; --quiet keeps the change list off standard error.
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
  // Scanning as DeviceNet finds the CANopen configuration and names the --app that reads it.
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--json", "--app", "devicenet"}), 0) << err.str();
  EXPECT_NE(err.str().find("The controller stores a CANopen configuration; scan --app canopen reads it\n"),
            std::string::npos)
      << err.str();
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--json", "--app", "canopen"}), 0) << err.str();
  // With the matching --app nothing is said.
  EXPECT_EQ(err.str(), "");
}

// Without --app, scan reads the controller as the application its stored
// configuration names, and decodes the node switches as that application
// sets them: node 18 of a CANopen controller would read as 12 in DeviceNet's
// two decimal digits. Without a valid configuration nothing names the
// application: scan says which option to pass, in its text and on standard
// error beside the rack file.
TEST_F(CliFixture, ScanWithoutAppFollowsTheStoredConfiguration) {
  const std::string hint = "pass --app canopen or --app devicenet";
  // The same rack and node 18 under each application, on a controller that has stored nothing yet.
  for (const sim::Application app : {sim::Application::Canopen, sim::Application::DeviceNet}) {
    const bool canopen = app == sim::Application::Canopen;
    SCOPED_TRACE(canopen ? "CANopen" : "DeviceNet");
    auto config = FastConfig(4, {"PX05", "SX101", "-", "-"});
    config.application = app;
    config.nodeId = 18;
    // Both applications must accept this baud code for the later write to succeed.
    config.baudCode = 2;  // a baud rate both applications have
    owned = std::make_unique<EmulatorLink>(config);
    controller = owned.get();
    // Before any write nothing names the application: the text output carries the hint and
    // standard error stays empty.
    ASSERT_EQ(Run({"scan", "--port", "/dev/x"}), 0) << err.str();
    EXPECT_NE(out.str().find(hint), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");
    // With --json the hint moves to standard error, and standard output is still a readable rack
    // file.
    ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--json"}), 0) << err.str();
    EXPECT_NE(err.str().find(hint), std::string::npos) << err.str();
    EXPECT_TRUE(ReadRackFile(out.str()).rack) << out.str();
    // An explicit --app needs no hint.
    ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", canopen ? "canopen" : "devicenet"}), 0) << err.str();
    EXPECT_EQ(out.str().find(hint), std::string::npos) << out.str();

    const auto rack =
        RackFile("rack.json", std::string(R"({"application": ")") + (canopen ? "CANopen" : "DeviceNet") +
                                  R"(", "slotCount": 4, "nodeId": 18, "baudCode": 2,
        "slots": ["PX05", "SX101", "None", "None"]})");
    // The write stores a configuration that names the application.
    ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
    // Both output forms of scan without --app must now read the application from the stored
    // configuration.
    for (const bool json : {false, true}) {
      std::vector<std::string> args{"scan", "--port", "/dev/x"};
      if (json) args.push_back("--json");
      ASSERT_EQ(Run(args), 0) << err.str();
      EXPECT_EQ(err.str(), "");
      EXPECT_EQ(out.str().find(hint), std::string::npos) << out.str();
      if (!json) {
        // Node 18 is decoded as the stored application sets the switches.
        EXPECT_NE(out.str().find("Node ID: 18\n"), std::string::npos) << out.str();
        continue;
      }
      const RackFileResult scanned = ReadRackFile(out.str());
      ASSERT_TRUE(scanned.rack) << scanned.error << "\n" << out.str();
      // The JSON names the application that was written, and the node as written.
      EXPECT_EQ(scanned.rack->application, canopen ? Application::CANopen : Application::DeviceNet);
      EXPECT_EQ(scanned.rack->nodeId, 18);
    }
  }
}

// A CANopen image keeps the ranges of channels 0 to 7 only. A rack file that
// asks for another range on channel 8 or 9 of a ten-channel module is refused
// by every command that reads it, naming the field, before anything is
// written; the first range of the list, which the controller reports for
// those channels, is accepted.
TEST_F(CliFixture, RangesACanopenControllerCannotHoldAreRefused) {
  // SX109 is the ten-channel module of these cases, in slot 1.
  Controller(4, {"PX05", "SX109", "-", "-"}, sim::Application::Canopen, 5);
  // Builds a CANopen rack file with the given range list for slot 1.
  const auto rackWith = [&](const std::string& name, const std::string& ranges) {
    return RackFile(name, R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
        "slots": ["PX05", "SX109", "None", "None"], "ranges": {"1": )" +
                              ranges + "}}");
  };
  // In the first case channel 8 asks for range 3; in the second channels 0 to 7 take 20 and
  // channel 8 takes 0, the first range of the list, which is accepted, so the refusal names
  // channel 9; the third gives an eleventh entry, index 10.
  const struct {
    const char* name;
    const char* ranges;
    const char* path;
  } cases[] = {
      {"channel 8", "[0, 0, 0, 0, 0, 0, 0, 0, 3]", "$.ranges.1[8]"},
      {"channel 9", "[20, 20, 20, 20, 20, 20, 20, 20, 0, 20]", "$.ranges.1[9]"},
      {"a channel the module does not have", "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]", "$.ranges.1[10]"},
  };
  // The output folder is checked empty after each refusal.
  const fs::path folder = dir / "eds";
  fs::create_directories(folder);
  // The word at block 0, address 40; reading it again after each command shows that no write
  // reached the EEPROM.
  const std::uint32_t marker = controller->emulator->ReadLong(0, 40);
  for (const auto& c : cases) {
    // &c - cases is the index of the case, so each case gets its own file.
    const std::string rack = rackWith(std::string("rack-") + std::to_string(&c - cases) + ".json", c.ranges);
    for (const char* command : {"eds", "write", "diff"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + command);
      std::vector<std::string> args{command, rack};
      // eds works without a port, and diff refuses --out, so each command gets only the options it
      // takes.
      if (std::string(command) != "eds") args.insert(args.end(), {"--port", "/dev/x"});
      if (std::string(command) != "diff") args.insert(args.end(), {"--out", folder.string()});
      // All three commands refuse the file with status 2 before touching the controller, naming
      // the first offending entry.
      EXPECT_EQ(Run(args), 2);
      EXPECT_NE(
          err.str().find(std::string(c.path) + ": a CANopen controller holds ranges for channels 0 to 7"),
          std::string::npos)
          << err.str();
      EXPECT_EQ(out.str(), "");
      EXPECT_TRUE(fs::is_empty(folder));
      EXPECT_EQ(controller->emulator->ReadLong(0, 40), marker);
    }
  }

  // What the controller reports is taken, and what scan prints of it is a
  // rack file write takes again: ranges of channels 0 to 7 only.
  ASSERT_EQ(Run({"write", rackWith("held.json", "[1, 1, 1, 1, 1, 1, 1, 1, 0, 0]"), "--port", "/dev/x",
                 "--out", folder.string(), "--quiet"}),
            0)
      << err.str();
  // Channels 8 and 9 held at 0 were accepted by the write; the scan then reports ranges for
  // channels 0 to 7 only.
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen", "--json"}), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const RackFileResult scanned = ReadRackFile(out.str());
  ASSERT_TRUE(scanned.rack) << scanned.error;
  // Eight entries for a module with ten channels.
  EXPECT_EQ(scanned.rack->ranges.at(1), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
  const std::string again = RackFile("scanned.json", out.str());
  // The scanned rack file is accepted by write again, closing the loop.
  EXPECT_EQ(Run({"write", again, "--port", "/dev/x", "--out", folder.string(), "--quiet"}), 0) << err.str();
}

// SOURCE_DATE_EPOCH fixes the dates of the EDS file; the EEPROM records when
// the controller was configured, by the PC clock.
TEST_F(CliFixture, AFixedEdsDateLeavesTheEepromDateToTheClock) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  // A fixed EDS time, away from the context clock, so the two can be told apart in the results.
  edsTime = LocalDateTime{1980, 1, 2, 3, 4, 5};
  const auto rack =
      RackFile("rack.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "SX101", "None", "None"], "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})");
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  const std::string eds = Read(dir / "COPn5.eds");
  // The fixed time's 3:04 prints as 03:04AM.
  EXPECT_NE(eds.find("CreationDate=01-02-1980\r\n"), std::string::npos);
  EXPECT_NE(eds.find("CreationTime=03:04AM\r\n"), std::string::npos);
  // The clock's date appears nowhere in the EDS file.
  EXPECT_EQ(eds.find("12-12-2026"), std::string::npos);
  // The context's clock: 2026-12-12 14:35:00.
  EXPECT_EQ(controller->emulator->ReadLong(0, 52), 2026u << 16 | 12u << 8 | 12u);
  // The EEPROM keeps the context clock: the date word at address 52 holds year << 16 | month << 8
  // | day, and the time word at 56, shifted right by 8, holds hour << 16 | minute << 8 | second,
  // its low byte left unchecked.
  EXPECT_EQ(controller->emulator->ReadLong(0, 56) >> 8, 14u << 16 | 35u << 8 | 0u);
}

TEST_F(CliFixture, ScanSaysWhyTheStoredConfigurationIsDiscarded) {
  struct Case {
    const char* what;
    std::vector<std::string> rackAtScan;
    std::uint32_t block2Size;  // low half of header word 1; 0: left as written
    const char* text;
  };
  // One case changes a module after the write, the other damages the stored header; each scan must
  // name its own reason.
  const Case cases[] = {
      {"a module changed",
       {"PX05", "SX105", "-", "-"},
       0,
       "Stored configuration: discarded (the modules changed)"},
      {"size word damaged",
       {"PX05", "SX101", "-", "-"},
       0xFFFC,
       "Stored configuration: discarded (the block-2 size in the stored header is damaged (65532 bytes, at "
       "most "
       "1308 are possible))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh controller per case, so the damage of one case does not reach the other.
    Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
    const auto rack =
        RackFile("rack.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
        "slots": ["PX05", "SX101", "None", "None"]})");
    ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
    // Only the second case touches the header.
    if (c.block2Size) {
      const std::uint32_t word1 = controller->emulator->ReadLong(0, 44);
      // Keeps the high half of header word 1 and sets the low half to 0xFFFC, 65532 bytes, which
      // the message reports against the 1308 possible.
      controller->emulator->WriteLong(0, 44, (word1 & 0xFFFF0000u) | c.block2Size);
    }
    auto config = FastConfig(4, c.rackAtScan);
    config.nodeId = 5;
    // Replace gives the same link another rack; the scan still finds the stored configuration, so
    // the EEPROM is kept across the swap.
    controller->Replace(config);
    // A discarded configuration does not fail the scan; the reason is in its text.
    ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen"}), 0) << err.str();
    EXPECT_NE(out.str().find(c.text), std::string::npos) << out.str();
  }
}

TEST_F(CliFixture, WriteRefusesAnotherRackNamingTheFirstSlotThatDiffers) {
  Controller(4, {"PX05", "SX105", "-", "-"}, sim::Application::Canopen, 5);
  const auto rack =
      RackFile("rack.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "SX101", "None", "None"]})");
  // The write is refused with status 1, naming slot 1 and both modules, and writes no EDS file.
  EXPECT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 1);
  EXPECT_NE(err.str().find("Slot 1 holds SX105, the rack file names SX101"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(dir / "COPn5.eds"));
}

TEST_F(CliFixture, WriteUserDefinedAssembliesAndConnections) {
  // DeviceNet node 7 with a PX05 and a PX01.
  Controller(4, {"PX05", "PX01", "-", "-"}, sim::Application::DeviceNet, 7);
  const auto rack =
      RackFile("dn.json", R"({"application": "DeviceNet", "slotCount": 4, "nodeId": 7, "baudCode": 0,
      "slots": ["PX05", "PX01", "None", "None"],
      "devicenet": {"produced": [1, 0, 2], "consumed": 1, "defaultConnection": 2,
        "outputs": [[{"slot": 0, "unit": 1}, {"slot": 0, "unit": 0}]],
        "inputs": [[{"slot": 1, "unit": 3}], [{"slot": 0, "unit": 0}, {"slot": 1, "unit": 0}]]}})");
  // The assemblies and connections of the rack file are written to the controller and described in
  // the EDS file.
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  const std::string eds = Read(dir / "TAVODNS 7.eds");
  // The EDS lists the members of each user-defined assembly in aligned columns.
  EXPECT_NE(eds.find("$   64         2        s00 c08~15  s00 c00~07  "), std::string::npos) << eds;
  EXPECT_NE(eds.find("$   65         2        s01 c03     s01 c03     "), std::string::npos) << eds;
  // Stored: a second write with the same file finds the assemblies and replaces them.
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  // The second write over the stored assemblies yields the same EDS file byte for byte.
  EXPECT_EQ(Read(dir / "TAVODNS 7.eds"), eds);
}

// Blocks 0..7 of the controller, word by word.
std::vector<std::uint32_t> Eeprom(const EmulatorLink& controller) {
  std::vector<std::uint32_t> words;
  for (int block = 0; block < 8; ++block)
    for (int address = 0; address < 256; address += 4)
      words.push_back(controller.emulator->ReadLong(block, address));
  return words;
}

// Concatenates the runs in file order, so it equals Eeprom() only when the runs cover blocks 0 to
// 7 from the start, in order.
std::vector<std::uint32_t> BackupWords(const EepromBackup& backup) {
  std::vector<std::uint32_t> words;
  for (const EepromRun& run : backup.Blocks) words.insert(words.end(), run.Words.begin(), run.Words.end());
  return words;
}

// A CANopen rack of four slots whose four %d give the ranges of the SX101's channels.
const char* kRackJson = R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
    "slots": ["PX05", "SX101", "None", "None"], "ranges": {"1": [%d, %d, %d, %d]},
    "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})";

// Puts the same range on all four channels: 3 gives Pt100 0~600℃ and 1 gives Pt100 0~100℃, as the
// diff lines below show.
std::string RackWithRange(int position) {
  char text[512];
  // snprintf cuts at 511 characters; this template with four small numbers stays well inside.
  std::snprintf(text, sizeof text, kRackJson, position, position, position, position);
  return text;
}

TEST_F(CliFixture, BackupThenRestoreBringsTheEepromBackWordForWord) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  // Range 3 on all four channels, written from an erased controller.
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()}),
            0)
      << err.str();
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen"}), 0) << err.str();
  const std::string scanBefore = out.str();
  // The image the backup must hold and the restore must bring back.
  const std::vector<std::uint32_t> before = Eeprom(*controller);

  const std::string file = (dir / "before.json").string();
  const std::string backupLog = (dir / "backup.log").string();
  // backup needs --out; --log records the conversation.
  ASSERT_EQ(Run({"backup", "--port", "/dev/x", "--app", "canopen", "--out", file, "--log", backupLog}), 0)
      << err.str();
  // backup prints only the path of the file it wrote.
  EXPECT_EQ(out.str(), file + "\n");
  const EepromBackupFileResult read = ReadEepromBackupFile(file);
  ASSERT_TRUE(read.backup) << read.error;
  EXPECT_EQ(BackupWords(*read.backup), before);  // blocks 0..7, whole
  // Empty slots are stored in the backup as empty strings.
  EXPECT_EQ(read.backup->Slots, (std::vector<std::string>{"PX05", "SX101", "", ""}));
  EXPECT_EQ(read.backup->NodeId, 5);

  // Another configuration goes in; the backup brings the first one back.
  ASSERT_EQ(Run({"write", RackFile("b.json", RackWithRange(1)), "--port", "/dev/x", "--out", dir.string()}),
            0)
      << err.str();
  // Range 1 changed at least one word, so the restore below has something to do.
  ASSERT_NE(Eeprom(*controller), before);
  const std::string restoreLog = (dir / "restore.log").string();
  // A restore of the controller's own backup needs no --force.
  ASSERT_EQ(Run({"restore", file, "--port", "/dev/x", "--log", restoreLog}), 0) << err.str();
  EXPECT_EQ(Eeprom(*controller), before);
  ASSERT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen"}), 0) << err.str();
  // The scan after the restore prints exactly what it printed before the backup.
  EXPECT_EQ(out.str(), scanBefore);  // both images decode alike
  EXPECT_NE(scanBefore.find("Stored configuration: kept"), std::string::npos) << scanBefore;

  // Each log is its run whole: the begin line first, the outcome last.
  for (const auto& [log, name] : {std::pair{backupLog, "backup"}, std::pair{restoreLog, "restore"}}) {
    // Both logs are checked alike: begin line, outcome, and the console lines sent.
    const std::string text = Read(log);
    SCOPED_TRACE(name);
    // The log opens with the begin line, at offset 0.
    EXPECT_EQ(text.find(FormatLogLine({0, LogDirection::Begin, name})), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(std::string(name) + ": done\n"), std::string::npos);
    // ": done\n" is 7 characters, so for backup the outcome starts 13 bytes from the end: nothing
    // follows it.
    EXPECT_EQ(text.rfind(std::string(name) + ": done\n"), text.size() - std::strlen(name) - 7);
    // Sent lines are logged with the carriage return written out as \r.
    EXPECT_NE(text.find("sent     use eeprom\\r"), std::string::npos);
  }
}

// diff compares the controller with the rack file as `diff` does: 0 when
// equal, 1 with the changed lines, 2 for a file it cannot use. write lists the
// same lines on standard error before it writes, unless --quiet.
TEST_F(CliFixture, DiffAndWriteListTheChangesToTheController) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const auto three = RackFile("three.json", RackWithRange(3));
  const auto one = RackFile("one.json", RackWithRange(1));
  ASSERT_EQ(Run({"write", three, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  // The change list against an erased controller opens with this line, ahead of the backup's line.
  EXPECT_EQ(err.str().find("no stored configuration\n"), 0u) << err.str();  // before the backup's line

  // Equal: status 0 and nothing on standard output.
  EXPECT_EQ(Run({"diff", three, "--port", "/dev/x"}), 0) << err.str();
  EXPECT_EQ(out.str(), "");

  const std::vector<std::uint32_t> stored = Eeprom(*controller);
  // Status 1 with one line per changed channel.
  EXPECT_EQ(Run({"diff", one, "--port", "/dev/x"}), 1) << err.str();
  const std::string lines = out.str();
  EXPECT_EQ(lines,
            "Slot 1 (SX101) CH 0: Pt100 0~600℃ → Pt100 0~100℃\n"
            "Slot 1 (SX101) CH 1: Pt100 0~600℃ → Pt100 0~100℃\n"
            "Slot 1 (SX101) CH 2: Pt100 0~600℃ → Pt100 0~100℃\n"
            "Slot 1 (SX101) CH 3: Pt100 0~600℃ → Pt100 0~100℃\n");  // nothing unchanged is listed
  // diff writes nothing to the controller.
  EXPECT_EQ(Eeprom(*controller), stored);

  ASSERT_EQ(Run({"write", one, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  // write lists the same lines on standard error before it writes.
  EXPECT_NE(err.str().find(lines), std::string::npos) << err.str();
  // After the write, diff finds them equal.
  EXPECT_EQ(Run({"diff", one, "--port", "/dev/x"}), 0) << out.str();
  ASSERT_EQ(Run({"write", three, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
  // --quiet leaves out every change line, which all carry the arrow.
  EXPECT_EQ(err.str().find(" → "), std::string::npos) << err.str();

  // An unreadable file, a diff without --port, and --out on diff are each status 2.
  EXPECT_EQ(Run({"diff", (dir / "missing.json").string(), "--port", "/dev/x"}), 2);
  EXPECT_EQ(Run({"diff", three}), 2);
  EXPECT_EQ(Run({"diff", three, "--port", "/dev/x", "--out", dir.string()}), 2);
  // --dry-run and --quiet belong to the commands that write, and reset takes no --quiet.
  EXPECT_EQ(Run({"scan", "--port", "/dev/x", "--dry-run"}), 2);
  EXPECT_EQ(Run({"reset", "--port", "/dev/x", "--quiet"}), 2);  // reset lists nothing
  EXPECT_EQ(Run({"scan", "--port", "/dev/x", "--quiet"}), 2);
}

// Differences are what diff is asked to find: its log ends "done" with their
// number, not "failed"; a diff that could not compare still fails.
TEST_F(CliFixture, DiffLogsDifferencesAsItsResultNotAsAFailure) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const auto three = RackFile("three.json", RackWithRange(3));
  ASSERT_EQ(Run({"write", three, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
  // Each case gives a rack file, the expected status, and the line the log must end with.
  const struct {
    const char* name;
    std::string rack;
    int status;
    const char* end;
  } cases[] = {
      {"equal", three, 0, "diff: done\n"},
      {"four changes", RackFile("one.json", RackWithRange(1)), 1, "diff: done: 4 changes\n"},
      {"another rack", RackFile("other.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5,
          "baudCode": 3, "slots": ["PX05", "SX105", "None", "None"]})"),
       1, "diff: failed\n"},
  };
  // The log is checked only at its end, so the outcome line must come last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = (dir / "diff.log").string();
    // An equal rack ends done; four changes end done with their count and still give status 1; a
    // rack with SX105 in slot 1 cannot be compared and ends failed.
    EXPECT_EQ(Run({"diff", c.rack, "--port", "/dev/x", "--log", log}), c.status) << err.str();
    const std::string text = Read(log);
    EXPECT_EQ(text.substr(text.size() - std::strlen(c.end)), c.end) << text.substr(text.size() - 80);
  }
}

// restore lists what it changes on standard error before it writes, as write
// does; --quiet leaves the list out, --dry-run prints it alone.
TEST_F(CliFixture, RestoreListsTheChangesBeforeItWrites) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()}),
            0)
      << err.str();
  const std::string file = (dir / "three.json").string();
  // A backup of the range-3 image, which the restore below writes back.
  ASSERT_EQ(Run({"backup", "--port", "/dev/x", "--out", file}), 0) << err.str();
  const std::string one = RackFile("one.json", RackWithRange(1));
  // The restore's list runs from the controller's range 1 to the backup's range 3, the reverse of
  // the diff test's list.
  const std::string list =
      "Slot 1 (SX101) CH 0: Pt100 0~100℃ → Pt100 0~600℃\n"
      "Slot 1 (SX101) CH 1: Pt100 0~100℃ → Pt100 0~600℃\n"
      "Slot 1 (SX101) CH 2: Pt100 0~100℃ → Pt100 0~600℃\n"
      "Slot 1 (SX101) CH 3: Pt100 0~100℃ → Pt100 0~600℃\n";
  // Once without and once with --quiet.
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "--quiet" : "plain");
    // Range 1 goes in first each round, so the restore always has four channels to change.
    ASSERT_EQ(Run({"write", one, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
    const std::vector<std::uint32_t> before = Eeprom(*controller);
    std::vector<std::string> args = {"restore", file, "--port", "/dev/x"};
    if (quiet) args.push_back("--quiet");
    ASSERT_EQ(Run(args), 0) << err.str();
    // The list, then the backup of what the restore replaces, taken after
    // the list and before the first word is written.
    const std::string said = err.str();
    // Without --quiet the list comes first on standard error; with it nothing precedes the backup
    // line.
    EXPECT_EQ(said.substr(0, quiet ? 0 : list.size()), quiet ? "" : list);
    // The automatic backup is taken after the list, before the first word is written.
    EXPECT_TRUE(said.substr(quiet ? 0 : list.size()).starts_with("EEPROM backup saved to ")) << said;
    // standard output says where the image came from.
    EXPECT_EQ(out.str(), "The EEPROM is restored from " + file + ".\n");
    EXPECT_NE(Eeprom(*controller), before);
  }
  ASSERT_EQ(Run({"write", one, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
  const std::vector<std::uint32_t> before = Eeprom(*controller);
  // A dry-run restore puts the list on standard output, says nothing on standard error and leaves
  // every word as it was.
  ASSERT_EQ(Run({"restore", file, "--port", "/dev/x", "--dry-run"}), 0) << err.str();
  EXPECT_EQ(out.str(), list);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Eeprom(*controller), before);
}

// --dry-run prints what would change and leaves the controller word for word
// as it was, with no EDS file.
TEST_F(CliFixture, DryRunWritesNothing) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()}),
            0)
      << err.str();
  const std::string file = (dir / "before.json").string();
  ASSERT_EQ(Run({"backup", "--port", "/dev/x", "--out", file}), 0) << err.str();
  // reset empties the stored configuration; erased is the image a dry run must leave.
  ASSERT_EQ(Run({"reset", "--port", "/dev/x"}), 0) << err.str();
  const std::vector<std::uint32_t> erased = Eeprom(*controller);
  // Counts the entries of the backups folder, to show a dry run takes no backup.
  const auto backups = [&] {
    return std::distance(fs::directory_iterator(dir / "backups"), fs::directory_iterator());
  };
  const auto backupsBefore = backups();
  const fs::path out2 = dir / "out";
  // A separate, empty output folder, so any EDS file a dry run wrote would show.
  fs::create_directories(out2);

  ASSERT_EQ(Run({"write", RackFile("b.json", RackWithRange(1)), "--port", "/dev/x", "--out", out2.string(),
                 "--dry-run"}),
            0)
      << err.str();
  // The list against the erased controller opens with this line.
  EXPECT_NE(out.str().find("no stored configuration"), std::string::npos) << out.str();
  EXPECT_EQ(Eeprom(*controller), erased);
  EXPECT_TRUE(fs::is_empty(out2));
  EXPECT_EQ(backups(), backupsBefore);  // not even the backup a write takes first

  // restore's dry run also lists changes and writes nothing.
  ASSERT_EQ(Run({"restore", file, "--port", "/dev/x", "--dry-run"}), 0) << err.str();
  EXPECT_NE(out.str().find("no stored configuration"), std::string::npos) << out.str();
  EXPECT_EQ(Eeprom(*controller), erased);
}

TEST_F(CliFixture, RestoreRefusesAnotherRackNamingTheSlotUnlessForced) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()}),
            0)
      << err.str();
  const std::string file = (dir / "before.json").string();
  ASSERT_EQ(Run({"backup", "--port", "/dev/x", "--out", file}), 0) << err.str();
  // The image the forced restore must bring back.
  const std::vector<std::uint32_t> backedUp = Eeprom(*controller);
  ASSERT_EQ(Run({"reset", "--port", "/dev/x"}), 0) << err.str();

  // After the reset the controller gets a rack with SX105 in slot 1 instead of SX101.
  auto other = FastConfig(4, {"PX05", "SX105", "-", "-"});
  other.nodeId = 5;
  controller->Replace(other);
  const std::vector<std::uint32_t> erased = Eeprom(*controller);
  // Status 1, naming the slot and both modules and pointing to --force; no word is written.
  EXPECT_EQ(Run({"restore", file, "--port", "/dev/x"}), 1);
  EXPECT_NE(
      err.str().find("The rack differs from the backup's in slot 1: the backup has SX101, the controller "
                     "has SX105"),
      std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("--force"), std::string::npos) << err.str();
  EXPECT_EQ(Eeprom(*controller), erased);

  // --force writes the backup all the same and brings back the image word for word.
  ASSERT_EQ(Run({"restore", file, "--port", "/dev/x", "--force"}), 0) << err.str();
  EXPECT_EQ(Eeprom(*controller), backedUp);
}

TEST_F(CliFixture, ARefusedBackupFileSendsNothing) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()}),
            0)
      << err.str();
  const std::string good = (dir / "good.json").string();
  ASSERT_EQ(Run({"backup", "--port", "/dev/x", "--out", good}), 0) << err.str();
  const std::string whole = Read(good);
  std::string edited = whole;
  // "\"nodeId\": 5," is 12 characters, replaced whole by a node outside the range the message
  // quotes.
  const auto node = edited.find("\"nodeId\": 5,");
  ASSERT_NE(node, std::string::npos) << whole.substr(0, 400);
  edited.replace(node, 12, "\"nodeId\": 500,");
  // Truncated JSON, an edited node, a rack file, another format and a later version: each refused
  // with its own message.
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), "not a JSON document"},
      {"edited", edited, "$.nodeId: 500 is out of range 0..127"},
      {"a rack file", Read(RackFile("rack.json", RackWithRange(3))), "$.format: missing"},
      {"another format", R"({"format": "other", "version": 1})", "not a Fieldset EEPROM backup"},
      {"a later version", R"({"format": "fieldset-eeprom-backup", "version": 2})", "$.version"},
  };
  const std::vector<std::uint32_t> stored = Eeprom(*controller);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = RackFile("refused.json", c.bytes);
    // The check below shows that each file is refused before the port is opened.
    const int openedBefore = opened;
    // Even --force does not pass a file that cannot be used: status 2.
    EXPECT_EQ(Run({"restore", file, "--port", "/dev/x", "--force"}), 2);
    EXPECT_NE(err.str().find(file + ": "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // Every refusal names the file and says that nothing is written.
    EXPECT_NE(err.str().find("Nothing is written to the controller."), std::string::npos) << err.str();
    EXPECT_EQ(opened, openedBefore);  // the port was never opened
    EXPECT_EQ(Eeprom(*controller), stored);
  }
  // A missing backup file is refused the same way.
  EXPECT_EQ(Run({"restore", (dir / "missing.json").string(), "--port", "/dev/x"}), 2);
}

TEST_F(CliFixture, ProgressIsOneLineOnATerminalAndNothingElsewhere) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const std::string file = (dir / "b.json").string();
  for (const bool onTerminal : {false, true}) {
    SCOPED_TRACE(onTerminal ? "terminal" : "pipe");
    // The progress line goes to standard error only when it is a terminal.
    terminal = onTerminal;
    ASSERT_EQ(Run({"backup", "--port", "/dev/x", "--out", file}), 0) << err.str();
    if (!onTerminal) {
      // Piped, the backup prints no progress at all.
      EXPECT_EQ(err.str(), "");
      continue;
    }
    const std::string e = err.str();
    // The line is rewritten in place: a carriage return and the erase-line sequence, then the
    // count out of 512 words.
    EXPECT_NE(e.find("\r\x1b[KBackup: 0 / 512 words"), std::string::npos);
    EXPECT_NE(e.find("\r\x1b[KBackup: 512 / 512 words"), std::string::npos);
    // No newline anywhere: one line, rewritten.
    EXPECT_EQ(e.find('\n'), std::string::npos) << "one line, rewritten";
    // The line is cleared at the end, so the shell's prompt starts clean.
    EXPECT_EQ(e.substr(e.size() - 4), "\r\x1b[K");
  }
}

TEST_F(CliFixture, BackupAndRestoreOptionsAreChecked) {
  const struct {
    std::vector<std::string> args;
  } cases[] = {
      {{"backup", "--port", "/dev/x"}},                        // no --out
      {{"restore", "--port", "/dev/x"}},                       // no file
      {{"scan", "--port", "/dev/x", "--force"}},               // --force is restore's
      {{"scan", "--port", "/dev/x", "--backup-dir", "/tmp"}},  // automatic backups are write's and reset's
      {{"eds", "x.json", "--log", "/tmp/x.log"}},              // eds talks to no controller
  };
  // Each is a usage error, status 2, ending with the hint to the help of the command in use.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), 2) << c.args[0];
    EXPECT_NE(err.str().find("\nTry 'fieldset-cli help " + c.args[0] + "'.\n"), std::string::npos) << err.str();
  }
  // No port opened by any of them.
  EXPECT_EQ(opened, 0);
}

}  // namespace

namespace {

// What a conversation did with the EEPROM, place by place: the reads before
// the first value was typed, the values typed, and the reads after.
struct EepromPasses {
  // Multisets so a test can count how often each place was read; written needs only whether a
  // place was written.
  std::multiset<std::pair<int, int>> before, after;
  std::set<std::pair<int, int>> written;
};

// A line starting with a digit or a minus sign is a value typed into the EEPROM; an empty line is
// not.
bool IsValue(const std::string& line) {
  return !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-');
}

// Splits the sent bytes at each carriage return; text after the last one is dropped. For "block
// 0", "el 40", "." the place (0, 40) is a read before the write; "el 40" then "123" records (0,
// 40) as written and moves the address to 44.
EepromPasses PassesOf(const std::string& sent) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : sent) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  EepromPasses passes;
  // Stays -1 until the first block and el lines name a place.
  int block = -1, address = -1;
  bool writing = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // rfind with position 0 tests for the prefix only.
    if (l.rfind("block ", 0) == 0) {
      block = std::stoi(l.substr(6));
    } else if (l.rfind("el ", 0) == 0) {
      address = std::stoi(l.substr(3));
      // An el line followed by "." is a read; once a value has been typed, every later read counts
      // as after the write, for the flag is never cleared.
      if (i + 1 < lines.size() && lines[i + 1] == ".") (writing ? passes.after : passes.before).insert({block, address});
    } else if (IsValue(l)) {
      writing = true;
      passes.written.insert({block, address});
      // Values that follow each other go to consecutive words, 4 bytes apart.
      address += 4;
    }
  }
  return passes;
}

}  // namespace

// fieldset-cli write reads every word it relies on twice before the write
// (Connect's reads are the backup and the change list; two readings must
// agree), then stores only what differs and reads back once what it wrote
// (the image marker twice: as 0, then with its value). Writing the same rack
// again stores nothing.
TEST_F(CliFixture, AWriteReadsWhatItReliesOnTwiceAndWritesOnlyWhatDiffers) {
  struct Case {
    const char* name;
    int slots;
    std::vector<std::string> rack;
    sim::Application app;
    std::string json;
  };
  // One CANopen rack and one DeviceNet rack with user-defined assemblies, each written onto a
  // matching controller.
  const Case cases[] = {
      {"CANopen", 4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, RackWithRange(3)},
      {"DeviceNet, user-defined assemblies",
       4,
       {"PX05", "SX101", "-", "-"},
       sim::Application::DeviceNet,
       R"({"application": "DeviceNet", "slotCount": 4, "nodeId": 5, "baudCode": 0,
           "slots": ["PX05", "SX101", "None", "None"],
           "devicenet": {"produced": [1, 0, 0], "consumed": 1, "defaultConnection": 0,
             "outputs": [[{"slot": 0, "unit": 0}]], "inputs": [[{"slot": 1, "unit": 0}]]}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controller(c.slots, c.rack, c.app, 5);
    // Round 0 writes onto an erased controller, round 1 writes the same rack again.
    for (int round = 0; round < 2; ++round) {  // an erased controller, then one holding the rack
      SCOPED_TRACE(round == 0 ? "erased" : "configured");
      controller->writes.clear();
      ASSERT_EQ(Run({"write", RackFile("r.json", c.json), "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0)
          << err.str();
      // The places this write read, wrote and read back, taken from the lines it sent.
      const EepromPasses passes = PassesOf(controller->Sent());
      // Every place read before the write is read exactly twice.
      for (const auto& place : passes.before)
        EXPECT_EQ(passes.before.count(place), 2u)
            << "not read twice before the write: block " << place.first << ", address " << place.second;
      // Writing the same rack again writes nothing and so reads nothing back.
      if (round == 1) {
        EXPECT_TRUE(passes.written.empty());
        EXPECT_TRUE(passes.after.empty());
        continue;
      }
      ASSERT_FALSE(passes.written.empty());
      // Each written place was read twice before, and is read back once after; (0, 40) is read
      // back twice.
      for (const auto& place : passes.written) {
        EXPECT_EQ(passes.before.count(place), 2u)
            << "not read before the write: block " << place.first << ", address " << place.second;
        const std::size_t times = place == std::pair<int, int>(0, 40) ? 2u : 1u;
        EXPECT_EQ(passes.after.count(place), times)
            << "read back: block " << place.first << ", address " << place.second;
      }
    }
  }
}

// After an erase, writing a rack and writing it again: the second write
// stores no word and says so, and diff finds nothing to change. Analog
// output modules make block 1 longer than its smallest size.
TEST_F(CliFixture, WritingTheSameRackTwiceAfterAnEraseStoresNothingTheSecondTime) {
  // Three analog output modules, so block 1 is longer than its smallest size.
  Controller(4, {"PX02", "PX02", "PX02", "PX05"}, sim::Application::Canopen, 5);
  const std::string rack = RackFile("outputs.json", R"({"application": "CANopen", "slotCount": 4, "nodeId": 5,
      "baudCode": 3, "slots": ["PX02", "PX02", "PX02", "PX05"]})");
  // Erase first, so the first write starts from an empty EEPROM.
  ASSERT_EQ(Run({"reset", "--port", "/dev/x"}), 0) << err.str();
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
  const std::vector<std::uint32_t> written = Eeprom(*controller);
  controller->writes.clear();
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string()}), 0) << err.str();
  // No value line was sent on the second write.
  for (const std::string& line : controller->SentLines())
    EXPECT_FALSE(IsValue(line)) << "stored on the second write: " << line;
  // The second write says it has nothing to store, and the image is unchanged.
  EXPECT_NE(err.str().find("The controller already holds this configuration"), std::string::npos)
      << out.str() << err.str();
  EXPECT_EQ(Eeprom(*controller), written);
  // diff then finds nothing to change.
  EXPECT_EQ(Run({"diff", rack, "--port", "/dev/x"}), 0) << out.str() << err.str();
}

// Ctrl-C during a write stops it between two words: the run says what the
// controller was left with (nothing written, or the write cut part-way with
// the backup to put back), keeps its history line and ends with 130; the
// console is left where the next run finds it.
TEST_F(CliFixture, CtrlCStopsAWriteBetweenWordsAndEndsInOrder) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(1)), "--port", "/dev/x", "--out", dir.string()}), 0)
      << err.str();
  // The range-1 image; each interrupted write must leave it untouched or be cut part-way from it.
  const std::vector<std::uint32_t> before = Eeprom(*controller);
  const fs::path history = dir / "history.jsonl";
  // Counts the lines of the history file; each interrupted write must add exactly one.
  const auto lines = [&] {
    std::ifstream in(history);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  };
  // How many times a whole write asks whether to stop.
  std::size_t total = 0;
  // Counts every stop check without ever stopping, to learn how many checks a whole write makes.
  stopSignal = [&] {
    ++total;
    return 0;
  };
  // A write to range 3 and a write back to range 1, so total covers two whole writes.
  ASSERT_EQ(Run({"write", RackFile("b.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()}), 0);
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(1)), "--port", "/dev/x", "--out", dir.string()}), 0);
  // Enough checks that the stop points below fall at different places in the write.
  ASSERT_GT(total, 40u);
  // Halved, total is the checks of about one write.
  total /= 2;
  int beforeTheWrite = 0;
  int partWay = 0;
  // Stop points from near the start to the last check; a stop asked after the last word lets the
  // write stand.
  for (const std::size_t after : {std::size_t{3}, total / 3, total * 2 / 3, total - 3, total - 1}) {
    SCOPED_TRACE("stopped at the check " + std::to_string(after));
    const std::size_t recorded = lines();
    std::size_t checks = 0;
    // Returns 0 for the first after checks and SIGINT from then on.
    stopSignal = [&] { return ++checks > after ? SIGINT : 0; };
    const int code = Run({"write", RackFile("b.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()});
    // Cleared, so the scan and the restoring write of this round run to the end.
    stopSignal = nullptr;
    const bool untouched = Eeprom(*controller) == before;
    if (code == 0) {
      // Asked after the last word: the write stands.
      EXPECT_FALSE(untouched);
      // A write that ends 0 says nothing about an interruption.
      EXPECT_EQ(err.str().find("Interrupted"), std::string::npos) << err.str();
    } else {
      // An interrupted write ends 130 and says Interrupted.
      EXPECT_EQ(code, 130) << err.str();
      EXPECT_NE(err.str().find("Interrupted"), std::string::npos) << err.str();
    }
    if (code != 0 && untouched) {
      ++beforeTheWrite;
      // Stopped before any word changed: the run says nothing was written.
      EXPECT_NE(err.str().find("othing was written"), std::string::npos) << err.str();
    } else if (code != 0) {
      ++partWay;
      // Stopped after some words: the run says so and gives the restore command for the backup.
      EXPECT_NE(err.str().find("The write stopped part-way"), std::string::npos) << err.str();
      EXPECT_NE(err.str().find("fieldset-cli restore "), std::string::npos) << err.str();
    }
    // Interrupted or not, the run adds exactly one history line.
    EXPECT_EQ(lines(), recorded + 1);
    // The next run finds the console ready: the scan succeeds.
    EXPECT_EQ(Run({"scan", "--port", "/dev/x", "--app", "canopen"}), 0) << err.str();
    // Back to the first configuration for the next round.
    ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(1)), "--port", "/dev/x", "--out", dir.string()}), 0)
        << err.str();
  }
  // The stop points must reach both outcomes at least once.
  EXPECT_GE(beforeTheWrite, 1);
  EXPECT_GE(partWay, 1);
}

// restore questions a backup that is another controller's: another
// application, another node, an image cut to its header or a word changed
// since it was saved. Each is refused with what differs and nothing is
// written; --force writes another controller's backup all the same, never a
// damaged or partial one.
TEST_F(CliFixture, RestoreRefusesABackupOfAnotherControllerOrOneThatIsNotWhole) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  ASSERT_EQ(Run({"write", RackFile("a.json", RackWithRange(1)), "--port", "/dev/x", "--out", dir.string()}), 0)
      << err.str();
  const std::string file = (dir / "node5.json").string();
  ASSERT_EQ(Run({"backup", "--port", "/dev/x", "--app", "canopen", "--out", file}), 0) << err.str();
  // The backup as saved, copied below into altered variants.
  const EepromBackup good = *ReadEepromBackupFile(file).backup;
  // Writes a backup to a file in the test folder and returns its path.
  const auto saved = [&](const std::string& name, EepromBackup backup) {
    const fs::path path = dir / name;
    EXPECT_TRUE(WriteEepromBackupFile(path, backup).Ok);
    return path.string();
  };
  EepromBackup devicenet = good;
  devicenet.App = Application::DeviceNet;
  EepromBackup node1 = good;
  node1.NodeId = 1;
  EepromBackup markerOnly = good;
  // Keeps a single word, Words[10], the word at address 40 of the first run, which starts at
  // address 0 (10 × 4 = 40).
  markerOnly.Blocks = {EepromRun{0, 40, {good.Blocks[0].Words[10]}}};
  const std::string edited = saved("edited.json", good);
  {
    std::string text = Read(edited);
    // Words[13] is the word at address 52; flipping its low bit in the text leaves the SHA-256
    // stored in the file no longer matching.
    const std::string word = std::to_string(good.Blocks[0].Words[13]);  // nine digits: found once
    text.replace(text.find(word), word.size(), std::to_string(good.Blocks[0].Words[13] ^ 1u));
    // trunc replaces the whole file with the edited text.
    std::ofstream(edited, std::ios::binary | std::ios::trunc) << text;
  }
  struct Case {
    std::string file;
    int status;
    const char* says;
    bool forceWrites;
  };
  // DeviceNet and node 1 are another controller's backups, which --force writes; a marker-only
  // image and an edited file are never written.
  const Case cases[] = {
      {saved("devicenet.json", devicenet), 1, "the backup is a DeviceNet configuration, the controller holds a CANopen",
       true},
      {saved("node1.json", node1), 1, "the backup is of node 1, the controller is node 5", true},
      {saved("marker.json", markerOnly), 1, "The backup holds no whole image", false},
      {edited, 2, "edited.json: $.sha256: does not match the words", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The controller holds another configuration than any of the backups.
    ASSERT_EQ(Run({"write", RackFile("b.json", RackWithRange(3)), "--port", "/dev/x", "--out", dir.string()}), 0);
    // The image every refusal must leave as it was.
    const std::vector<std::uint32_t> before = Eeprom(*controller);
    // Another application, node or image ends 1; a file whose hash fails is refused as unusable,
    // 2.
    EXPECT_EQ(Run({"restore", c.file, "--port", "/dev/x"}), c.status);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_EQ(Eeprom(*controller), before);
    // Forced, only another controller's whole backup is written.
    const int forced = Run({"restore", c.file, "--port", "/dev/x", "--force"});
    EXPECT_EQ(forced == 0, c.forceWrites) << err.str();
    if (!c.forceWrites) {
      EXPECT_EQ(Eeprom(*controller), before);
    }
  }
  // The backup as saved restores.
  EXPECT_EQ(Run({"restore", file, "--port", "/dev/x"}), 0) << err.str();
}

// A rack file made for another node is written for the node the switches
// set (a rack cloned to a second controller); the change list says so in its
// first line, which is no change itself.
TEST_F(CliFixture, ARackFileForAnotherNodeIsSaidFirstInTheChangeList) {
  Controller(4, {"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  std::string json = RackWithRange(1);
  // "\"nodeId\": 5" is 11 characters, replaced by node 12.
  json.replace(json.find("\"nodeId\": 5"), 11, "\"nodeId\": 12");
  const std::string rack = RackFile("node12.json", json);
  for (const char* command : {"write", "diff"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args{command, rack, "--port", "/dev/x"};
    // write runs as a dry run here, so nothing is stored before the last write.
    if (std::string(command) == "write") args.insert(args.end(), {"--dry-run", "--out", dir.string()});
    // The status is not checked; both streams are searched together, as write and diff print their
    // lists to different ones.
    Run(args);
    const std::string listed = out.str() + err.str();
    const std::string first =
        "The rack file is for node 12, baud code 3; the controller's switches are set to node 5, baud code 3: "
        "the configuration is written for node 5\n";
    EXPECT_NE(listed.find(first), std::string::npos) << listed;
  }
  // Written, it is node 5's configuration, and diff then finds nothing to change.
  ASSERT_EQ(Run({"write", rack, "--port", "/dev/x", "--out", dir.string(), "--quiet"}), 0) << err.str();
  // The EDS file is named for node 5, the node the switches set.
  EXPECT_TRUE(fs::exists(dir / "COPn5.eds"));
  // Written for node 5, the same rack file shows no change.
  EXPECT_EQ(Run({"diff", rack, "--port", "/dev/x"}), 0) << out.str() << err.str();
}

}  // namespace fieldset
