// fieldset-cli's conventions and its part of the commissioning record: each
// command's help, usage errors that say what was wrong, "-" for standard
// input and output, the progress line cleared before a result, the report of
// a controller read in the same run, and write --report.
//
// Runs under a Qt Gui application (WindowTestMain), as a PDF needs one.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CliCommands.h"
#include "cli/CliHelp.h"
#include "files/RackFileJson.h"
#include "record/WriteHistory.h"
#include "support/BorrowedLink.h"
#include "support/EmulatorLink.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;
using testing::EmulatorLink;
using testing::FastConfig;

const char* const kCanopenRack = R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
    "slots": ["PX05", "SX101", "None", "None"], "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a terminal shows of text with carriage returns and "clear to the end
// of the line": the lines as the person reads them.
std::vector<std::string> ScreenLines(const std::string& text) {
  std::vector<std::string> lines(1);
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string& line = lines.back();
    if (text[i] == '\n') {
      lines.emplace_back();
      cursor = 0;
    } else if (text[i] == '\r') {
      cursor = 0;
    } else if (text.compare(i, 3, "\x1b[K") == 0) {
      line.resize(cursor);
      i += 2;
    } else {
      if (cursor < line.size())
        line[cursor] = text[i];
      else
        line += text[i];
      ++cursor;
    }
  }
  return lines;
}

std::optional<std::string> PdfText(const fs::path& pdf) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return std::nullopt;
  QProcess process;
  process.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
  process.waitForFinished(-1);
  std::string text;
  // Blanks and line breaks as one blank: a long path may be wrapped.
  for (char c : process.readAllStandardOutput().toStdString()) {
    const bool blank = c == ' ' || c == '\n' || c == '\f';
    if (!(blank && (text.empty() || text.back() == ' '))) text += blank ? ' ' : c;
  }
  return text;
}

struct CliConventions : ::testing::Test {
  fs::path dir;
  std::ostringstream out, err;
  std::istringstream in;
  std::unique_ptr<EmulatorLink> controller;
  int opened = 0;
  bool terminal = false;

  void SetUp() override { dir = testing::FreshTestFolder("fieldset-cli-conventions"); }
  void TearDown() override { fs::remove_all(dir); }

  void Controller(const std::vector<std::string>& rack, sim::Application app, int node) {
    auto config = FastConfig(4, rack);
    config.application = app;
    config.nodeId = node;
    controller = std::make_unique<EmulatorLink>(config);
  }
  // `screen`: standard output and standard error both on one terminal.
  int Run(const std::vector<std::string>& args, const std::string& input = {}, std::ostream* screen = nullptr) {
    out.str({});
    err.str({});
    in.clear();
    in.str(input);
    CliContext context{screen ? *screen : out, screen ? *screen : err, LocalDateTime{2026, 12, 12, 14, 35, 0},
                       [this](const std::string&) {
                         ++opened;
                         return std::make_unique<testing::BorrowedLink>(*controller);
                       }};
    context.in = &in;
    context.progressToTerminal = terminal;
    context.backupFolder = dir / "backups";
    return RunCli(args, context);
  }
  std::string File(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
};

// Help goes to standard output with status 0; a usage error says what was
// wrong and where the help is, on standard error with status 2, and opens
// no port.
TEST_F(CliConventions, HelpAndUsageErrors) {
  const std::string rack = File("rack.json", kCanopenRack);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // found in standard output
    std::string err;  // standard error, whole
  } cases[] = {
      {{"help"}, 0, "  fieldset-cli help [COMMAND]\n", ""},
      {{"--help"}, 0, "  fieldset-cli report --port DEVICE", ""},
      {{"help", "write"}, 0, "usage: fieldset-cli write RACK.json --port DEVICE", ""},
      {{"write", "--help"}, 0, "  --report DIR\n", ""},
      {{"report", "-h"}, 0, "  --format pdf|html|csv\n", ""},
      {{"history", "--help"}, 0, "  --node N\n", ""},
      {{}, 2, "", "No command given.\nTry 'fieldset-cli help'.\n"},
      {{"help", "frobnicate"}, 2, "", "Unknown command 'frobnicate'.\nTry 'fieldset-cli help'.\n"},
      {{"frobnicate"}, 2, "", "Unknown command 'frobnicate'.\nTry 'fieldset-cli help'.\n"},
      {{"write", rack}, 2, "", "--port DEVICE is needed.\nTry 'fieldset-cli help write'.\n"},
      {{"write", "--port", "x"}, 2, "", "write needs the rack file (RACK.json).\nTry 'fieldset-cli help write'.\n"},
      {{"scan", "--port", "x", "extra"}, 2, "", "Unexpected argument 'extra'.\nTry 'fieldset-cli help scan'.\n"},
      {{"scan", "--port", "x", "--app", "profibus"},
       2,
       "",
       "--app is canopen or devicenet, not 'profibus'.\nTry 'fieldset-cli help scan'.\n"},
      {{"scan", "--port", "x", "--force"}, 2, "", "scan takes no --force.\nTry 'fieldset-cli help scan'.\n"},
      {{"write", rack, "--port", "x", "--bogus"}, 2, "", "Unknown option 'bogus'.\nTry 'fieldset-cli help write'.\n"},
      {{"scan", "--port", "x", "--timeout", "300ms"},
       2,
       "",
       "--timeout is a whole number of milliseconds from 1 to 600000, not '300ms'.\n"
       "Try 'fieldset-cli help scan'.\n"},
      {{"report", rack, "--port", "x", "--format", "csv", "--out", "-"},
       2,
       "",
       "report takes a rack file or --port, not both.\nTry 'fieldset-cli help report'.\n"},
      {{"report", rack, "--format", "pdf", "--out", "-"},
       2,
       "",
       "A PDF report is not written to standard output: give --out FILE.\nTry 'fieldset-cli help report'.\n"},
      {{"report", rack, "--format", "svg", "--out", "x"},
       2,
       "",
       "--format is pdf, html or csv, not 'svg'.\nTry 'fieldset-cli help report'.\n"},
      {{"history", "--node", "200"}, 2, "", "--node is a node ID from 0 to 127, not '200'.\nTry 'fieldset-cli help history'.\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(Run(c.args), c.status) << line;
    EXPECT_NE(out.str().find(c.out), std::string::npos) << line << "\n" << out.str();
    if (c.status != 0) {
      EXPECT_EQ(out.str(), "") << line;
    }
    EXPECT_EQ(err.str(), c.err) << line;
  }
  EXPECT_EQ(opened, 0);

  // Both roads to a command's help give the same text, which lists every
  // option the command takes.
  for (const CliCommandHelp& command : CliCommands()) {
    ASSERT_EQ(Run({"help", command.name}), 0) << command.name;
    const std::string help = out.str();
    ASSERT_EQ(Run({command.name, "--help"}), 0) << command.name;
    EXPECT_EQ(out.str(), help) << command.name;
    for (const CliOptionHelp& option : command.options)
      EXPECT_NE(help.find(std::string("  --") + option.name), std::string::npos) << command.name << " --" << option.name;
  }
}

// "-" is the rack file read from standard input, wherever a rack file is
// read; --out - writes the map or the HTML report to standard output.
TEST_F(CliConventions, StandardInputAndOutput) {
  const std::string rack = File("rack.json", kCanopenRack);
  ASSERT_EQ(Run({"report", rack, "--format", "csv", "--out", "-"}), 0) << err.str();
  const std::string csv = out.str();
  EXPECT_EQ(csv.rfind("tag,slot,model,kind,channel,direction,range,unit,pdo,", 0), 0u) << csv;

  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"report", "-", "--format", "csv", "--out", "-"}, csv},
      {{"report", "-", "--format", "html", "--out", "-"}, "Commissioning report: node 5"},
      {{"eds", "-", "--out", dir.string()}, (dir / "COPn5.eds").string() + "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args, kCanopenRack), 0) << c.args[0] << ": " << err.str();
    EXPECT_NE(out.str().find(c.out), std::string::npos) << c.args[0] << "\n" << out.str();
  }
  EXPECT_FALSE(fs::exists("-")) << "no file named -";

  // What the controller is compared with may come from standard input too.
  Controller({"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  EXPECT_EQ(Run({"diff", "-", "--port", "x"}, kCanopenRack), 1) << err.str();
  EXPECT_NE(out.str(), "") << "the changes the rack file makes";

  // A bad rack on standard input is refused as a bad rack file is.
  EXPECT_EQ(Run({"eds", "-", "--out", dir.string()}, "{\"application\": "), 2);
  EXPECT_EQ(err.str().rfind("standard input: ", 0), 0u) << err.str();
}

// On a terminal, the progress line is cleared before a result is printed:
// the person reads the result whole, not over the progress line's remains.
TEST_F(CliConventions, AResultStartsOnAClearedLine) {
  Controller({"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const std::string rack = File("rack.json", kCanopenRack);
  terminal = true;
  const fs::path backup = dir / "backup.json";
  const struct {
    std::vector<std::string> args;
    std::string result;
  } cases[] = {
      {{"write", rack, "--port", "x", "--out", dir.string(), "--quiet"}, (dir / "COPn5.eds").string()},
      {{"backup", "--port", "x", "--out", backup.string()}, backup.string()},
      {{"report", "--port", "x", "--format", "csv", "--out", (dir / "map.csv").string()}, (dir / "map.csv").string()},
  };
  for (const auto& c : cases) {
    std::ostringstream screen;
    ASSERT_EQ(Run(c.args, {}, &screen), 0) << screen.str();
    EXPECT_NE(screen.str().find(" words"), std::string::npos) << c.args[0] << ": progress was shown";
    const std::vector<std::string> lines = ScreenLines(screen.str());
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.result), lines.end()) << c.args[0] << "\n" << screen.str();
  }
}

// report --port: the record of what the controller holds, read in this run;
// nothing is written to it and the history has no write to show.
TEST_F(CliConventions, TheReportOfAControllerIsWhatThisRunRead) {
  Controller({"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const std::string rack = File("rack.json", kCanopenRack);
  ASSERT_EQ(Run({"write", rack, "--port", "x", "--out", dir.string(), "--quiet"}), 0) << err.str();
  ASSERT_EQ(Run({"scan", "--port", "x", "--json"}), 0) << err.str();
  const std::string scanned = File("scanned.json", out.str());
  const std::size_t writes = ReadHistory(dir / "history.jsonl").Entries.size();

  // The map read from the controller is the map of the rack file scan reads.
  const fs::path map = dir / "map.csv";
  ASSERT_EQ(Run({"report", "--port", "x", "--format", "csv", "--out", map.string(), "--timeout", "1000",
                 "--log", (dir / "report.log").string()}),
            0)
      << err.str();
  EXPECT_EQ(out.str(), map.string() + "\n");
  ASSERT_EQ(Run({"report", scanned, "--format", "csv", "--out", "-"}), 0) << err.str();
  EXPECT_EQ(Read(map), out.str());
  EXPECT_NE(Read(map).find("N5_S1_AI0,1,SX101,AI,0"), std::string::npos) << Read(map);
  EXPECT_NE(Read(dir / "report.log").find("end      report: done"), std::string::npos);

  ASSERT_EQ(Run({"report", "--port", "x", "--format", "html", "--out", "-"}), 0) << err.str();
  for (const char* text : {"Commissioning report: node 5", "Read from the controller in this operation; nothing was written to it."})
    EXPECT_NE(out.str().find(text), std::string::npos) << text;
  EXPECT_EQ(ReadHistory(dir / "history.jsonl").Entries.size(), writes) << "a report is not a write";

  // A controller that does not answer gives no report.
  const fs::path none = dir / "none.html";
  controller = std::make_unique<EmulatorLink>([] {
    auto config = FastConfig(4, {"PX05", "SX101", "-", "-"});
    config.silentAfter = 1;
    return config;
  }());
  EXPECT_EQ(Run({"report", "--port", "x", "--format", "html", "--out", none.string()}), 1);
  EXPECT_NE(err.str().find("Timeout"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(none));
}

// write --report DIR: after the verified write, the report (PDF) and the I/O
// map (CSV) beside each other, the report with the backup taken before the
// write, the read-back and the EDS file's SHA-256. The folder is checked
// before the controller is touched.
TEST_F(CliConventions, WriteLeavesTheReportAndTheMap) {
  Controller({"PX05", "SX101", "-", "-"}, sim::Application::Canopen, 5);
  const std::string rack = File("rack.json", kCanopenRack);
  const fs::path records = dir / "records" / "line4";
  ASSERT_EQ(Run({"write", rack, "--port", "x", "--out", dir.string(), "--report", records.string(), "--quiet"}), 0)
      << err.str();
  const fs::path pdf = records / "COPn5-report.pdf", csv = records / "COPn5-io-map.csv";
  EXPECT_NE(out.str().find(pdf.string() + "\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(csv.string() + "\n"), std::string::npos) << out.str();
  const std::string map = Read(csv);
  ASSERT_EQ(Run({"report", rack, "--format", "csv", "--out", "-"}), 0) << err.str();
  EXPECT_EQ(map, out.str()) << "the map of what was written";
  ASSERT_EQ(Read(pdf).rfind("%PDF", 0), 0u);

  const HistoryRead history = ReadHistory(dir / "history.jsonl");
  ASSERT_EQ(history.Entries.size(), 1u);
  const HistoryEntry& written = history.Entries[0];
  if (const auto text = PdfText(pdf)) {
    // The backup's name past "eeprom-", where the layout may break it.
    for (const std::string& expected : {written.EdsSha256, fs::path(written.BackupFile).filename().string().substr(7),
                                        std::string("Every word written was read back and matched.")})
      EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  }

  // A report folder that cannot be made stops the write before the port opens.
  File("blocked", "a file where the folder should be");
  opened = 0;
  EXPECT_EQ(Run({"write", rack, "--port", "x", "--out", dir.string(), "--report", (dir / "blocked" / "r").string()}),
            1);
  EXPECT_NE(err.str().find("the report folder cannot be made"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Nothing is written to the controller."), std::string::npos) << err.str();
  EXPECT_EQ(opened, 0);
}

}  // namespace
}  // namespace fieldset
